#!/usr/bin/env bash
# libFuzzer runs of every fuzz target in BUILD/fuzz, SECONDS each, then a table of the figures.
#
# A target is any executable BUILD/fuzz/fuzz_NAME; one added later is picked up by its name.
# Beside the sources, tests/fuzz/ may hold for it:
#   seeds-NAME/     inputs to start from (read, never written)
#   NAME.dict       a libFuzzer dictionary
#   NAME.options    more libFuzzer options, separated by blanks (e.g. -max_len=128)
# The corpus grows in BUILD/fuzz/corpus-fuzz_NAME and carries over to the next run; findings
# (crash-*, leak-*, timeout-*) land in BUILD/fuzz/findings-fuzz_NAME. Exits non-zero when any
# target found something in this run.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob

targets=()
for t in "$build"/fuzz/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets built in $build/fuzz"
    exit 0
fi

summary=()
failed=0
for t in "${targets[@]}"; do
    name=$(basename "$t")
    short=${name#fuzz_}
    corpus="$build/fuzz/corpus-$name"
    findings="$build/fuzz/findings-$name"
    log="$build/fuzz/$name.log"
    mkdir -p "$corpus" "$findings"
    stamp="$build/fuzz/.started-$name"
    touch "$stamp"
    args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
    [ -f "$here/tests/fuzz/$short.dict" ] && args+=(-dict="$here/tests/fuzz/$short.dict")
    if [ -f "$here/tests/fuzz/$short.options" ]; then
        read -r -a extra < <(grep -v '^#' "$here/tests/fuzz/$short.options" | tr '\n' ' ')
        args+=("${extra[@]}")
    fi
    dirs=("$corpus")
    [ -d "$here/tests/fuzz/seeds-$short" ] && dirs+=("$here/tests/fuzz/seeds-$short")
    echo "== $name for ${seconds}s"
    "$t" "${args[@]}" "${dirs[@]}" 2>&1 | tee "$log" | grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|ERROR|SUMMARY|^stat::average'
    status=${PIPESTATUS[0]}
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    files=$(find "$findings" -type f -newer "$stamp" | wc -l)
    result=ok
    if [ "$status" -ne 0 ] || [ "$files" -gt 0 ]; then
        result="FOUND $files in $findings"
        failed=1
    fi
    summary+=("$(printf '%-16s %10s %9s %6s %6s  %s' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$result")")
done

echo
printf '%-16s %10s %9s %6s %6s  %s\n' target runs exec/s cov ft result
printf '%s\n' "${summary[@]}"
exit $failed
