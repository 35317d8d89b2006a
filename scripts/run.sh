#!/usr/bin/env bash
# Starts the editor from the build tree.
set -euo pipefail
build=${1:-build}
exec "$build/bin/mirelo"
