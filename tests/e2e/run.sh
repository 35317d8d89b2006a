#!/usr/bin/env bash
# Runs an end-to-end script against the real program under a virtual X server, with a private
# D-Bus session and accessibility bus: the script drives the program the way a screen reader
# does, through its accessibility tree.
#   run.sh SCRIPT.py MIRELO KITSIM
# Exits 77 (skipped) when the tools for it are missing.
set -euo pipefail
script=$1 mirelo=$2 kitsim=$3

missing=()
for tool in xvfb-run dbus-run-session gdbus /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || missing+=("$tool")
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=("python3-pyatspi")
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: end-to-end run needs ${missing[*]} (make test installs them)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-e2e-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
       XDG_RUNTIME_DIR="$work/runtime" E2E_WORK="$work" \
       MIRELO="$mirelo" KITSIM="$kitsim" \
       QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
unset WINDIR MIRELO_COM1 MIRELO_COM2 MIRELO_COM3 MIRELO_COM4 SESSION_MANAGER
# The program speaks the locale's language: the runs read its Japanese (the C locale's) unless
# a script starts it in another.
export LC_ALL=C.UTF-8
unset LANGUAGE

here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
             launcher=$!
             trap "kill $launcher 2>/dev/null" EXIT
             # A program started before the accessibility bus is up never joins it: wait for
             # the launcher to own its name on the session bus (an event, not a time), then
             # for the address it hands out.
             gdbus wait --session --timeout 120 org.a11y.Bus
             dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
                 org.a11y.Bus.GetAddress >/dev/null
             PYTHONPATH="$1" /usr/bin/python3 -u "$2"' _ "$here" "$script" 2>&1 |
    grep -v -e 'dbus-daemon\[' -e 'SpiRegistry daemon'
