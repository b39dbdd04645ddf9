#!/usr/bin/env bash
# Runs the desktop program on a fresh copy of the demo workspace under a virtual X
# server and saves pictures of its windows (log-on, main window with filter and
# export file at its first size and maximised, entry page, transfer log and its print
# preview, charts opened from it (first size, maximised, zoomed, with an outlier at
# the edge and to scale, data page, blank-value chart, two side by side, print
# preview), file dialog, info window, closing question, a message; the preview and
# undo windows, the log marked as undone, the protocol book; the preview with a value
# left out and its log; the QC report's dialog and pages; a chart's history, a
# generation shown and compared, a restore) as PNG files under /tmp/quintrel-shots/app
# (or $1).
#   usage: scripts/screenshots-app.sh [OUTDIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build-shots}"
out="${1:-/tmp/quintrel-shots/app}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" --target quintrel screenshot_app screenshot_runs screenshot_report screenshot_left_out \
  screenshot_history quintrel-batch -j2
# The help file is optional (it needs chmcmd).
cmake --build "$build" --target quintrel_help -j2 >/dev/null 2>&1 || true

batch="$build/quintrel-batch"
[ -x "$batch" ] || batch="$build/cli/quintrel-batch"
ws="$here/scratch/shots-$(date +%Y%m%d-%H%M%S)-$$"
bash "$here/demo/prepare.sh" "$ws" "$batch"
# The program reads its files beside the program file: it lies in the workspace.
cp "$build/quintrel" "$ws/quintrel"
[ -f "$build/quintrel.chm" ] && cp "$build/quintrel.chm" "$ws/quintrel.chm"

mkdir -p "$out"
# A window manager gives the windows frames and titles and places them, as on a
# desktop; the pictures named screen_* show the whole screen.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 1; fi
  "$1" "$2" "$3"; rc=$?
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  exit $rc' _ "$build/gui/screenshot_app" "$ws" "$out"
# The preview and undo windows, on a second fresh copy.
bash "$here/demo/prepare.sh" "$ws-runs" "$batch"
cp "$build/quintrel" "$ws-runs/quintrel"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 1; fi
  "$1" "$2" "$3"; rc=$?
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  exit $rc' _ "$build/gui/screenshot_runs" "$ws-runs" "$out"
# The preview of the newer instrument's export with its typing error left out.
bash "$here/demo/prepare.sh" "$ws-left-out" "$batch"
cp "$build/quintrel" "$ws-left-out/quintrel"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/gui/screenshot_left_out" "$ws-left-out" "$out"
# The QC report's dialog, and its PDF's pages as pictures.
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/gui/screenshot_report" "$ws-runs" "$out"
pdftoppm -r 60 -png "$out/qc_report.pdf" "$out/report_page"
# A chart's history, on a third copy after both of the demo's runs.
bash "$here/demo/prepare.sh" "$ws-history" "$batch"
echo LABOR | "$batch" transfer --filter "$ws-history/filter/wasser.xfl" \
  --export "$ws-history/export/labor_2024-03.csv" --home "$ws-history" >/dev/null
echo LABOR | "$batch" transfer --filter "$ws-history/filter/geraet.xfl" \
  --export "$ws-history/export/geraet_2024-03-11.csv" --home "$ws-history" >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 1; fi
  "$1" "$2" "$3"; rc=$?
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  exit $rc' _ "$build/gui/screenshot_history" "$ws-history" "$out"
echo "Arbeitsbereich: $ws"
echo "Bilder: $out"
