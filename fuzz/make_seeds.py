#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ (run from anywhere).

The seeds are small hand-made inputs that reach the main paths of each target; the fuzzer
grows its own corpus from them.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(directory, disk, description, last=b" "):
    def field(data, width):
        return (data + b" " * width)[:width]
    return field(directory, 30) + field(disk, 30) + field(description, 35) + last


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


CONFIG_TAIL = crlf(b"The Quiet Harbour BBS", b"File areas", b"unused", b"#000080", b"#FFFFCC",
                   b"index.htm")


def walk(options, config, listing):
    return bytes([options, len(config)]) + config + listing


SEEDS = {
    "config_lines": {
        "plain": crlf(b"C:\\PCB\\DIR.LST", b"two", b"three", b"four", b"five", b"six", b"seven"),
        "bare_cr_lf_mix": b"one\rtwo\nthree\n\rfour\r\n\x00five\x1asix",
        "short": b"only one line",
        "end_mark_first": b"\x1a\r\n",
        "empty_lines": b"\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
        # one byte past the longest text a line can grow to
        "long_line": b"x" * 32768 + b"\r\n",
    },
    "walk": {
        "two_records": walk(0, CONFIG_TAIL,
                            record(b"C:\\PCB\\DIR1", b"D:\\FILES", b"First area") +
                            record(b"  C:\\PCB\\DIR2", b"", b"Second area", b"\x1a")),
        "live_colour": walk(3, CONFIG_TAIL,
                            record(b"C:\\PCB\\DIR1", b"D:\\X", b"\x1b[31mred\x07\x0c") * 3),
        "small_terminal": walk(4 | 1 | (10 << 3), CONFIG_TAIL, record(b"DIR", b"DISK", b"D")),
        "blank_path": walk(0, CONFIG_TAIL, record(b"", b"D:\\FILES", b"No path")),
        "zero_ends": walk(0, CONFIG_TAIL, record(b"A", b"B", b"C") + b"\x00" * 96),
        "short_last": walk(1, CONFIG_TAIL, record(b"A", b"B", b"C") + b"PARTIAL"),
        "own_config": walk(0x80, crlf(b"1.dat", b"a", b"b", b"c", b"d", b"e", b"f"),
                           record(b"A", b"B", b"C")),
        "empty_list": walk(0, CONFIG_TAIL, b""),
        "long_list": walk(0x40, b"", record(b"C:\\PCB\\DIR1", b"D:\\FILES", b"Area") +
                          record(b"C:\\PCB\\DIR2", b"E:\\", b"Other", b"*")),
    },
    "console": {
        # locate 5,10; colour 14 on 1; write; writeLine; frame; integer; clear
        "basics": bytes([0, 5, 10, 1, 14, 1, 2, 5]) + b"Hello" +
                  bytes([3, 3]) + b"abc" + bytes([7, 25, 80, 1, 4]) + struct.pack(">i", -42) +
                  bytes([5, 7, 25, 80, 0]),
        "controls": bytes([2, 16]) + b"\x07\x09\x0a\x0b\x0c\x0d\x1c\x1d\x1e\x1f\x00\x1b\x7f\xff\x01A",
        "column_81": bytes([0, 24, 80, 2, 3]) + b"xy\x1d" + bytes([7, 24, 79, 1]),
        "bad_locate": bytes([0, 0, 0, 0, 26, 1, 1, 32, 16]),
        "scroll": (bytes([3, 10]) + b"0123456789") * 30,
    },
    "framed_box": {
        "panel": bytes([0, 0, 0]) + b"".join(struct.pack(">h", v) for v in
                                             (1, 79, 9, 1, 15, 1, 0, 1, 1, 0, 8)) +
                 struct.pack(">h", 0) + b"Quenlo 2.0R",
        "shadowed": bytes([0, 3, 3]) + b"".join(struct.pack(">h", v) for v in
                                                (14, 60, 16, 10, 14, 4, 1, 1, 1, 8, 0, 0)) +
                    b"Error",
        "too_wide": bytes([0, 1, 1]) + b"".join(struct.pack(">h", v) for v in
                                                (0, 200, 30, 70, 7, 0, 3, 0, 1, 8, 0, 0)) + b"T",
        "reporter_53": bytes([1, 0, 0]) + struct.pack(">h", 53),
        "reporter_62": bytes([1, 0, 0]) + struct.pack(">h", 62),
    },
    "name_intake": {
        "drive": b"C:\\PCB\\DIR.LST",
        "relative": b"sub/q.cfg",
        "dots": b"a/../b/./c",
        "above_root": b"\\..\\x",
        "forbidden": b"a+b",
        "upper": b"DIR.LST",
        "blanks": b"   q.cfg  ",
        "bad_drive": b"1:x",
    },
}


def main():
    for target, seeds in SEEDS.items():
        directory = os.path.join(HERE, "corpus", target)
        os.makedirs(directory, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
