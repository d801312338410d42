#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's install and package recipes, end to end, a plain build without a build type, and
# a packager's build with Debian's full flags:
#   1. the README's install recipe under umask 027, word for word but for `sudo` and a staging
#      directory (DESTDIR) in place of /usr/local: hardening-check on the installed program, its
#      directories 0755, no build folder in the program; then the same build installed stripped
#      into an absolute bin directory;
#   2. the README's package recipe, word for word but for `sudo`, under umask 027 in two folders
#      of different names, each holding the same sources (the source tarball) and built with the
#      same SOURCE_DATE_EPOCH (debian/changelog's, as dpkg-buildpackage takes it): the two
#      packages must be the same bytes; hardening-check on the packaged program, no build folder
#      in it, lintian -I --pedantic on the .deb (any tag fails), then the package installed with
#      dpkg, the installed program run, and the package removed again;
#   3. a plain configure with no build type: it says it builds Release, and its program passes
#      hardening-check;
#   4. a packager's build with dpkg-buildflags' full flags (hardening=+all; CPPFLAGS apart, as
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

# No string of the program PROGRAM holds any of the FOLDERS (the folders it was built from).
holds_no_folder() {
    local program=$1 folder
    shift
    for folder in "$@"; do
        if grep -qaF -- "$folder" "$program"; then
            strings -a "$program" | grep -F -- "$folder" | head -n 5 >&2
            fail "$program holds its build folder $folder (above)"
        fi
    done
    echo "$program: no string holds ${*}"
}

# Every directory below STAGE is open to all (0755).
open_directories() {
    local wrong
    wrong=$(find "$1" -mindepth 1 -type d ! -perm 0755 -printf '%m %p\n')
    [ -z "$wrong" ] || fail "directories not 0755 below $1: $wrong"
    echo "$1: every directory 0755"
}

echo "== the README's install recipe, under umask 027"
rm -rf build/release
stage="$PWD/build/release-staging"
rm -rf "$stage"
grep -qxF "sudo cmake --install build/release" README.md ||
    fail "not a line of README.md: sudo cmake --install build/release"
(
    umask 027
    recipe cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    recipe cmake --build build/release
    echo "+ DESTDIR=$stage cmake --install build/release"
    DESTDIR="$stage" cmake --install build/release
)
hardened "$stage/usr/local/bin/quenlo"
test -f "$stage/usr/local/share/man/man1/quenlo.1.gz"
test -f "$stage/usr/local/share/doc/quenlo/copyright"
open_directories "$stage"
holds_no_folder "$stage/usr/local/bin/quenlo" "$PWD"

echo "== the same build installed stripped into an absolute bin directory"
stripped="$PWD/build/release-staging-bindir"
rm -rf "$stripped"
cmake -S . -B build/release -DCMAKE_INSTALL_BINDIR=/opt/quenlo/bin >/dev/null
DESTDIR="$stripped" cmake --install build/release --strip >/dev/null
program="$stripped/opt/quenlo/bin/quenlo"
sections=$(LC_ALL=C readelf -S --wide "$program")
for section in .symtab .comment; do
    if grep -qF " $section " <<<"$sections"; then fail "$program keeps its $section section"; fi
done
echo "$program: installed, without .symtab and .comment"

echo "== the README's package recipe, under umask 027, in two folders of different names"
[ -f build/default/CPackSourceConfig.cmake ] || cmake --preset default >/dev/null
cmake --build build/default --target package_source >/dev/null
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
export SOURCE_DATE_EPOCH
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH (debian/changelog)"
arch="$(dpkg --print-architecture)"
deb_name="quenlo_${expected_version}_${arch}.deb"
folders=("$PWD/build/reproducible/one" "$PWD/build/reproducible/another-folder")
rm -rf build/reproducible
for folder in "${folders[@]}"; do
    mkdir -p "$folder"
    tar -xzf "build/default/quenlo-$expected_version.tar.gz" -C "$folder"
    echo "-- in $folder/quenlo-$expected_version"
    (
        cd "$folder/quenlo-$expected_version"
        umask 027
        recipe cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
        recipe cmake --build build/deb
        recipe "(cd build/deb && cpack -G DEB)"
        [ -f "build/deb/$deb_name" ] ||
            fail "build/deb/$deb_name was not made; found: $(ls build/deb/*.deb 2>/dev/null)"
    )
done
tree="${folders[0]}/quenlo-$expected_version"
deb="$tree/build/deb/$deb_name"
other="${folders[1]}/quenlo-$expected_version/build/deb/$deb_name"
if ! cmp "$deb" "$other"; then
    for package in "$deb" "$other"; do
        rm -rf "$package.unpacked"
        dpkg-deb --raw-extract "$package" "$package.unpacked"
    done
    diff -r "$deb.unpacked" "$other.unpacked" >&2 || true
    fail "the package differs between the two folders (above)"
fi
echo "the same bytes in both folders: $deb_name, $(stat -c %s "$deb") bytes"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
unpacked="$tree/build/deb/unpacked"
rm -rf "$unpacked"
dpkg-deb --extract "$deb" "$unpacked"
hardened "$unpacked/usr/bin/quenlo"
holds_no_folder "$unpacked/usr/bin/quenlo" "${folders[@]}"

echo "== lintian -I --pedantic"
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb"
echo "lintian: no tags"

echo "== installed package"
if dpkg-query -W -f='${Status}' quenlo 2>/dev/null | grep -q "install ok installed"; then
    fail "a quenlo package is installed already; remove it first"
fi
export DEBIAN_FRONTEND=noninteractive
grep -qxF "sudo dpkg -i build/deb/$deb_name" README.md ||
    fail "not a line of README.md: sudo dpkg -i build/deb/$deb_name"
echo "+ dpkg -i build/deb/$deb_name"
(cd "$tree" && dpkg -i "build/deb/$deb_name")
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
unset SOURCE_DATE_EPOCH

echo "== a plain build with no build type: Release, optimised and fortified"
build=build/no-build-type
rm -rf "$build"
cmake -S . -B "$build" -DBUILD_TESTING=OFF | tee "$build.log"
grep -qF "No build type given: building Release" "$build.log" || fail "the configure did not say so"
cmake --build "$build"
hardened "$build/quenlo"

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
