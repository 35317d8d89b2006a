#!/usr/bin/env bash
# Runs every benchmark built into BUILD/bench, one after the other, so they do not disturb each
# other's figures, and then the real program's commands under a virtual X server
# (bench/window), which need the end-to-end tools and are skipped without them.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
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

client="$build/bench/tools/bench-plain-client"
if [ -x "$client" ] && [ -x "$build/bin/mirelo-kitsim" ]; then
    echo "== the real program's Write, Read and Restore (bench/window)"
    status=0
    BENCH_PLAIN_CLIENT="$client" "$here/tests/e2e/run.sh" "$here/bench/window/bench_window.py" \
        "$build/bin/mirelo" "$build/bin/mirelo-kitsim" || status=$?
    if [ "$status" -eq 77 ]; then
        echo "(skipped: the end-to-end tools are missing; make test installs them)"
    elif [ "$status" -ne 0 ]; then
        exit "$status"
    fi
fi

if [ -x "$build/bin/mirelo-kitsim" ]; then
    echo
    echo "== the window that writes every kit, twenty paced kits (bench/window/bench_classroom.py)"
    status=0
    "$here/tests/e2e/run.sh" "$here/bench/window/bench_classroom.py" \
        "$build/bin/mirelo" "$build/bin/mirelo-kitsim" || status=$?
    if [ "$status" -eq 77 ]; then
        echo "(skipped: the end-to-end tools are missing; make test installs them)"
    elif [ "$status" -ne 0 ]; then
        exit "$status"
    fi
fi
