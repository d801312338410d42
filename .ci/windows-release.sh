#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release a Windows user downloads, of one kind (win64, the default, or win32), end to
# end: builds the kind's release preset (windows-release, windows32-release) and its zip
# (cpack), checks what the zip holds, that quenlo.exe is of its kind, stripped and carries its
# version resource and manifest (read back with the mingw-w64 tools), that the texts have CR LF line
# ends, and runs the unpacked quenlo.exe on examples/ under Wine: its data files and dump must
# be the Linux build's bytes. Called by .ci/windows.sh, which has set up Wine (for KIND) and
# made the Linux build's output of the sample in SAMPLE/linux and SAMPLE/linux.dump.
#
#     .ci/windows-release.sh SAMPLE [win64|win32]   # JOBS=N for N build jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
sample=$1
kind=${2:-win64}
version=2.0R
name=quenlo-$version-$kind
jobs=${JOBS:-$(nproc)}
fail() {
    echo "windows-release.sh: $*" >&2
    exit 1
}
# The kind's preset, tools and the processor its manifest names.
case "$kind" in
    win64) preset=windows-release triplet=x86_64-w64-mingw32 processor=amd64 format=pei-x86-64 ;;
    win32) preset=windows32-release triplet=i686-w64-mingw32 processor=x86 format=pei-i386 ;;
    *) fail "no such kind: $kind (win64 or win32)" ;;
esac
build=build/$preset

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
rm -f "$build/$name.zip"
(cd "$build" && cpack -G ZIP)
zip=$build/$name.zip
[ -f "$zip" ] || fail "$zip was not made; found: $(ls "$build"/*.zip 2>/dev/null)"

unpacked=build/$preset-zip
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
listing=$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')
expected="./$name/CHANGELOG.txt ./$name/LICENSE.txt ./$name/README.txt ./$name/WINDOWS.txt ./$name/quenlo.exe "
[ "$listing" = "$expected" ] || fail "the zip holds $listing, not $expected"
exe=$unpacked/$name/quenlo.exe
echo "$zip: $(stat -c %s "$zip") bytes; quenlo.exe $(stat -c %s "$exe") bytes"

# Of its kind: a 64-bit or a 32-bit program.
"$triplet-objdump" -f "$exe" | grep -q "file format $format" ||
    fail "quenlo.exe is not $format: $("$triplet-objdump" -f "$exe" | grep 'file format')"
# Stripped: no debug sections, no symbol table.
if "$triplet-objdump" -h "$exe" | grep -q '\.debug'; then fail "quenlo.exe has debug sections"; fi
"$triplet-objdump" -t "$exe" | grep -q '^no symbols' || fail "quenlo.exe has symbols"
if grep -qaF "$PWD" "$exe"; then fail "quenlo.exe holds the folder it was built in, $PWD"; fi
# The resources: a version (type 16) and a manifest (type 24, number 1).
resources=$("$triplet-objdump" -p "$exe" | sed -n '/The .rsrc Resource Directory/,$p')
grep -q 'Entry: ID: 0x000010' <<<"$resources" || fail "quenlo.exe has no version resource"
grep -q 'Entry: ID: 0x000018' <<<"$resources" || fail "quenlo.exe has no manifest"
texts=$("$triplet-strings" -el "$exe")
# The copyright as --version gives it.
copyright=$(wine "$exe" --version </dev/null | sed -n 2p | tr -d '\r')
for text in "Quenlo" "$version" "PCBoard DIR.LST to TOVARIN dat file converter" "$copyright"; do
    grep -qxF "$text" <<<"$texts" || fail "the version resource lacks \"$text\""
done
manifest=$("$triplet-strings" "$exe")
for text in '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
    "processorArchitecture=\"$processor\""; do
    grep -qF "$text" <<<"$manifest" || fail "the manifest lacks $text"
done
echo "quenlo.exe: $format, stripped; version resource $version; manifest for $processor, long-path aware, Windows 7 to 11"

# Every line of the texts ends with CR LF.
for text in README LICENSE CHANGELOG WINDOWS; do
    file=$unpacked/$name/$text.txt
    lines=$(wc -l <"$file")
    crlf=$(grep -c $'\r$' "$file" || true)
    [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$text.txt: $crlf of $lines lines end with CR LF"
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text.txt does not end with CR LF"
done
echo "the texts: CR LF line ends"

# The unpacked program on the sample, as a user would run it: the Linux build's bytes.
rm -rf "$sample/release"
mkdir -p "$sample/release"
program=$PWD/$exe
(cd "$sample/release" && wine "$program" ../examples/QUENLO.CFG >../release.dump)
diff -r "$sample/linux" "$sample/release"
cmp "$sample/linux.dump" "$sample/release.dump"
echo "the unpacked quenlo.exe: the same bytes, $(ls "$sample/release" | wc -l) data files and the dump"
