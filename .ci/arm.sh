#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ARM Linux, of one kind: arm64 (64-bit, as on a Raspberry Pi with a 64-bit system) or armhf
# (32-bit ARMv7, as on a Raspberry Pi 2, 3 or Zero 2 with a 32-bit system). Cross-builds quenlo
# and its unit tests (preset arm64 or armhf) and runs the unit tests under qemu-user; runs the
# build machine's whole-run and terminal tests against that quenlo under qemu; packs
# quenlo_2.0R_KIND.deb and checks it with lintian -I --pedantic (any tag fails) and
# hardening-check; converts the sample in examples/ and random lists with that and the build
# machine's programs (tools/same_bytes.py): the data files, exit status and 25-line dump must
# be the same bytes. Installs what a fresh Debian 12 machine lacks (as root): the cross
# compiler, qemu-user, and the KIND C and C++ libraries from Debian's multiarch archive
# (libc6:KIND, ...), which dpkg-shlibdeps reads for the package's dependencies.
#
#     .ci/arm.sh arm64|armhf      # JOBS=N limits the build and test jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."

version="2.0R"
jobs="${JOBS:-$(nproc)}"
kind="${1:-}"

fail() {
    echo "arm.sh: $*" >&2
    exit 1
}

# The kind's cross compiler, emulator and dynamic loader.
case "$kind" in
    arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 loader=ld-linux-aarch64.so.1 ;;
    armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm loader=ld-linux-armhf.so.3 ;;
    *) fail "usage: .ci/arm.sh arm64|armhf" ;;
esac

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev "g++-$triplet"
          qemu-user tmux lintian devscripts file python3)
missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
# The kind's libraries of the same versions as the build machine's, so that nothing of the
# build machine is upgraded with them (multiarch packages go in step). The build machine's are
# named with its architecture: the libraries of others may be installed beside them.
native=$(dpkg --print-architecture)
libraries=()
for p in libc6 libgcc-s1 libstdc++6; do
    installed "$p:$kind" || libraries+=("$p:$kind=$(dpkg-query -W -f='${Version}' "$p:$native")")
done
if ((${#missing[@]} + ${#libraries[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    start=$SECONDS
    if ! dpkg --print-foreign-architectures | grep -qx "$kind"; then
        echo "adding the $kind architecture to dpkg"
        dpkg --add-architecture "$kind"
    fi
    echo "installing: ${missing[*]} ${libraries[*]}"
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}" "${libraries[@]}"
    echo "installed in $((SECONDS - start)) s"
fi

# Where the kind's programs run here: qemu with the kind's dynamic loader and libraries of the
# cross compiler's sysroot. The loader is named rather than qemu's -L, which would put the
# sysroot in place of / for every absolute name the program opens.
sysroot=/usr/$triplet
emulated="$qemu $sysroot/lib/$loader --library-path $sysroot/lib"
build=build/$kind

echo "== $kind build and unit tests under $qemu"
start=$SECONDS
cmake --preset "$kind"
cmake --build --preset "$kind" -j "$jobs"
file "$build/quenlo"
python3 tools/check_build_flags.py "$build"
ctest --preset "$kind" -j "$jobs"
echo "$kind build and unit tests: $((SECONDS - start)) s"

echo "== the build machine's whole-run and terminal tests against the $kind quenlo"
start=$SECONDS
# The build machine's program and its test program (.ci/run has built them; alone, this
# builds them).
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# The switch reaches the whole runs: with a stand-in that only fails, a conversion fails.
if QUENLO_TEST_EMULATED_PROGRAM=/bin/false build/default/tests/quenlo_tests \
    --gtest_filter=BlackboxConversion.WholeRecordsGiveOneDataFileEachAndEndQuietly >/dev/null 2>&1; then
    fail "the whole runs do not start QUENLO_TEST_EMULATED_PROGRAM"
fi
# Each test in a process of its own, as many at once as the jobs (ctest, as the README's test
# command runs them).
QUENLO_TEST_EMULATED_PROGRAM="$emulated $PWD/$build/quenlo" \
    ctest --test-dir build/default -j "$jobs" --output-on-failure \
    -R '^(Blackbox|BlackBox|UnprivilegedRun|Terminal)|^[^.]*/(Blackbox|Terminal)'
echo "whole-run and terminal tests: $((SECONDS - start)) s"

echo "== quenlo_${version}_$kind.deb"
rm -f "$build"/*.deb
cmake --workflow --preset "$kind-release"
deb="$build/quenlo_${version}_$kind.deb"
[ -f "$deb" ] || fail "$deb was not made; found: $(ls "$build"/*.deb 2>/dev/null)"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb"
echo "lintian: no tags"
rm -rf "$build/unpacked"
dpkg-deb --extract "$deb" "$build/unpacked"
program=$build/unpacked/usr/bin/quenlo
file "$program"
# In full but for control flow integrity, which hardening-check 2.23 knows only on x86 (IBT,
# SHSTK). Its stack clash check needs an objdump that reads ARM code, and says "unknown".
hardening-check --nocfprotection "$program" 2>&1 | grep -v "^objdump: can't disassemble"
hardening-check --nocfprotection --quiet "$program" 2>/dev/null ||
    fail "hardening-check failed on the packaged $kind program"

echo "== the sample and random lists converted by the packaged $kind quenlo under qemu and by the build machine's"
start=$SECONDS
# shellcheck disable=SC2086 # the emulator's words
python3 -B tools/same_bytes.py --work "build/$kind-same-bytes" build/default/quenlo \
    $emulated "$PWD/$program"
echo "the same bytes: $((SECONDS - start)) s"
