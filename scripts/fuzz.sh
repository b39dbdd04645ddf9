#!/usr/bin/env bash
# Runs every libFuzzer target for a set time and keeps a minimized corpus in the
# repository (fuzz/corpus/<target>/), which the normal test run replays.
#   usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_JOBS (default 2),
# FUZZ_MAX_LEN (default 4096 bytes per input). The targets' scratch files go to
# /dev/shm when there is one: the file targets sync every rewrite to the disk.
# A crash or a failed property leaves its input in $FUZZ_BUILD_DIR/artifacts/<target>/
# and makes the script end with status 1; once the fault is mended, keep that input
# in fuzz/regressions/<target>/ (replayed by the tests, never minimized away).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${1:-60}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${FUZZ_JOBS:-2}"
maxlen="${FUZZ_MAX_LEN:-4096}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQUINTREL_FUZZ=ON -DQUINTREL_TESTS=OFF -DQUINTREL_GUI=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null

if [ -d /dev/shm ]; then export TMPDIR=/dev/shm; fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n '/^set(QUINTREL_FUZZ_TARGETS/,/)/p' fuzz/targets.cmake |
                         tr '() ' '\n\n\n' | grep -v -e '^set$' -e '^QUINTREL_FUZZ_TARGETS$' -e '^$')
fi
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")

status=0
printf '%-16s %8s %12s %8s %s\n' target seconds executions corpus result
for t in "${targets[@]}"; do
  corpus="$root/fuzz/corpus/$t"
  work="$root/$build/work/$t"
  artifacts="$root/$build/artifacts/$t/"
  rm -rf "$work"
  mkdir -p "$corpus" "$work/new" "$work/merged" "$artifacts"
  log="$work/fuzz.log"
  result=ok
  len="$maxlen"
  case "$t" in parse_number|date_time) len=64 ;; esac
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$len" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
       "$work/new" "$corpus" $(ls -d "fuzz/regressions/$t" 2>/dev/null) >"$log" 2>&1; then
    result="FAILED (see $log, inputs in $artifacts)"
    status=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  # Keep only inputs that add coverage: merge old and new into a fresh directory.
  "$build/fuzz/fuzz_$t" -merge=1 -max_len="$len" "$work/merged" "$corpus" "$work/new" \
    >"$work/merge.log" 2>&1 || true
  if [ -n "$(ls -A "$work/merged")" ]; then
    rm -f "$corpus"/*
    cp "$work/merged"/* "$corpus"/
  fi
  printf '%-16s %8s %12s %8s %s\n' "$t" "$seconds" "${execs:-?}" "$(ls "$corpus" | wc -l)" "$result"
done
exit $status
