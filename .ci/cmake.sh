#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the project's CMake files promise, each checked on a configured build:
#   - the project's flags on its own targets only (tools/check_build_flags.py), in the default
#     and the sanitizer builds (.ci/run builds them first; alone, this configures them);
#   - the compilation database written unless the user says otherwise (on by default, off
#     with -DCMAKE_EXPORT_COMPILE_COMMANDS=OFF or with it in the environment);
#   - CPPFLAGS on the compiler's command lines, as CXXFLAGS are;
#   - CMAKE_BUILD_TYPE=None (debhelper's) adds no flags of a build type to a packager's own;
#   - no ctest that reports a pass when there are no tests: without GoogleTest (none
#     installed, no sources) ctest fails and says why; with BUILD_TESTING=OFF it finds none;
#   - the source package (package_source) holds exactly the files git has, nothing of
#     build/ or other leftovers;
#   - packaging/set_maintainer.cmake, in a copy of those sources, names a new maintainer in
#     debian/control and debian/changelog, and the CPack package takes it from there.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "cmake.sh: $*" >&2
    exit 1
}

for preset in default asan; do
    [ -f "build/$preset/compile_commands.json" ] || cmake --preset "$preset" >/dev/null
    python3 tools/check_build_flags.py "build/$preset"
done

checks=build/cmake-checks
rm -rf "$checks"
mkdir -p "$checks"
configure() {
    local dir="$checks/$1"
    shift
    cmake -S "${source_dir:-.}" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >"$dir.log" 2>&1 ||
        { cat "$dir.log" >&2; fail "configuring $dir failed"; }
}

echo "== the compilation database, and CPPFLAGS"
CPPFLAGS=-DQUENLO_CPPFLAGS_PROBE=1 configure database -DBUILD_TESTING=OFF
[ -f "$checks/database/compile_commands.json" ] || fail "no compile_commands.json by default"
grep -q -- "-DQUENLO_CPPFLAGS_PROBE=1" "$checks/database/compile_commands.json" ||
    fail "CPPFLAGS did not reach the compiler's command lines"
configure database-off -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=OFF
[ ! -e "$checks/database-off/compile_commands.json" ] ||
    fail "-DCMAKE_EXPORT_COMPILE_COMMANDS=OFF still wrote compile_commands.json"
CMAKE_EXPORT_COMPILE_COMMANDS=OFF configure database-off-env -DBUILD_TESTING=OFF
[ ! -e "$checks/database-off-env/compile_commands.json" ] ||
    fail "CMAKE_EXPORT_COMPILE_COMMANDS=OFF in the environment still wrote compile_commands.json"
echo "compile_commands.json: written by default, not with it off (option or environment);" \
    "CPPFLAGS reach the compiler"

echo "== CMAKE_BUILD_TYPE=None: the packager's optimisation alone"
CXXFLAGS="-O1" configure build-type-none -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None
python3 - "$checks/build-type-none/compile_commands.json" <<'EOF'
import json
import shlex
import sys

for entry in json.load(open(sys.argv[1], encoding="utf-8")):
    words = entry.get("arguments") or shlex.split(entry["command"])
    added = [w for w in words if (w.startswith("-O") and w != "-O1") or w in ("-DNDEBUG", "-g")]
    if "-O1" not in words or added:
        sys.exit(f"cmake.sh: {entry['file']}: not CXXFLAGS' -O1 alone: {' '.join(words)}")
EOF
echo "CMAKE_BUILD_TYPE=None: CXXFLAGS' -O1 alone, no -O2, -O3, -g or -DNDEBUG added"

echo "== no test that passes when there are no tests"
configure no-googletest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DQUENLO_GOOGLETEST_SOURCE_DIR=/nonexistent
grep -q "GoogleTest (with GoogleMock) was not found" "$checks/no-googletest.log" ||
    fail "no warning at configure time without GoogleTest"
if (cd "$checks/no-googletest" && ctest >../no-googletest-ctest.log 2>&1); then
    cat "$checks/no-googletest-ctest.log" >&2
    fail "ctest passed without GoogleTest"
fi
grep -q "googletest_not_found_so_the_tests_are_off" "$checks/no-googletest-ctest.log" ||
    fail "ctest failed without GoogleTest, but not for that reason"
configure tests-off -DBUILD_TESTING=OFF
(cd "$checks/tests-off" && ctest >../tests-off-ctest.log 2>&1) || true
if grep -q "tests passed" "$checks/tests-off-ctest.log"; then
    cat "$checks/tests-off-ctest.log" >&2
    fail "ctest reported passed tests with BUILD_TESTING=OFF"
fi
echo "without GoogleTest ctest fails and names why; with BUILD_TESTING=OFF it runs nothing"

echo "== the source package holds the sources only"
[ -f build/default/CPackSourceConfig.cmake ] || cmake --preset default >/dev/null
cmake --build build/default --target package_source >"$checks/package_source.log" 2>&1 ||
    { cat "$checks/package_source.log" >&2; fail "package_source failed"; }
tarball=build/default/quenlo-2.0R.tar.gz
tar -tzf "$tarball" | grep -v '/$' | sed 's|^quenlo-2\.0R/||' | sort >"$checks/tarball.list"
if git rev-parse --git-dir >/dev/null 2>&1; then
    # Git's files, and any new one not yet added but not ignored either.
    git ls-files --cached --others --exclude-standard | sort >"$checks/git.list"
    if ! diff "$checks/git.list" "$checks/tarball.list" >"$checks/source.diff"; then
        cat "$checks/source.diff" >&2
        fail "$tarball does not hold exactly git's files (< git only, > tarball only)"
    fi
    echo "$tarball: the $(wc -l <"$checks/tarball.list") files git has, nothing else"
else
    echo "not a git checkout: $tarball holds $(wc -l <"$checks/tarball.list") files, not compared"
fi

echo "== a packager names themselves with packaging/set_maintainer.cmake"
copy="$checks/maintainer"
mkdir -p "$copy"
tar -xzf "$tarball" -C "$copy"
sources="$copy/quenlo-2.0R"
maintainer="Test Packager <packager@example.org>"
cmake "-DMAINTAINER=$maintainer" -P "$sources/packaging/set_maintainer.cmake"
grep -qxF "Maintainer: $maintainer" "$sources/debian/control" ||
    fail "debian/control does not name $maintainer"
[ "$(grep -c '^ -- ' "$sources/debian/changelog")" = \
    "$(grep -c "^ -- $maintainer  " "$sources/debian/changelog")" ] ||
    fail "debian/changelog is not signed by $maintainer throughout"
source_dir="$sources" configure maintainer-build -DBUILD_TESTING=OFF
grep -qF "set(CPACK_PACKAGE_CONTACT \"$maintainer\")" "$checks/maintainer-build/CPackConfig.cmake" ||
    fail "the CPack package does not take the maintainer of debian/control"
echo "debian/control, debian/changelog and the CPack package name $maintainer"
