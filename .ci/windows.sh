#!/usr/bin/env bash
# Windows build: cross-compiles quenlo.exe and the unit tests with mingw-w64, runs the unit tests
# under Wine, then the whole-run tests of the Linux test program against quenlo.exe under Wine,
# and converts the sample in examples/ with both programs: the data files and the 25-line dump
# must be the same bytes. Installs what a fresh Debian 12 machine lacks (as root, no standard
# input needed). JOBS=N limits the build and test jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev g++-mingw-w64-x86-64-posix
          wine wine64 tmux)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    start=$SECONDS
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
    echo "installed in $((SECONDS - start)) s"
fi

# The same Wine settings as the windows presets: a prefix of our own inside build/, no Wine
# debug output (it would mix with the programs' standard error), no Mono or Gecko installer,
# no X display. Names and screen text reach the terminal through the locale's code page.
export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
unset DISPLAY

echo "== Wine prefix $WINEPREFIX"
mkdir -p build
start=$SECONDS
# Creates the prefix on first use, then starts the Wine server and its services detached from
# our output, kept until this script ends, so every later Wine process finds them running.
wineboot -i </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
echo "Wine $(wine --version 2>/dev/null) ready in $((SECONDS - start)) s"

jobs=${JOBS:-$(nproc)}

echo "== Windows build and unit tests under Wine"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
echo "== DLLs quenlo.exe imports (system DLLs only)"
x86_64-w64-mingw32-objdump -p build/windows/quenlo.exe | grep 'DLL Name'
ctest --preset windows -j "$jobs"

echo "== the sample converted by quenlo.exe under Wine and by the Linux build"
# The Linux program of the default preset (.ci/run builds it first; alone, this builds it).
if [ ! -x build/default/quenlo ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target quenlo
fi
sample=build/windows-sample
rm -rf "$sample"
mkdir -p "$sample/linux" "$sample/windows"
cp -r examples "$sample/"
# The configuration names its list as ..\examples\dir.lst: each run works in a sibling of it.
(cd "$sample/linux" && ../../default/quenlo ../examples/QUENLO.CFG >../linux.dump)
(cd "$sample/windows" && wine ../../windows/quenlo.exe ../examples/QUENLO.CFG >../windows.dump)
diff -r "$sample/linux" "$sample/windows"
cmp "$sample/linux.dump" "$sample/windows.dump"
echo "the same bytes: $(ls "$sample/windows" | wc -l) data files and the 25-line dump"
