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
#
#   bash scripts/run-demo.sh --watch
# shows the unattended import instead: a folder watched by "quintrel-batch watch",
# the instrument's export dropped into it, its values taken, and the notice of the
# out-of-control value (the notice command of the demo prints it here).
#
#   bash scripts/run-demo.sh --history
# shows a chart's history instead: two runs (the second brings the typing error
# 2500), the nitrate chart's kept generations, the generation from before the
# second run restored, and that restore undone.
#
#   bash scripts/run-demo.sh --hold
# transfers the newer instrument's export with --hold-out-of-control: its typing
# error 2500 is held back and named, the run ends with 3; a second run without the
# option then takes just that value.
set -euo pipefail
watch=0
history=0
hold=0
for a in "$@"; do
  case "$a" in
    --watch) watch=1 ;;
    --history) history=1 ;;
    --hold) hold=1 ;;
    *) echo "Aufruf: $0 [--watch | --history | --hold]" >&2; exit 2 ;;
  esac
done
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

echo "Prüfe die nötigen Debian-Pakete (fehlende werden installiert) ..."
quiet bash scripts/install-deps.sh

jobs=$(nproc)
echo "Richte den Build in build/ ein ..."
quiet cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "Baue quintrel-batch (beim ersten Mal einige Minuten, danach Sekunden) ..."
quiet cmake --build build --target quintrel-batch -j "$jobs"
batch="$root/build/quintrel-batch"

scratch="$root/scratch/demo-$(date +%Y%m%d-%H%M%S)-$$"
quiet bash demo/prepare.sh "$scratch" "$batch"
echo "Demo-Arbeitsbereich: $scratch"

if [ "$watch" = 1 ]; then
  # The unattended import: a folder the instrument writes into, watched every two
  # seconds; the password from a file only its owner can read.
  inbox="$scratch/eingang"
  mkdir -p "$inbox"
  printf 'LABOR\n' > "$scratch/passwort"
  chmod 600 "$scratch/passwort"
  cat > "$scratch/beobachtung.ini" <<INI
[Allgemein]
Programmverzeichnis=$scratch
Passwortdatei=$scratch/passwort
Abfrageintervall=2
Ruhezeit=2
; Die Meldung erscheint hier im Terminal; im Betrieb ein Skript oder E-Mail ([E-Mail]).
Befehl=echo; echo "=== Meldung (Befehl, Anlass \$QUINTREL_ANLASS) ==="; cat; echo "=== Ende der Meldung ==="
[Quelle Messgerät IC-3000]
Verzeichnis=$inbox
Muster=*.csv
Filter=$scratch/filter/geraet.xfl
Benutzer=Dr. Anna Berger
INI
  echo "Beobachte $inbox (Konfiguration $scratch/beobachtung.ini) ..."
  "$batch" watch --config "$scratch/beobachtung.ini" 2>&1 &
  watcher=$!
  sleep 3
  echo
  echo "Das Messgerät legt seine Export-Datei ab: $inbox/geraet_2024-03-11.csv"
  cp "$scratch/export/geraet_2024-03-11.csv" "$inbox/"
  log="$scratch/protokolle/$(date +%Y-%m-%d).txt"
  for _ in $(seq 60); do
    grep -q "geraet_2024-03-11.csv: " "$log" 2>/dev/null && break
    sleep 1
  done
  sleep 1
  touch "$scratch/beobachtung/beenden"
  wait "$watcher" || true
  echo
  echo "Stand der Beobachtung (quintrel-batch watch --status):"
  "$batch" watch --config "$scratch/beobachtung.ini" --status
  echo
  echo "Tagesprotokoll: $log"
  exit 0
fi

if [ "$history" = 1 ]; then
  chart="$scratch/karten/nitrat.mwk"
  echo "Zwei Übernahmen: die Export-Datei des Labors, dann die des neuen Geräts (mit dem Tippfehler 2500) ..."
  echo LABOR | "$batch" transfer --filter "$scratch/filter/wasser.xfl" \
    --export "$scratch/export/labor_2024-03.csv" --home "$scratch" >/dev/null
  echo LABOR | "$batch" transfer --filter "$scratch/filter/geraet.xfl" \
    --export "$scratch/export/geraet_2024-03-11.csv" --home "$scratch" >/dev/null
  echo
  "$batch" history "$chart" --home "$scratch"
  echo
  echo "Stand 1 (vor der zweiten Übernahme) wiederherstellen:"
  "$batch" restore "$chart" 1 --yes --home "$scratch"
  echo
  "$batch" history "$chart" --home "$scratch"
  echo
  echo "Die Wiederherstellung rückgängig machen:"
  "$batch" undo --yes --home "$scratch"
  exit 0
fi

if [ "$hold" = 1 ]; then
  geraet=(--filter "$scratch/filter/geraet.xfl" --export "$scratch/export/geraet_2024-03-11.csv" --home "$scratch")
  echo
  echo "quintrel-batch transfer ... --hold-out-of-control (Werte außer Kontrolle zurückhalten):"
  status=0
  echo LABOR | "$batch" transfer "${geraet[@]}" --hold-out-of-control || status=$?
  echo "Rückgabewert: $status (3: ein Wert wurde zurückgehalten)"
  echo
  echo "Derselbe Lauf ohne --hold-out-of-control übernimmt den zurückgehaltenen Wert:"
  echo LABOR | "$batch" transfer "${geraet[@]}"
  exit 0
fi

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

# The newer instrument's export holds a typing error (2500 instead of 25,00): taken
# over, then undone with a reason; the protocol book lists both with their values.
echo
echo LABOR | "$batch" transfer \
  --filter "$scratch/filter/geraet.xfl" \
  --export "$scratch/export/geraet_2024-03-11.csv" \
  --home "$scratch" >/dev/null || true
echo "Rückgängig machen mit Grund (quintrel-batch undo --reason):"
"$batch" undo --home "$scratch" --yes --reason "Tippfehler: 2500 statt 25,00" 2>/dev/null || true
echo
"$batch" journal --home "$scratch" --csv "$scratch/protokollbuch.csv" || true
"$batch" journal --home "$scratch" || true
exit "$status"
