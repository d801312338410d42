#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the Wine server of $WINEPREFIX (creating the prefix if needed) and its services,
# with standard input and output on /dev/null, so that the Wine processes started after it
# find them running and no Wine service holds a caller's output pipe open.
# The server stays 10 s after its last program ends, then stops with its services.
set -u
# Fails quietly when a server of this prefix runs already; it is used as it is.
wineserver -p10 </dev/null >/dev/null 2>&1
if ! wineboot </dev/null >/dev/null 2>&1; then
    echo "wineboot failed for WINEPREFIX=${WINEPREFIX:-~/.wine}" >&2
    exit 1
fi
echo "Wine server and services running for WINEPREFIX=${WINEPREFIX:-~/.wine}"
