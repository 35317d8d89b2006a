#!/usr/bin/env bash
# Runs every benchmark built into BUILD/bench, one after the other, so they do not disturb each
# other's figures.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
shopt -s nullglob
benches=("$build"/bench/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
    echo "no benchmarks built"
    exit 0
fi
for b in "${benches[@]}"; do
    # Programs only: moc leaves *_autogen folders beside them.
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
    echo
done
# mirelo-cli: its own step, run by itself after the rest.
if [ -x "$build/bench/cli/bench_cli" ]; then
    echo "== bench_cli"
    "$build/bench/cli/bench_cli"
    echo
fi
