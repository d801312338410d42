#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian source package, built as a distribution builds it: the source tarball that
# package_source makes (.ci/cmake.sh checks that it holds git's files) unpacked, made into the
# source package (.dsc) with dpkg-source and built with `dpkg-buildpackage -us -uc -b`
# (debhelper runs the tests in dh_auto_test); the source package and the binary ones checked
# with `lintian -I --pedantic` (any tag fails), the program with hardening-check and for its
# build folder (no string may hold it), and the build's log free of compiler warnings. Needs cmake, debhelper, dpkg-dev, devscripts
# (hardening-check), lintian and the Build-Depends of debian/control; CI (.ci/run) installs
# them.
#
#     .ci/debian.sh          # JOBS=N for N build and test jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."

version="2.0R"
jobs="${JOBS:-$(nproc)}"
work=build/debian

fail() {
    echo "debian.sh: $*" >&2
    exit 1
}

[ -f build/default/CPackSourceConfig.cmake ] || cmake --preset default >/dev/null
cmake --build build/default --target package_source >/dev/null
rm -rf "$work"
mkdir -p "$work"
tar -xzf "build/default/quenlo-$version.tar.gz" -C "$work"

echo "== the source package, from the unpacked sources before anything is built in them"
(cd "$work" && dpkg-source --build "quenlo-$version")

echo "== dpkg-buildpackage -us -uc -b in $work/quenlo-$version"
log="$work/build.log"
start=$SECONDS
if ! (cd "$work/quenlo-$version" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    fail "dpkg-buildpackage failed (the whole log: $log)"
fi
echo "built in $((SECONDS - start)) s; its tests: $(grep -E 'tests passed|tests failed' "$log")"
if grep -n "warning:" "$log" >&2; then
    fail "the build's log (above, $log) has compiler warnings"
fi
ls "$work"

arch="$(dpkg --print-architecture)"
deb="$work/quenlo_${version}_${arch}.deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

echo "== lintian -I --pedantic"
lintian -I --pedantic --fail-on error,warning,info,pedantic "$work/quenlo_${version}.dsc" \
    "$work/quenlo_${version}_${arch}.changes"
echo "lintian: no tags"

echo "== hardening-check"
rm -rf "$work/unpacked"
dpkg-deb --extract "$deb" "$work/unpacked"
# In full but for control flow integrity: Debian 12's start files and libraries carry no
# IBT/SHSTK marks, so no program linked with them has the note.
hardening-check --nocfprotection "$work/unpacked/usr/bin/quenlo"
# No string of the packaged program holds the folder it was built in.
if grep -qaF "$PWD/$work" "$work/unpacked/usr/bin/quenlo"; then
    fail "the packaged program holds its build folder $PWD/$work"
fi
echo "$work/unpacked/usr/bin/quenlo: no string holds $PWD/$work"
