#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every source, build and script file of the repository says its licence.

A file counts when git tracks it and it is C++ (.cpp, .h), Python (.py), shell (.sh, the
scripts in .ci/), CMake (CMakeLists.txt, .cmake) or the Debian rules: its first line, or
its second after a `#!` line, must be `SPDX-License-Identifier: MIT` in the file's own
comment.

    tools/check_spdx.py [--fix]     # exit status 1 when a file lacks it; --fix adds it
"""
import os
import subprocess
import sys

TAG = "SPDX-License-Identifier: MIT"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def comment(path):
    """The line comment of a file that must carry the tag; None for any other file."""
    name = os.path.basename(path)
    extension = os.path.splitext(name)[1]
    if extension in (".cpp", ".h"):
        return "//"
    if extension in (".py", ".sh", ".cmake") or name == "CMakeLists.txt":
        return "#"
    if path.startswith(".ci/") or path == "debian/rules":
        return "#"
    return None


def tag_line(lines):
    """Where the tag stands: the first line, or the second after a `#!` line."""
    return 1 if lines and lines[0].startswith("#!") else 0


def tagged(lines, mark):
    at = tag_line(lines)
    return len(lines) > at and lines[at] == "%s %s" % (mark, TAG)


def main():
    fix = "--fix" in sys.argv[1:]
    files = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True,
                           check=True).stdout.split("\n")
    missing = []
    for path in filter(None, files):
        mark = comment(path)
        if mark is None:
            continue
        full = os.path.join(ROOT, path)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        lines = text.split("\n")
        if tagged(lines, mark):
            continue
        missing.append(path)
        if fix:
            lines.insert(tag_line(lines), "%s %s" % (mark, TAG))
            with open(full, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
    for path in missing:
        print("%s: %s" % (path, "tagged" if fix else "no " + TAG), file=sys.stderr)
    if missing and not fix:
        print("spdx: %d file(s) without the licence identifier" % len(missing), file=sys.stderr)
        return 1
    print("spdx: every source file says its licence")
    return 0


if __name__ == "__main__":
    sys.exit(main())
