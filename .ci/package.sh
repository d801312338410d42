#!/usr/bin/env bash
# The Debian package, end to end: builds Quenlo as a packager would (Release, no preset, no
# -Werror, Debian's own compiler and linker flags), runs its tests, packs the .deb with
# CPack, checks it with lintian (any error fails), installs it with dpkg, runs the installed
# program, and removes the package again. Needs root (dpkg), cmake, g++, dpkg-dev, file and
# lintian; CI (.ci/run) installs them.
#
#     .ci/package.sh          # JOBS=N for N build and test jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."

expected_version="2.0R"
build=build/packager
jobs="${JOBS:-$(nproc)}"

# What Debian's packaging tools hand the build: the hardening flags among them. CMake reads
# CXXFLAGS and LDFLAGS at the first configure; it has no CPPFLAGS of its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

echo "== packager's build: CXXFLAGS=$CXXFLAGS LDFLAGS=$LDFLAGS"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

echo "== package"
(cd "$build" && cpack -G DEB)
arch="$(dpkg --print-architecture)"
deb="$build/quenlo_${expected_version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    echo "package.sh: $deb was not made; found: $(ls "$build"/*.deb 2>/dev/null)" >&2
    exit 1
fi
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== installed package"
if dpkg-query -W -f='${Status}' quenlo 2>/dev/null | grep -q "install ok installed"; then
    echo "package.sh: a quenlo package is installed already; remove it first" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
dpkg -i "$deb"
trap 'dpkg -r quenlo >/dev/null' EXIT
# The version line first (the copyright and the licence follow), status 0, nothing on
# standard error.
output="$(/usr/bin/quenlo --version 2>&1; echo "status $?")"
if [ "${output%%$'\n'*}" != "quenlo $expected_version" ] || [ "${output##*$'\n'}" != "status 0" ] ||
    [ -n "$(/usr/bin/quenlo --version 2>&1 >/dev/null)" ]; then
    echo "package.sh: /usr/bin/quenlo --version gave:" >&2
    printf '%s\n' "$output" >&2
    exit 1
fi
echo "/usr/bin/quenlo --version: quenlo $expected_version"
man -w quenlo
test -f /usr/share/doc/quenlo/copyright
test -f /usr/share/doc/quenlo/changelog.gz

dpkg -r quenlo
trap - EXIT
if [ -e /usr/bin/quenlo ]; then
    echo "package.sh: /usr/bin/quenlo is still there after dpkg -r" >&2
    exit 1
fi
echo "package: $deb built, checked, installed, run and removed"
