#!/usr/bin/env bash
# Compares two builds of quintrel-batch on the benchmark's large transfer (30 000
# export lines into 50 charts, see bench/bench_workspace.h).
#
#   bench/compare_builds.sh NEW_BATCH_EXE OLD_BATCH_EXE [PAIRS]
#
# The workspace is made once (bench_transfer --make-workspace, from BENCH_TRANSFER or
# build/bench/bench_transfer) and put back before every run. PAIRS pairs (default 7)
# run in each order, new first and old first, as a pair's first run is favoured on
# a machine with other work. Printed per order and over both: the medians of the
# ratios new/old of the wall time and of the processor time (user + system), and
# the peak memory of each build (by GNU time, /usr/bin/time).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 NEW_BATCH_EXE OLD_BATCH_EXE [PAIRS]" >&2
  exit 2
fi
new=$(realpath "$1")
old=$(realpath "$2")
pairs=${3:-7}
here=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH_TRANSFER:-$here/build/bench/bench_transfer}
for f in "$new" "$old" "$bench" /usr/bin/time; do
  [ -x "$f" ] || { echo "not executable: $f" >&2; exit 2; }
done
case "$pairs" in '' | *[!0-9]*) echo "PAIRS must be a number" >&2; exit 2 ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/quintrel_compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
ws=$work/ws
"$bench" --make-workspace "$ws" > "$work/paths.txt"
filter=$(sed -n 2p "$work/paths.txt")
export_file=$(sed -n 3p "$work/paths.txt")
# The filter names the charts by absolute path: the workspace is put back in place.
cp -a "$ws" "$work/pristine"

# One run of exe on a fresh workspace; appends "wall processor peak_kB" to file. Wall
# and processor time by getrusage of the child (GNU time counts only in hundredths
# of a second, and a run's processor time is a few tenths); the peak memory by GNU
# time, whose own start is small (the child of a Python process would count that
# process's memory until its exec).
run() {
  local exe=$1 out=$2
  rm -rf "$ws"
  cp -a "$work/pristine" "$ws"
  sync
  if ! python3 - "$exe" "$filter" "$export_file" "$ws" "$work/log.txt" "$work/peak.txt" >> "$out" <<'PY'; then
import resource, subprocess, sys, time
exe, filter_file, export_file, home, log, peak = sys.argv[1:]
with open(log, "wb") as out:
    start = time.perf_counter()
    rc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, exe, "transfer", "--filter", filter_file,
                         "--export", export_file, "--home", home],
                        input=b"LABOR\n", stdout=out, stderr=subprocess.STDOUT).returncode
    wall = time.perf_counter() - start
use = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(peak) as f:
    kb = int(f.read().split()[-1])
print("%.4f %.4f %d" % (wall, use.ru_utime + use.ru_stime, kb))
sys.exit(rc)
PY
    echo "run failed: $exe (log follows)" >&2
    cat "$work/log.txt" >&2
    exit 1
  fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for order in new-first old-first; do
  : > "$work/$order.new"
  : > "$work/$order.old"
  for ((i = 1; i <= pairs; i++)); do
    if [ "$order" = new-first ]; then
      run "$new" "$work/$order.new"
      run "$old" "$work/$order.old"
    else
      run "$old" "$work/$order.old"
      run "$new" "$work/$order.new"
    fi
  done
  paste -d' ' "$work/$order.new" "$work/$order.old" > "$work/$order.pairs"
done

cat "$work"/new-first.pairs "$work"/old-first.pairs > "$work/all.pairs"
# Columns of a pair: new wall, processor, peak; old wall, processor, peak.
summary() {
  local file=$1 label=$2 wall cpu
  wall=$(awk '$4 > 0 { printf "%.4f\n", $1 / $4 }' "$file" | median)
  cpu=$(awk '$5 > 0 { printf "%.4f\n", $2 / $5 }' "$file" | median)
  printf '%-10s wall new/old median %.3f   processor new/old median %.3f   (%d pairs)\n' \
    "$label" "$wall" "$cpu" "$(wc -l < "$file")"
}
summary "$work/new-first.pairs" "new first"
summary "$work/old-first.pairs" "old first"
summary "$work/all.pairs" "both"
printf 'medians:    new wall %.2f s, processor %.2f s   old wall %.2f s, processor %.2f s\n' \
  "$(cut -d' ' -f1 "$work/all.pairs" | median)" "$(cut -d' ' -f2 "$work/all.pairs" | median)" \
  "$(cut -d' ' -f4 "$work/all.pairs" | median)" "$(cut -d' ' -f5 "$work/all.pairs" | median)"
printf 'peak memory: new %d kB, old %d kB (largest of its runs)\n' \
  "$(cut -d' ' -f3 "$work/all.pairs" | sort -g | tail -1)" "$(cut -d' ' -f6 "$work/all.pairs" | sort -g | tail -1)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
