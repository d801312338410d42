#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the project's compiler flags are on the project's own targets only.

Reads BUILD_DIR/compile_commands.json and BUILD_DIR/CMakeCache.txt. Every source of the
project must be compiled with the project's warnings, with -Werror exactly when QUENLO_WERROR
is on and with the sanitizers exactly when QUENLO_SANITIZE is on, and with 64-bit file offsets
and times (a POSIX build) or the oldest Windows' version (a Windows build). No other source
(GoogleTest built from its sources) may get any flag that only the project's interface targets give: a flag set for a
whole directory would reach it; but in a POSIX build it gets the same file offsets and times,
as its headers are compiled into the tests with them.

    tools/check_build_flags.py BUILD_DIR

Exit status 0 when all holds, 1 with a line per offence when not.
"""

import json
import os
import shlex
import sys

WARNINGS = ["-Wall", "-Wextra", "-Wpedantic"]
WERROR = "-Werror"
SANITIZERS = "-fsanitize=address,undefined"
# Given only by the project's interface targets, never by a packager's flags or GoogleTest's own.
PROJECT_ONLY = ["-Wpedantic", "-Werror", "-Wno-restrict"]
# The types of a POSIX build, for every source; the headers' version of a Windows build.
WIDE_TYPES = ["-D_FILE_OFFSET_BITS=64", "-D_TIME_BITS=64"]
WINDOWS_VERSION = ["-D_WIN32_WINNT=0x0600", "-DWINVER=0x0600"]


def cache_values(build_dir):
    values = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            line = line.rstrip("\n")
            if not line or line.startswith(("#", "//")) or "=" not in line or ":" not in line:
                continue
            name_type, value = line.split("=", 1)
            values[name_type.split(":", 1)[0]] = value
    return values


def is_on(value):
    return value.upper() in ("ON", "1", "TRUE", "YES", "Y")


def arguments(entry):
    if "arguments" in entry:
        return entry["arguments"]
    return shlex.split(entry["command"])


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    cache = cache_values(build_dir)
    source_dir = os.path.realpath(cache["CMAKE_HOME_DIRECTORY"]) + os.sep
    werror = is_on(cache.get("QUENLO_WERROR", "OFF"))
    sanitize = is_on(cache.get("QUENLO_SANITIZE", "OFF"))
    # A Windows build compiles the resource script: only it has the resource compiler's flags.
    windows = "CMAKE_RC_FLAGS" in cache
    platform = WINDOWS_VERSION if windows else WIDE_TYPES
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as database:
        entries = json.load(database)

    offences = []
    own = foreign = 0
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        words = arguments(entry)
        if path.startswith(source_dir) and not path.startswith(build_dir + os.sep):
            own += 1
            name = path[len(source_dir):]
            for flag in WARNINGS:
                if flag not in words:
                    offences.append(f"{name}: without {flag}")
            if (WERROR in words) != werror:
                offences.append(f"{name}: -Werror {'missing' if werror else 'given'} "
                                f"with QUENLO_WERROR {'on' if werror else 'off'}")
            for flag in platform:
                if flag not in words:
                    offences.append(f"{name}: without {flag}")
            wants_sanitizers = sanitize
            if (SANITIZERS in words) != wants_sanitizers:
                offences.append(f"{name}: sanitizers {'missing' if wants_sanitizers else 'given'}")
        else:
            foreign += 1
            given = [w for w in words if w in PROJECT_ONLY or w.startswith("-fsanitize")]
            if given:
                offences.append(f"{path}: not the project's, yet given {' '.join(given)}")
            for flag in [] if windows else WIDE_TYPES:
                if flag not in words:
                    offences.append(f"{path}: without {flag}, which the tests compile its headers with")

    if own == 0:
        offences.append(f"no source of {source_dir} in {build_dir}/compile_commands.json")
    for offence in offences:
        print(f"check_build_flags: {offence}", file=sys.stderr)
    if offences:
        return 1
    print(f"build flags of {os.path.relpath(build_dir)}: {own} sources of the project with the "
          f"project's flags (-Werror {'on' if werror else 'off'}, sanitizers "
          f"{'on' if sanitize else 'off'}, {' '.join(platform)}), {foreign} other sources "
          f"(GoogleTest's) with none of them{'' if windows else ' but the types'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
