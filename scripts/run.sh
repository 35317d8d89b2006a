#!/usr/bin/env bash
# Starts the editor with COM1 connected to the virtual kit, so that every command can be tried
# without the hardware. The kit's 256 bytes are kept in the user's data folder and outlive the
# run; the virtual kit stops when the editor ends.
#   scripts/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
mirelo="$build/bin/mirelo"
kitsim="$build/bin/mirelo-kitsim"

data="${XDG_DATA_HOME:-$HOME/.local/share}/Mirelo/kitsim"
mkdir -p "$data"
runtime="${XDG_RUNTIME_DIR:-}"
if [ -z "$runtime" ] || [ ! -w "$runtime" ]; then
    runtime=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-run-XXXXXX")
fi
link="$runtime/mirelo-virtual-kit"

# The virtual kit prints its device once the link is in place: its first line is the event
# to wait for, read from a pipe, and an end of the pipe without it means it did not start.
fifo="$runtime/kitsim.out"
rm -f "$fifo"
mkfifo "$fifo"
"$kitsim" --link "$link" --eeprom "$data/eeprom.bin" --exit-with-parent >"$fifo" 2>"$runtime/kitsim.err" &
kit=$!
trap 'kill "$kit" 2>/dev/null || true; wait "$kit" 2>/dev/null || true' EXIT
exec 3<"$fifo"
rm -f "$fifo"
if ! IFS= read -r device <&3; then
    echo "error: the virtual kit did not start:" >&2
    cat "$runtime/kitsim.err" >&2
    exit 1
fi
echo "Virtual kit on $device (COM1), its bytes kept in $data/eeprom.bin"

export MIRELO_COM1="$link"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the editor runs on a virtual screen (xvfb-run); end it with Ctrl+C."
    xvfb-run -a -s "-screen 0 1280x1024x24" "$mirelo"
else
    "$mirelo"
fi
