#!/usr/bin/env bash
# Cross-compiles the Windows host's Qt-free pieces and their tests with mingw-w64, checks the
# resource script with windres, and runs the tests under wine when it is installed.
#   run_win32_tests.sh SOURCE_DIR BUILD_DIR RESOURCE_SCRIPT
set -euo pipefail
src="$1"
out="$2"
rc="$3"
cxx="$(command -v x86_64-w64-mingw32-g++-posix || true)"
windres="$(command -v x86_64-w64-mingw32-windres || true)"
if [ -z "$cxx" ] || [ -z "$windres" ]; then
  echo "mingw-w64 is missing (g++-mingw-w64-x86-64-posix; scripts/setup installs it)" >&2
  exit 1
fi
mkdir -p "$out"
runner="$src/windows/runner"
"$windres" --input "$rc" --output "$out/runner_res.o" --output-format=coff
"$cxx" -std=c++20 -O1 -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 -Wundef -Werror -static -I"$runner" \
  "$src/tests/windows/win32_pieces_tests.cpp" \
  "$runner/CommandLine.cpp" "$runner/TitleBarTheme.cpp" "$runner/ProcessSetup.cpp" "$runner/RegCommand.cpp" \
  "$out/runner_res.o" -ldwmapi -lole32 -lshell32 -ladvapi32 \
  -o "$out/win32_pieces_tests.exe"
echo "compiled $out/win32_pieces_tests.exe"

wine=""
for w in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$w" >/dev/null 2>&1; then wine="$(command -v "$w")"; break; fi
done
if [ -z "$wine" ]; then
  echo "wine is not installed: compiled only"
  exit 0
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tamsora-wine.XXXXXX")"
prefix="$scratch/prefix"
mkdir -p "$prefix" "$scratch/tmp"
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || true)"
# wineserver keeps its socket folder under TMPDIR: a private one goes with the scratch folder.
export TMPDIR="$scratch/tmp"
cleanup() {
  [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" "$out/win32_pieces_tests.exe"
