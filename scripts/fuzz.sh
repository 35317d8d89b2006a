#!/usr/bin/env bash
# Short libFuzzer runs of every fuzz target in BUILD/fuzz, SECONDS each, seeded from the
# fixtures kept beside the tests.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets built"
    exit 0
fi
for t in "${targets[@]}"; do
    name=$(basename "$t")
    corpus="$build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds="$(dirname "$0")/../tests/fuzz/seeds-${name#fuzz_}"
    echo "== $name for ${seconds}s"
    "$t" -max_total_time="$seconds" -print_final_stats=1 "$corpus" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")}
done
