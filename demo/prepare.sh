#!/usr/bin/env bash
# Builds a working copy of the demo workspace in TARGET (created, must be empty):
# the program's files beside it (quintrel.fil, .pth, .flt, .pch, .qcr), the ORV base data,
# encoded control charts of the four kinds, the filter and the export file.
# Texts are written in Windows-1252 with CR LF, as the lab's programs write them;
# the filter and the small files name the charts and directories by TARGET's
# absolute path, as a user would have chosen them.
#   usage: demo/prepare.sh TARGET QUINTREL_BATCH
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET QUINTREL_BATCH" >&2
  exit 2
fi
src="$(cd "$(dirname "$0")/src" && pwd)"
mkdir -p "$1"
target="$(cd "$1" && pwd)"
batch="$2"
if [ -n "$(ls -A "$target")" ]; then
  echo "$target is not empty" >&2
  exit 2
fi
mkdir -p "$target/orv" "$target/karten" "$target/filter" "$target/export"

# UTF-8 text -> Windows-1252 with CR LF line ends.
ansi() { iconv -f UTF-8 -t CP1252 | sed 's/$/\r/'; }
# Replaces @DEMO@ by the workspace path (no sed: the path may hold any character).
place() { DEMO="$target" awk '{ gsub(/@DEMO@/, ENVIRON["DEMO"]); print }'; }

echo "$target/orv/orvbasis.dat" | ansi > "$target/quintrel.fil"
echo "$target/export"            | ansi > "$target/quintrel.pth"
echo "$target/filter"            | ansi > "$target/quintrel.flt"
echo "$target/karten"            | ansi > "$target/quintrel.pch"
# The QC rules: Nordtest for every chart but the sulfate chart, which the lab judges by Westgard.
printf '[QC-Regeln]\nStandard=Nordtest\nKarte=Westgard;0;%s\n' "$target/karten/sulfat.mwk" | ansi > "$target/quintrel.qcr"

"$batch" encode "$src/orvbasis.dat.txt" "$target/orv/orvbasis.dat"
for chart in nitrat.mwk sulfat.mwk nitrat_blind.bwk nitrat_wfr.wfk sulfat_sw.spk; do
  "$batch" encode "$src/$chart.txt" "$target/karten/$chart"
done
place < "$src/wasser.xfl.txt" | ansi > "$target/filter/wasser.xfl"
ansi < "$src/labor_2024-03.csv.txt" > "$target/export/labor_2024-03.csv"
# An instrument's own export: UTF-8 with LF line ends and ISO date-times, kept as it is.
place < "$src/geraet.xfl.txt" | ansi > "$target/filter/geraet.xfl"
cp "$src/geraet_2024-03-11.csv.txt" "$target/export/geraet_2024-03-11.csv"
