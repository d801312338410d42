#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the sample DIR.LST and QUENLO.CFG of this folder (run it from anywhere)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# (listing file, disk path, description): padded to 30, 30 and 35 bytes.
RECORDS = [
    (r"C:\PCB\DIR\DIR1", r"D:\FILES\UPLOADS", "New uploads awaiting review"),
    (r"C:\PCB\DIR\DIR2", r"D:\FILES\DOS\UTIL", "DOS utilities"),
    (r"C:\PCB\DIR\DIR3", r"D:\FILES\DOS\ARCHIVE", "Archivers and compressors"),
    (r"C:\PCB\DIR\DIR4", r"D:\FILES\COMMS", "Terminal programs & protocols"),
    (r"C:\PCB\DIR\DIR5", r"D:\FILES\GAMES\DOORS", "Door games for PCBoard"),
    (r"C:\PCB\DIR\DIR6", r"D:\FILES\GAMES\ARCADE", "Arcade and action games"),
    (r"C:\PCB\DIR\DIR7", r"E:\TEXT\MAGAZINE", "Electronic magazines"),
    (r"C:\PCB\DIR\DIR8", r"E:\GFX\GIF", "GIF pictures \x96 nature & space"),
    (r"C:\PCB\DIR\DIR9", r"E:\MUSIC\MOD", "MOD music for the Gravis \x9b"),
    (r"C:\PCB\DIR\DIR10", r"F:\PROG\PASCAL", "Turbo Pascal sources"),
    (r"C:\PCB\DIR\DIR11", r"F:\PROG\C", "C and C++ sources"),
    (r"C:\PCB\DIR\DIR12", "", "Sysop's private area"),
]


def field(text, width):
    data = text.encode("latin-1")
    assert len(data) <= width
    return data + b" " * (width - len(data))


def main():
    records = b""
    for number, (listing, disk, description) in enumerate(RECORDS, start=1):
        # Some fields carry blanks in front, as edited by hand in old list editors.
        listing_field = field(listing, 30)
        if number % 4 == 0:
            listing_field = (b"  " + listing_field)[:30]
        records += listing_field
        records += field(disk, 30)
        records += field(description, 35)
        records += b"\x1a" if number % 3 else b"*"  # the unread 96th byte
    with open(os.path.join(HERE, "DIR.LST"), "wb") as out:
        out.write(records)
    config = [
        r"..\examples\dir.lst",
        "The Quiet Harbour BBS",
        "File areas of the Quiet Harbour",
        "(line four is not used)",
        "#000080",
        "#FFFFCC",
        "index.htm",
    ]
    with open(os.path.join(HERE, "QUENLO.CFG"), "wb") as out:
        out.write(b"".join(line.encode("ascii") + b"\r\n" for line in config))


if __name__ == "__main__":
    main()
