#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows build of one kind, win64 (64-bit, the default) or win32 (32-bit): cross-compiles
# quenlo.exe and the unit tests with mingw-w64 and runs them under Wine (win32: a 32-bit Wine
# prefix, as a 32-bit Windows; the console's cell output in a tmux pane), then the Linux test
# program's whole-run and terminal tests against quenlo.exe under Wine, and converts the
# sample in examples/ and random lists with both programs (tools/same_bytes.py): the data
# files, exit status and 25-line dump must be the same bytes. Last, the release zip is built,
# checked and its quenlo.exe run on the sample (.ci/windows-release.sh). Installs what a fresh
# Debian 12 machine lacks (as root; win32: Wine's 32-bit part from the i386 architecture).
#
#     .ci/windows.sh [win64|win32]    # JOBS=N limits the build and test jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
# No standard input for anything below: Wine would give its own descriptors a closed one's
# number, and no test reads a key from here.
exec </dev/null

kind=${1:-win64}
# The kind's compiler, Wine, presets and build folders.
case "$kind" in
    win64)
        triplet=x86_64-w64-mingw32 compiler=g++-mingw-w64-x86-64-posix wine_part=wine64
        preset=windows prefix=build/wine-prefix
        ;;
    win32)
        triplet=i686-w64-mingw32 compiler=g++-mingw-w64-i686-posix wine_part=wine32:i386
        preset=windows32 prefix=build/wine32-prefix
        export WINEARCH=win32
        ;;
    *)
        echo "usage: .ci/windows.sh [win64|win32]" >&2
        exit 2
        ;;
esac
build=build/$preset

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev "$compiler"
          wine "$wine_part" tmux unzip python3)
missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
# 32-bit Wine's C libraries in the versions of the build machine's, so that they are not
# upgraded with them (multiarch packages go in step).
if [ "$kind" = win32 ] && ! installed wine32:i386; then
    native=$(dpkg --print-architecture)
    for p in libc6 libgcc-s1; do
        installed "$p:i386" || missing+=("$p:i386=$(dpkg-query -W -f='${Version}' "$p:$native")")
    done
fi
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    start=$SECONDS
    if [ "$kind" = win32 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "adding the i386 architecture to dpkg"
        dpkg --add-architecture i386
    fi
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
    echo "installed in $((SECONDS - start)) s"
fi

# The same Wine settings as the kind's preset: a prefix of our own inside build/, no Wine
# debug output (it would mix with the programs' standard error), no Mono or Gecko installer,
# no X display. Names and screen text reach the terminal through the locale's code page.
export WINEPREFIX="$PWD/$prefix"
# Debian's wine starts Wine's 32-bit loader first wherever Wine's 32-bit part is installed (the
# win32 kind installs it), and so does the 64-bit loader when it is started by the name wine:
# that loader starts a 64-bit program as a process of its own, so the whole runs would watch
# and signal the wrong process. The 64-bit kind starts the 64-bit loader by its own name, as `wine` does
# where only Wine's 64-bit part is installed: `wine` on PATH is a script that does that.
if [ "$kind" = win64 ] && [ -x /usr/lib/wine/wine64 ] && [ -x /usr/lib/wine/wine ]; then
    # In a folder of its own that every user may enter: the clone may be one only root may
    # enter, and the whole runs as user 65534 start Wine by this name too.
    loader_dir=$(mktemp -d /tmp/quenlo-wine64-loader.XXXXXX)
    chmod 755 "$loader_dir"
    printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$loader_dir/wine"
    chmod 755 "$loader_dir/wine"
    export PATH="$loader_dir:$PATH" WINELOADER=/usr/lib/wine/wine64
fi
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
user_prefix=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [ -n "$user_prefix" ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups env WINEPREFIX="$user_prefix" \
            wineserver -k 2>/dev/null || true
        rm -rf "$user_prefix"
    fi
    if [ -n "${loader_dir:-}" ]; then rm -rf "$loader_dir"; fi
}
trap cleanup EXIT
# The whole runs as user 65534 (read-only files, an unreadable configuration) need a prefix of
# that user: Wine works only in a prefix of the user it runs as.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    user_prefix=$(mktemp -d /tmp/quenlo-wine-user.XXXXXX)
    chmod 755 "$user_prefix"
    chown 65534:65534 "$user_prefix"
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME="$user_prefix" WINEPREFIX="$user_prefix" \
        sh -c 'wineboot -i; wineserver -p; wineboot' </dev/null >/dev/null 2>&1 || true
fi
echo "Wine $(wine --version 2>/dev/null) ready in $((SECONDS - start)) s"

jobs=${JOBS:-$(nproc)}

echo "== Windows ($kind) build and unit tests under Wine"
start=$SECONDS
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
file "$build/quenlo.exe"
python3 tools/check_build_flags.py "$build"
echo "== DLLs quenlo.exe imports (system DLLs only)"
"$triplet-objdump" -p "$build/quenlo.exe" | grep 'DLL Name'
echo "== the functions it takes from KERNEL32.dll (held to Windows Vista's by the headers)"
"$triplet-objdump" -p "$build/quenlo.exe" | sed -n '/DLL Name: KERNEL32.dll/,/DLL Name:/p' |
    awk 'NF >= 3 && $1 ~ /^[0-9a-f]+$/ && $NF ~ /^[A-Za-z]/ {print $NF}' | paste -sd' ' -
ctest --preset "$preset" -j "$jobs"

echo "== the console's cell output, in an 80 x 25 tmux pane under Wine"
# The one unit test that needs a console: run in a pane of its own, its result read back.
cells="$PWD/build/windows-cells"
rm -rf "$cells"
mkdir -p "$cells"
# GoogleTest under Wine takes the result file's name in the Windows form (Z:\...).
result=$(winepath -w "$cells/result.xml" 2>/dev/null)
tmux -L quenlo-ci-cells -f /dev/null new-session -d -x 80 -y 25 \
    "wine $build/tests/quenlo_tests.exe --gtest_filter='WindowsConsoleCells.*' \
     --gtest_output='xml:$result'; echo \$? > '$cells/status'; sleep 5"
# Up to two minutes, as the terminal tests wait: a loaded machine starts Wine slowly.
for _ in $(seq 1 600); do [ -f "$cells/status" ] && break; sleep 0.2; done
tmux -L quenlo-ci-cells kill-server 2>/dev/null || true
if [ "$(cat "$cells/status" 2>/dev/null)" != 0 ] ||
    ! grep -q 'tests="1" failures="0" disabled="0" skipped="0"' "$cells/result.xml"; then
    echo "the cell output test failed or did not run in the pane" >&2
    exit 1
fi
echo "1 test passed in the pane"
echo "Windows ($kind) build and unit tests: $((SECONDS - start)) s"

echo "== the Linux build's whole-run and terminal tests against quenlo.exe ($kind) under Wine"
start=$SECONDS
# The Linux program and its test program (.ci/run has built them; alone, this builds them).
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# The unit tests' session leaves the Wine server to end 10 s after its last program; a
# program started just as it ends can fail to start. Kept running until the end instead.
wineserver -p </dev/null >/dev/null 2>&1 || true
# Each test in a process of its own, as many at once as the jobs. Wine has been seen, once, to
# end a program at its start with status 1 (within milliseconds, nothing run): a test that
# failed is run once more, and must pass then.
QUENLO_TEST_WINDOWS_PROGRAM="$PWD/$build/quenlo.exe" \
    QUENLO_TEST_WINDOWS_STARTER="$PWD/$build/tests/quenlo_exact_command_line.exe" \
    QUENLO_TEST_WINE_USER_PREFIX="$user_prefix" \
    ctest --test-dir build/default -j "$jobs" --output-on-failure --repeat until-pass:2 \
    -R '^(Blackbox|BlackBox|UnprivilegedRun|Terminal)|^[^.]*/(Blackbox|Terminal)'
echo "whole-run and terminal tests: $((SECONDS - start)) s"

echo "== the sample and random lists converted by quenlo.exe ($kind) under Wine and by the Linux build"
start=$SECONDS
python3 -B tools/same_bytes.py --work "build/$preset-same-bytes" build/default/quenlo \
    wine "$PWD/$build/quenlo.exe"
echo "the same bytes: $((SECONDS - start)) s"

echo "== the release a Windows user downloads: quenlo-2.0R-$kind.zip"
# The Linux build's output of the sample, for the unpacked quenlo.exe to match.
sample=build/$preset-sample
rm -rf "$sample"
mkdir -p "$sample/linux"
cp -r examples "$sample/"
# The configuration names its list as ..\examples\dir.lst: each run works in a sibling of it.
(cd "$sample/linux" && ../../default/quenlo ../examples/QUENLO.CFG >../linux.dump)
bash .ci/windows-release.sh "$sample" "$kind"
