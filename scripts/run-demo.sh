#!/usr/bin/env bash
# Runs the main job of Quintrel on the bundled demo: installs what is missing,
# builds, copies the demo workspace into a fresh scratch folder and, with a display,
# starts the desktop program there; without one it transfers the demo export file
# into the demo control charts, printing the transfer log.
#
# The demo user is the first of the base data's user list, "Dr. Anna Berger",
# password LABOR. The scratch folder stays for inspection; run
#   build/quintrel-batch decode scratch/demo-.../karten/nitrat.mwk
# to see a chart after the transfer.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quintrel-batch -j "$jobs"
batch="$root/build/quintrel-batch"

scratch="$root/scratch/demo-$(date +%Y%m%d-%H%M%S)-$$"
bash demo/prepare.sh "$scratch" "$batch"
echo "Demo-Arbeitsbereich: $scratch"

if [ -n "${DISPLAY:-}" ]; then
  # The desktop program, with its files beside it in the workspace (it finds them
  # beside the program file). Log on as Dr. Anna Berger, password LABOR.
  cmake --build build --target quintrel -j "$jobs"
  cmake --build build --target quintrel_help -j "$jobs" >/dev/null 2>&1 || true
  cp "$root/build/quintrel" "$scratch/quintrel"
  [ -f "$root/build/quintrel.chm" ] && cp "$root/build/quintrel.chm" "$scratch/quintrel.chm"
  exec "$scratch/quintrel"
fi

# Without a display the command-line tool runs the transfer.
echo LABOR | "$batch" transfer \
  --filter "$scratch/filter/wasser.xfl" \
  --export "$scratch/export/labor_2024-03.csv" \
  --home "$scratch"
