#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the final screen of the sample conversion as an SVG picture, from the screen's cells.

    tools/screen_picture.py [--program build/default/quenlo] [--output docs/screen.svg]

Runs the built program on examples/QUENLO.CFG in an 80 x 25 pseudo-terminal, in a fresh
directory beside a link to examples/ (the sample's line 1 is ..\\examples\\dir.lst), replays
what it writes into a grid of 80 x 25 cells (glyph, foreground, background) and writes the grid
as SVG: one rectangle per run of a background colour, one text per run of a foreground colour,
in the PC's own 16 colours. The picture depends only on the cells, so every run writes the same
bytes; CI runs the script again and compares.
"""
import argparse
import fcntl
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS, COLUMNS = 25, 80
CELL_WIDTH, CELL_HEIGHT, FONT_SIZE = 9, 18, 15

# The PC's 16 colours under the ANSI numbers the renderer gives them (PC brown is ANSI yellow).
PALETTE = {
    30: "#000000", 31: "#aa0000", 32: "#00aa00", 33: "#aa5500",
    34: "#0000aa", 35: "#aa00aa", 36: "#00aaaa", 37: "#aaaaaa",
    90: "#555555", 91: "#ff5555", 92: "#55ff55", 93: "#ffff55",
    94: "#5555ff", 95: "#ff55ff", 96: "#55ffff", 97: "#ffffff",
}
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 37, 30

SEQUENCE = re.compile(rb"\x1b\[([0-9;?]*)([A-Za-z])|\x1b([78])|([\x00-\x1f])")


class Screen:
    """The 80 x 25 terminal as the renderer drives it: cursor moves, clearing, colours,
    saving and restoring the cursor, UTF-8 text; auto-wrap is off while it draws."""

    def __init__(self):
        self.cells = [[(" ", DEFAULT_FOREGROUND, DEFAULT_BACKGROUND)] * COLUMNS
                      for _ in range(ROWS)]
        self.row = self.column = 0
        self.saved = (0, 0)
        self.foreground, self.background = DEFAULT_FOREGROUND, DEFAULT_BACKGROUND

    def feed(self, data):
        at = 0
        for match in SEQUENCE.finditer(data):
            self.text(data[at:match.start()])
            at = match.end()
            if match.group(2):
                self.control(match.group(1).decode(), match.group(2).decode())
            elif match.group(3) == b"7":
                self.saved = (self.row, self.column)
            elif match.group(3) == b"8":
                self.row, self.column = self.saved
            elif match.group(4) == b"\r":
                self.column = 0
            elif match.group(4) == b"\n":
                self.row = min(self.row + 1, ROWS - 1)
        self.text(data[at:])

    def text(self, data):
        for glyph in data.decode("utf-8"):
            self.cells[self.row][self.column] = (glyph, self.foreground, self.background)
            self.column = min(self.column + 1, COLUMNS - 1)

    def control(self, parameters, final):
        numbers = [int(p) for p in parameters.split(";") if p.isdigit()]
        if final == "H":
            row, column = (numbers + [1, 1])[:2]
            self.row, self.column = row - 1, column - 1
        elif final == "J" and numbers == [2]:
            self.cells = [[(" ", self.foreground, self.background)] * COLUMNS
                          for _ in range(ROWS)]
        elif final == "m":
            for number in numbers or [0]:
                if number == 0:
                    self.foreground, self.background = DEFAULT_FOREGROUND, DEFAULT_BACKGROUND
                elif number in PALETTE:
                    self.foreground = number
                elif number - 10 in PALETTE:
                    self.background = number - 10


def run_sample(program):
    """What the program writes to an 80 x 25 terminal converting the sample."""
    work = tempfile.mkdtemp(prefix="quenlo-picture-")
    try:
        os.symlink(os.path.join(ROOT, "examples"), os.path.join(work, "examples"))
        run_dir = os.path.join(work, "out")
        os.mkdir(run_dir)
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        env["TERM"] = "xterm"
        child = subprocess.Popen([program, os.path.join("..", "examples", "QUENLO.CFG")],
                                 cwd=run_dir, stdin=slave, stdout=slave, stderr=slave,
                                 env=env, start_new_session=True,
                                 preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        output = bytearray()
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:  # EIO: the last writer of the terminal is gone
                break
            if not data:
                break
            output += data
        os.close(master)
        if child.wait() != 0:
            raise SystemExit("%s ended with status %d" % (program, child.returncode))
        return bytes(output)
    finally:
        shutil.rmtree(work)


def runs(row, key):
    """(first column, columns, value) for each run of cells of one value of key(cell)."""
    start = 0
    for column in range(1, COLUMNS + 1):
        if column == COLUMNS or key(row[column]) != key(row[start]):
            yield start, column - start, key(row[start])
            start = column


def svg(cells):
    width, height = COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'viewBox="0 0 %d %d" font-family="DejaVu Sans Mono, Consolas, monospace" '
           'font-size="%d">' % (width, height, width, height, FONT_SIZE)]
    for y, row in enumerate(cells):
        for x, count, colour in runs(row, lambda cell: cell[2]):
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                       % (x * CELL_WIDTH, y * CELL_HEIGHT, count * CELL_WIDTH, CELL_HEIGHT,
                          PALETTE[colour]))
    baseline = CELL_HEIGHT - (CELL_HEIGHT - FONT_SIZE) // 2 - 3
    for y, row in enumerate(cells):
        for x, count, colour in runs(row, lambda cell: cell[1]):
            text = "".join(cell[0] for cell in row[x:x + count])
            lead = len(text) - len(text.lstrip(" "))
            text = text.strip(" ")
            if not text:
                continue
            out.append('<text x="%d" y="%d" fill="%s" textLength="%d" '
                       'lengthAdjust="spacingAndGlyphs" xml:space="preserve">%s</text>'
                       % ((x + lead) * CELL_WIDTH, y * CELL_HEIGHT + baseline, PALETTE[colour],
                          len(text) * CELL_WIDTH, escape(text)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "default", "quenlo"))
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "screen.svg"))
    args = parser.parse_args()
    screen = Screen()
    screen.feed(run_sample(os.path.abspath(args.program)))
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(svg(screen.cells))


if __name__ == "__main__":
    sys.exit(main())
