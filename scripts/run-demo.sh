#!/usr/bin/env bash
# Runs the main job of Quintrel on the bundled demo: installs what is missing,
# builds, copies the demo workspace into a fresh scratch folder and transfers the
# demo export file into the demo control charts, printing the transfer log.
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

# Here the desktop program takes over once it is built and a display is available
# (it reads the same quintrel.fil/.pth/.flt/.pch beside it). Until then the
# command-line tool runs the transfer.
echo LABOR | "$batch" transfer \
  --filter "$scratch/filter/wasser.xfl" \
  --export "$scratch/export/labor_2024-03.csv" \
  --home "$scratch"
