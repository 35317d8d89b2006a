#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Mirelo need, and nothing when
# they are all present. Uses sudo when not run as root.
set -euo pipefail

packages=(
    # build
    cmake g++ make ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev libgl-dev
    # the preview's timeline saved as an SVG picture
    qt6-svg-dev
    # the translations: lupdate and lrelease (qt6-l10n-tools), CMake's Qt Linguist support
    # (qt6-tools-dev), and Qt Linguist itself for whoever translates (linguist-qt6, with it)
    qt6-tools-dev qt6-l10n-tools
    # Japanese glyphs for the window texts, and Qt's own texts (file dialog, buttons) in Japanese
    fonts-noto-cjk qt6-translations-l10n
    # tests: independent readers of the saved files, sanitizers and the fuzzer
    srecord binutils clang libclang-rt-dev
    # end-to-end runs: a virtual X server, a private D-Bus session and the accessibility bus
    # through which the tests drive the program (gdbus waits for it); also used for screenshots
    xvfb xauth dbus-daemon dbus-bin libglib2.0-bin at-spi2-core python3-pyatspi
    # the layout test's windows with frames: a window manager on the virtual X server
    openbox
    # the timeline's saved SVG drawn by other programs: rsvg-convert and ImageMagick
    librsvg2-bin imagemagick
    # the Debian package and its checks: building it, the manual pages, the desktop entry, the
    # AppStream metadata, the shell completion
    dpkg-dev groff-base lintian desktop-file-utils appstream bash-completion
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "error: these packages are missing and sudo is not available: ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
