#!/bin/sh
# SPDX-License-Identifier: MIT
# ctest's emulator for the Windows test build: runs the program under Wine.
# Now and then a program started under Wine ends at once, with a failing status and nothing
# written (seen once in some thousands of starts, with many Wine processes starting together;
# nothing of the program had run). A test program always writes its header to standard
# output before a test runs, so a run that failed with nothing there never reached a test:
# it is started once more, and the first status is said on standard error. A run that wrote
# anything is never repeated, so a failing test still fails.
set -u
out=$(mktemp "${TMPDIR:-/tmp}/quenlo-wine-run.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
wine "$@" >"$out"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
    echo "wine-run.sh: Wine ended with status $status before the program wrote anything; started once more" >&2
    wine "$@" >"$out"
    status=$?
fi
cat "$out"
exit "$status"
