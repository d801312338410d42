#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the repository's .clang-tidy over the program, the benchmark and the
# fuzz targets. Any warning is an error: the exit status is non-zero when one is found.
#
#     tools/tidy.sh [FILE...]     # default: every .cpp under src/, bench/ and fuzz/ but the
#                                 # Windows host's
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/tidy"

# A clang compilation database (GCC-only warning options would confuse clang-tidy), with the
# benchmark in it; the fuzz sources get the same flags as the program's own.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DBUILD_TESTING=OFF -DQUENLO_BENCH=ON -DQUENLO_WERROR=ON >/dev/null

if [ "$#" -gt 0 ]; then
    files=("$@")
else
    # The Windows host (src/host/windows/) is built only by the cross build, whose
    # headers this clang does not have.
    mapfile -t files < <(cd "$root" && find src bench fuzz -name '*.cpp' -not -path 'src/host/windows/*' | sort)
fi

cd "$root"
# One clang-tidy per file, as many at once as there are processors (or JOBS). The fuzz
# sources are not in the database: clang-tidy takes a neighbour's flags, and their include
# directories here.
status=0
printf '%s\n' "${files[@]}" |
    xargs -P "${JOBS:-$(nproc)}" -I{} clang-tidy -p "$build" --quiet \
        --extra-arg=-I"$root/src" --extra-arg=-I"$root/fuzz" {} 2>/dev/null || status=1
if [ "$status" -eq 0 ]; then
    echo "clang-tidy: clean (${#files[@]} files)"
else
    echo "clang-tidy: warnings above" >&2
fi
exit "$status"
