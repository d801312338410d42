#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows build: cross-compiles quenlo.exe and the unit tests with mingw-w64 and runs them under
# Wine (the console's cell output in a tmux pane), then the Linux test program's whole-run and
# terminal tests against quenlo.exe under Wine, and converts the sample in examples/ with both
# programs: the data files and the 25-line dump must be the same bytes. Last, the release zip
# is built, checked and its quenlo.exe run on the sample (.ci/windows-release.sh). Installs what a fresh
# Debian 12 machine lacks (as root). JOBS=N limits the build and test jobs (default: all
# processors).
set -euo pipefail
cd "$(dirname "$0")/.."
# No standard input for anything below: Wine would give its own descriptors a closed one's
# number, and no test reads a key from here.
exec </dev/null

packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev g++-mingw-w64-x86-64-posix
          wine wine64 tmux unzip)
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
user_prefix=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [ -n "$user_prefix" ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups env WINEPREFIX="$user_prefix" \
            wineserver -k 2>/dev/null || true
        rm -rf "$user_prefix"
    fi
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

echo "== Windows build and unit tests under Wine"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
echo "== DLLs quenlo.exe imports (system DLLs only)"
x86_64-w64-mingw32-objdump -p build/windows/quenlo.exe | grep 'DLL Name'
ctest --preset windows -j "$jobs"

echo "== the console's cell output, in an 80 x 25 tmux pane under Wine"
# The one unit test that needs a console: run in a pane of its own, its result read back.
cells="$PWD/build/windows-cells"
rm -rf "$cells"
mkdir -p "$cells"
# GoogleTest under Wine takes the result file's name in the Windows form (Z:\...).
result=$(winepath -w "$cells/result.xml" 2>/dev/null)
tmux -L quenlo-ci-cells -f /dev/null new-session -d -x 80 -y 25 \
    "wine build/windows/tests/quenlo_tests.exe --gtest_filter='WindowsConsoleCells.*' \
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

echo "== the Linux build's whole-run and terminal tests against quenlo.exe under Wine"
# The Linux program and its test program (.ci/run has built them; alone, this builds them).
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# The unit tests' session leaves the Wine server to end 10 s after its last program; a
# program started just as it ends can fail to start. Kept running until the end instead.
wineserver -p </dev/null >/dev/null 2>&1 || true
against_exe() {
    QUENLO_TEST_WINDOWS_PROGRAM="$PWD/build/windows/quenlo.exe" \
        QUENLO_TEST_WINDOWS_STARTER="$PWD/build/windows/tests/quenlo_exact_command_line.exe" \
        QUENLO_TEST_WINE_USER_PREFIX="$user_prefix" \
        build/default/tests/quenlo_tests --gtest_brief=1 --gtest_filter="$1"
}
log=build/windows-against-exe.log
if ! against_exe 'Blackbox*:BlackBox*:UnprivilegedRun*:Terminal*:*/Blackbox*:*/Terminal*' \
    2>&1 | tee "$log"; then
    # Wine has been seen, once, to end a program at its start with status 1 (within
    # milliseconds, nothing run). A test that failed is run once more, and must pass then.
    failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).* ([0-9]* ms)$/\1/p' "$log" | sort -u |
        paste -sd: -)
    [ -n "$failed" ] || exit 1
    echo "== once more, the tests that failed: $failed"
    against_exe "$failed"
fi

echo "== the sample converted by quenlo.exe under Wine and by the Linux build"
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

echo "== the release a Windows user downloads: quenlo-2.0R-win64.zip"
bash .ci/windows-release.sh "$sample"
