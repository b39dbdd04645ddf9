#!/usr/bin/env bash
# Runs the main job of Quintrel on the bundled demo: installs what is missing,
# builds, copies the demo workspace into a fresh scratch folder and, with a display,
# starts the desktop program there; without one it transfers the demo export file
# into the demo control charts, printing the transfer log, and writes the QC report
# of February 2024 (PDF and CSV) into the workspace.
#
# The demo user is the first of the base data's user list, "Dr. Anna Berger",
# password LABOR. The scratch folder stays for inspection; run
#   build/quintrel-batch decode scratch/demo-.../karten/nitrat.mwk
# to see a chart after the transfer.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

# Build output is kept in a file and shown only when a step fails, so that the
# transfer log is what the demo prints.
quiet() {
  local log
  log="$(mktemp)"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "Fehlgeschlagen: $*" >&2
    exit 1
  fi
  rm -f "$log"
}

quiet bash scripts/install-deps.sh

jobs=$(nproc)
echo "Baue Quintrel ..."
quiet cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
quiet cmake --build build --target quintrel-batch -j "$jobs"
batch="$root/build/quintrel-batch"

scratch="$root/scratch/demo-$(date +%Y%m%d-%H%M%S)-$$"
quiet bash demo/prepare.sh "$scratch" "$batch"
echo "Demo-Arbeitsbereich: $scratch"

if [ -n "${DISPLAY:-}" ]; then
  # The desktop program, with its files beside it in the workspace (it finds them
  # beside the program file). Log on as Dr. Anna Berger, password LABOR.
  quiet cmake --build build --target quintrel -j "$jobs"
  cmake --build build --target quintrel_help -j "$jobs" >/dev/null 2>&1 || true
  cp "$root/build/quintrel" "$scratch/quintrel"
  [ -f "$root/build/quintrel.chm" ] && cp "$root/build/quintrel.chm" "$scratch/quintrel.chm"
  exec "$scratch/quintrel"
fi

# Without a display the command-line tool runs the transfer; its exit status is the
# demo's.
status=0
echo LABOR | "$batch" transfer \
  --filter "$scratch/filter/wasser.xfl" \
  --export "$scratch/export/labor_2024-03.csv" \
  --home "$scratch" || status=$?

# The monthly QC report of the demo charts for February 2024, as the head of the
# lab would sign it (PDF) and as a spreadsheet reads it (CSV).
echo
"$batch" report --from 01.02.2024 --to 29.02.2024 \
  --filter "$scratch/filter/wasser.xfl" --home "$scratch" \
  --pdf "$scratch/qc-bericht_2024-02.pdf" --csv "$scratch/qc-bericht_2024-02.csv"
exit "$status"
