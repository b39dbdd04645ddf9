#!/usr/bin/env bash
# Renders the gradient controls and the message dialog to PNG files under
# /tmp/quintrel-shots/ (or $1) on a virtual X server.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build-shots}"
out="${1:-/tmp/quintrel-shots}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" --target screenshot_controls -j2
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/gui/screenshot_controls" "$out"

# The help window, the directory dialog and the file dialog.
cmake --build "$build" --target screenshot_help quintrel_help -j2
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/gui/screenshot_help" "$out" "$build/quintrel.chm"
