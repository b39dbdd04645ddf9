#!/usr/bin/env bash
# The Windows build of the logic and of quintrel-batch: installs the cross tools
# from Debian, builds into build-windows/, runs the Windows tests under wine and
# packs build-windows/quintrel-batch-windows.zip (program, help, short README).
#   usage: bash scripts/windows.sh [--no-install] [--no-zip]
set -euo pipefail
cd "$(dirname "$0")/.."
install=1
zip=1
for a in "$@"; do
  case "$a" in
    --no-install) install=0 ;;
    --no-zip) zip=0 ;;
    *) echo "usage: $0 [--no-install] [--no-zip]" >&2; exit 2 ;;
  esac
done
[ "$install" = 1 ] && bash scripts/install-deps.sh
jobs=$(nproc)
out=build-windows

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${launcher[@]}"
cmake --build "$out" -j "$jobs"

# wine quietly, in a prefix of its own inside the build tree; a wineserver that
# stays up keeps every test from paying the start of a new one.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$PWD/$out/wine"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
wineserver -p 2>/dev/null || true  # (one may run already for this prefix)
trap 'wineserver -k || true' EXIT
# The slowest program takes about half a minute; a wine process that hangs now
# and then at its end gets a second chance instead of failing the run.
ctest --test-dir "$out" --output-on-failure -j "$jobs" --timeout 120 --repeat after-timeout:2

# The demo transfer under wine against the Linux tool, when that is built: the
# charts must come out byte for byte the same, the log the same but for the form
# of the export file's path.
if [ -x build/quintrel-batch ]; then
  demo="$out/demo-check"
  rm -rf "$demo"
  mkdir -p "$demo"
  linux="$(cd "$demo" && pwd)/linux"
  windows="$(cd "$demo" && pwd)/windows"
  bash demo/prepare.sh "$linux" build/quintrel-batch >/dev/null
  bash demo/prepare.sh "$windows" build/quintrel-batch >/dev/null
  for run in 1 2; do
    (cd "$linux" && echo LABOR | ../../../build/quintrel-batch transfer --filter filter/wasser.xfl \
      --export export/labor_2024-03.csv --home . >"../linux.$run.out" 2>"../linux.$run.err")
    (cd "$windows" && echo LABOR | wine ../../quintrel-batch.exe transfer --filter filter/wasser.xfl \
      --export export/labor_2024-03.csv --home . >"../windows.$run.out" 2>"../windows.$run.err")
    sed -e 's|\\|/|g' -e "s|Z:$windows|$linux|g" -e "s|$windows|$linux|g" \
      "$demo/windows.$run.out" >"$demo/windows.$run.cmp"
    cmp "$demo/linux.$run.out" "$demo/windows.$run.cmp"
    cmp "$demo/linux.$run.err" "$demo/windows.$run.err"
  done
  for f in "$linux"/karten/*; do cmp "$f" "$windows/karten/$(basename "$f")"; done
  echo "Demo transfer under wine: the same charts and log as on Linux"
fi

if [ "$zip" = 1 ]; then
  stage="$out/package"
  rm -rf "$stage" "$out/quintrel-batch-windows.zip"
  mkdir -p "$stage"
  cp "$out/quintrel-batch.exe" "$stage/"
  x86_64-w64-mingw32-strip "$stage/quintrel-batch.exe"  # the debug information stays in the build
  wine "$out/quintrel-batch.exe" --help | sed 's/$/\r/' > "$stage/HILFE.txt"
  [ -f "$out/quintrel.chm" ] && cp "$out/quintrel.chm" "$stage/"
  sed 's/$/\r/' scripts/windows-readme.txt > "$stage/LIESMICH.txt"
  (cd "$stage" && cmake -E tar cf ../quintrel-batch-windows.zip --format=zip -- *)
  echo "Packed $out/quintrel-batch-windows.zip"
fi
