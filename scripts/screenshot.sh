#!/usr/bin/env bash
# Takes a screenshot of the program under a virtual X server:
#   scripts/screenshot.sh OUT.png [SECONDS] [COMMAND...]
# Without a command it starts build/bin/mirelo. Needs xvfb and imagemagick.
set -euo pipefail
out=${1:?output file}
wait=${2:-3}
shift $(( $# >= 2 ? 2 : $# ))
cmd=("$@")
[ ${#cmd[@]} -gt 0 ] || cmd=(build/bin/mirelo)
export OUT="$out" WAIT="$wait"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$@" & pid=$!
    sleep "$WAIT"
    import -window root "$OUT"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' _ "${cmd[@]}"
echo "saved $out"
