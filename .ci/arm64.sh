#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# arm64 (64-bit ARM Linux, as on a Raspberry Pi with a 64-bit system): cross-builds quenlo and
# its unit tests with g++-aarch64-linux-gnu (preset arm64) and runs the unit tests under
# qemu-aarch64; runs the build machine's whole-run and terminal tests against the arm64 quenlo
# under qemu-aarch64; packs quenlo_2.0R_arm64.deb and checks it with lintian -I --pedantic (any
# tag fails) and hardening-check; converts the sample in examples/ with the arm64 and the
# build machine's programs: the data files and the 25-line dump must be the same bytes.
# Installs what a fresh Debian 12 machine lacks (as root): the cross compiler, qemu-user, and
# the arm64 C and C++ libraries from Debian's multiarch archive (libc6:arm64, ...), which
# dpkg-shlibdeps reads for the package's dependencies. JOBS=N limits the build and test jobs
# (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."

version="2.0R"
jobs="${JOBS:-$(nproc)}"

fail() {
    echo "arm64.sh: $*" >&2
    exit 1
}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev g++-aarch64-linux-gnu
          qemu-user tmux lintian devscripts file)
missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
# The arm64 libraries of the same versions as the build machine's, so that nothing of the
# build machine is upgraded with them (multiarch packages go in step).
libraries=()
for p in libc6 libgcc-s1 libstdc++6; do
    installed "$p:arm64" || libraries+=("$p:arm64=$(dpkg-query -W -f='${Version}' "$p")")
done
if ((${#missing[@]} + ${#libraries[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    start=$SECONDS
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "adding the arm64 architecture to dpkg"
        dpkg --add-architecture arm64
    fi
    echo "installing: ${missing[*]} ${libraries[*]}"
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}" "${libraries[@]}"
    echo "installed in $((SECONDS - start)) s"
fi

# Where the arm64 programs run here: qemu-aarch64 with the arm64 dynamic loader and libraries
# of the cross compiler's sysroot. The loader is named rather than qemu's -L, which would put
# the sysroot in place of / for every absolute name the program opens.
sysroot=/usr/aarch64-linux-gnu
emulated="qemu-aarch64 $sysroot/lib/ld-linux-aarch64.so.1 --library-path $sysroot/lib"

echo "== arm64 build and unit tests under qemu-aarch64"
cmake --preset arm64
cmake --build --preset arm64 -j "$jobs"
file build/arm64/quenlo
python3 tools/check_build_flags.py build/arm64
ctest --preset arm64 -j "$jobs"

echo "== the build machine's whole-run and terminal tests against the arm64 quenlo"
# The build machine's program and its test program (.ci/run has built them; alone, this
# builds them).
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# The switch reaches the whole runs: with a stand-in that only fails, a conversion fails.
if QUENLO_TEST_EMULATED_PROGRAM=/bin/false build/default/tests/quenlo_tests \
    --gtest_filter=BlackboxConversion.WholeRecordsGiveOneDataFileEachAndEndQuietly >/dev/null 2>&1; then
    fail "the whole runs do not start QUENLO_TEST_EMULATED_PROGRAM"
fi
QUENLO_TEST_EMULATED_PROGRAM="$emulated $PWD/build/arm64/quenlo" \
    build/default/tests/quenlo_tests --gtest_brief=1 \
    --gtest_filter='Blackbox*:BlackBox*:UnprivilegedRun*:Terminal*:*/Blackbox*:*/Terminal*'

echo "== quenlo_${version}_arm64.deb"
rm -f build/arm64/*.deb
cmake --workflow --preset arm64-release
deb="build/arm64/quenlo_${version}_arm64.deb"
[ -f "$deb" ] || fail "$deb was not made; found: $(ls build/arm64/*.deb 2>/dev/null)"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb"
echo "lintian: no tags"
rm -rf build/arm64/unpacked
dpkg-deb --extract "$deb" build/arm64/unpacked
file build/arm64/unpacked/usr/bin/quenlo
# In full but for control flow integrity, which hardening-check 2.23 knows only on x86 (IBT,
# SHSTK). Its stack clash check needs an objdump that reads arm64 code, and says "unknown".
hardening-check --nocfprotection build/arm64/unpacked/usr/bin/quenlo 2>&1 |
    grep -v "^objdump: can't disassemble"
hardening-check --nocfprotection --quiet build/arm64/unpacked/usr/bin/quenlo 2>/dev/null ||
    fail "hardening-check failed on the packaged arm64 program"

echo "== the sample converted by the arm64 quenlo under qemu and by the build machine's"
sample=build/arm64-sample
rm -rf "$sample"
mkdir -p "$sample/native" "$sample/arm64"
cp -r examples "$sample/"
# The configuration names its list as ..\examples\dir.lst: each run works in a sibling of it.
(cd "$sample/native" && ../../default/quenlo ../examples/QUENLO.CFG >../native.dump)
# shellcheck disable=SC2086 # the emulator's words
(cd "$sample/arm64" && $emulated ../../arm64/unpacked/usr/bin/quenlo ../examples/QUENLO.CFG \
    >../arm64.dump)
diff -r "$sample/native" "$sample/arm64"
cmp "$sample/native.dump" "$sample/arm64.dump"
echo "the same bytes: $(ls "$sample/arm64" | wc -l) data files and the 25-line dump"
