#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a benchmark input: a DIR.LST of N records and the configuration that names it.

    generate.py DIRECTORY RECORDS

makes DIRECTORY/DIR.LST and DIRECTORY/BENCH.CFG. Line 1 of the configuration is the list's
path relative to a run directory two levels below DIRECTORY's parent (RUNS/<run>/), spelt
exactly as on disk, so that neither program needs a case-insensitive look-up to find it.
The records vary in length and in leading blanks like hand-edited lists; every data file
stays below 512 bytes, the size of the converter's output block.
"""
import os
import sys

RECORD_FIELDS = (30, 30, 35)
AREAS = ("UPLOADS", "DOS\\UTIL", "DOS\\ARCHIVE", "COMMS", "GAMES\\DOORS", "TEXT\\MAGAZINE")
TOPICS = ("New uploads", "Utilities", "Archivers", "Terminal programs", "Door games", "Texts")


def field(text, width):
    data = text.encode("ascii")[:width]
    return data + b" " * (width - len(data))


def record(number):
    area = AREAS[number % len(AREAS)]
    listing = "C:\\PCB\\DIR\\DIR%d" % number
    if number % 5 == 0:
        listing = "  " + listing  # leading blanks, trimmed by the converter
    disk = "D:\\FILES\\%s\\%d" % (area, number)
    description = "%s, area %d" % (TOPICS[number % len(TOPICS)], number)
    last = b"\x1a" if number % 3 else b"*"  # byte 96 is never read
    return field(listing, 30) + field(disk, 30) + field(description, 35) + last


def configuration(list_path):
    lines = [
        list_path,
        "The Quiet Harbour BBS",
        "File areas of the Quiet Harbour",
        "(line four is not used)",
        "#000080",
        "#FFFFCC",
        "index.htm",
    ]
    return b"".join(line.encode("ascii") + b"\r\n" for line in lines)


def generate(directory, records):
    """Writes DIR.LST and BENCH.CFG into `directory` (created when missing)."""
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "DIR.LST"), "wb") as out:
        batch = []
        for number in range(1, records + 1):
            batch.append(record(number))
            if len(batch) == 10000:
                out.write(b"".join(batch))
                batch = []
        out.write(b"".join(batch))
    list_path = "../../%s/DIR.LST" % os.path.basename(os.path.normpath(directory))
    with open(os.path.join(directory, "BENCH.CFG"), "wb") as out:
        out.write(configuration(list_path))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: generate.py DIRECTORY RECORDS")
    generate(sys.argv[1], int(sys.argv[2]))


if __name__ == "__main__":
    main()
