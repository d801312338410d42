#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's install and package recipes, end to end, and a packager's build with Debian's
# full flags:
#   1. the README's install recipe, word for word but for `sudo` and a staging directory
#      (DESTDIR) in place of /usr/local: hardening-check on the installed program;
#   2. the README's package recipe, word for word but for `sudo`: hardening-check on the
#      packaged program, lintian -I --pedantic on the .deb (any tag fails), then the package
#      installed with dpkg, the installed program run, and the package removed again;
#   3. a packager's build with dpkg-buildflags' full flags (hardening=+all; CPPFLAGS apart, as
#      dpkg-buildflags gives them), -Werror, the project's own hardening off (so that Debian's
#      flags alone must harden it) and GoogleTest built from its sources: its tests run,
#      hardening-check on its program, and none of the project's flags on GoogleTest's sources.
# Every command of the recipes run here must be a line of README.md. Needs root (dpkg), cmake,
# g++, dpkg-dev, devscripts (hardening-check), file and lintian; CI (.ci/run) installs them.
#
#     .ci/package.sh          # JOBS=N for N build and test jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."

expected_version="2.0R"
jobs="${JOBS:-$(nproc)}"
# The recipes' own `cmake --build` takes no -j; a plain configure may choose make.
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

# Runs a recipe's line as README.md has it (with `sudo ` in front or not).
recipe() {
    local line="$*"
    grep -qxF -e "$line" -e "sudo $line" README.md || fail "not a line of README.md: $line"
    echo "+ $line"
    eval "$line"
}

# hardening-check in full, but for control flow integrity: Debian 12's start files and
# libraries carry no IBT/SHSTK marks, so no program linked with them has the note.
hardened() {
    hardening-check --nocfprotection "$1"
}

echo "== the README's install recipe"
rm -rf build/release
stage="$PWD/build/release-staging"
rm -rf "$stage"
recipe cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
recipe cmake --build build/release
grep -qxF "sudo cmake --install build/release" README.md ||
    fail "not a line of README.md: sudo cmake --install build/release"
echo "+ DESTDIR=$stage cmake --install build/release"
DESTDIR="$stage" cmake --install build/release
hardened "$stage/usr/local/bin/quenlo"
test -f "$stage/usr/local/share/man/man1/quenlo.1.gz"
test -f "$stage/usr/local/share/doc/quenlo/copyright"

echo "== the README's package recipe"
rm -rf build/deb
recipe cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
recipe cmake --build build/deb
recipe "(cd build/deb && cpack -G DEB)"
arch="$(dpkg --print-architecture)"
deb="build/deb/quenlo_${expected_version}_${arch}.deb"
[ -f "$deb" ] || fail "$deb was not made; found: $(ls build/deb/*.deb 2>/dev/null)"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
unpacked=build/deb/unpacked
rm -rf "$unpacked"
dpkg-deb --extract "$deb" "$unpacked"
hardened "$unpacked/usr/bin/quenlo"

echo "== lintian -I --pedantic"
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb"
echo "lintian: no tags"

echo "== installed package"
if dpkg-query -W -f='${Status}' quenlo 2>/dev/null | grep -q "install ok installed"; then
    fail "a quenlo package is installed already; remove it first"
fi
export DEBIAN_FRONTEND=noninteractive
grep -qxF "sudo dpkg -i $deb" README.md || fail "not a line of README.md: sudo dpkg -i $deb"
echo "+ dpkg -i $deb"
dpkg -i "$deb"
trap 'dpkg -r quenlo >/dev/null' EXIT
# The version line first (the copyright and the licence follow), status 0, nothing on
# standard error.
output="$(/usr/bin/quenlo --version 2>&1; echo "status $?")"
if [ "${output%%$'\n'*}" != "quenlo $expected_version" ] || [ "${output##*$'\n'}" != "status 0" ] ||
    [ -n "$(/usr/bin/quenlo --version 2>&1 >/dev/null)" ]; then
    printf '%s\n' "$output" >&2
    fail "/usr/bin/quenlo --version gave the above"
fi
echo "/usr/bin/quenlo --version: quenlo $expected_version"
man -w quenlo
test -f /usr/share/doc/quenlo/copyright
test -f /usr/share/doc/quenlo/changelog.gz
dpkg -r quenlo
trap - EXIT
[ ! -e /usr/bin/quenlo ] || fail "/usr/bin/quenlo is still there after dpkg -r"
echo "package: $deb built, checked, installed, run and removed"

echo "== packager's build: Debian's full flags, -Werror, GoogleTest from its sources"
build=build/packager
rm -rf "$build"
(
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-buildflags --export=sh)"
    echo "CPPFLAGS=$CPPFLAGS"
    echo "CXXFLAGS=$CXXFLAGS"
    echo "LDFLAGS=$LDFLAGS"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENLO_WERROR=ON \
        -DQUENLO_HARDENING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
)
cmake --build "$build" -j "$jobs"
python3 tools/check_build_flags.py "$build"
hardened "$build/quenlo"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
