// SPDX-License-Identifier: MIT
// Turns the console model into terminal output: the plain-text screen dump, and the escape
// sequences that draw, update and finally hand back a terminal. Pure functions, no I/O.
#pragma once

#include <cstdint>
#include <string>

#include "base/terminal_geometry.h"
#include "screen/text_console.h"

namespace quenlo {

// Whether terminal output carries the colours of the cells: not when the user asked for none
// (NO_COLOR set).
enum class Colours { Sent, Omitted };

// The screen as exactly 25 lines of UTF-8 text, rows 1 to 25, each without its trailing
// blanks (cells showing U+0020: codes 32 and 0) and ended by a line feed.
std::string screenDump(const ScreenCells& cells);

// Whether every cell that shows a glyph (not a blank, see screenDump) lies inside `area`: the
// whole screen can be seen on such a terminal.
bool allTextInside(const ScreenCells& cells, TerminalSize area);

// The bytes that bring a terminal showing `previous` to `next`: only the cells whose look
// differs, each placed with an absolute cursor move when the cursor is not already there,
// with a select-graphic-rendition sequence only where the attribute changes. With
// `previous` null every cell that fits is drawn. No state is assumed from earlier frames:
// the first attribute of a frame is always sent in full. Nothing outside `area` is drawn
// and nothing is sent that scrolls the terminal (auto-wrap is expected off, and the cursor
// is always moved explicitly after a cell in the last terminal column). Empty when nothing
// changed. With the colours omitted no attribute is sent at all.
std::string renderFrame(const ScreenCells* previous, const ScreenCells& next, TerminalSize area,
                        Colours colours);

// The select-graphic-rendition sequence for an attribute byte: reset, foreground,
// background, and blink for bit 7. Empty when the colours are omitted.
std::string attributeSequence(std::uint8_t attribute, Colours colours);

// Moves the terminal cursor to a model position (row 1-25, column 1-81; column 81 is shown
// as 80), clipped to the area. Empty for an area without cells.
std::string cursorTo(int row, int column, TerminalSize area);

// Sent once before live drawing: attributes reset, cursor hidden, auto-wrap off, the
// terminal's main screen erased.
std::string terminalSetup();

// Hands the terminal back without moving the cursor: attributes reset, auto-wrap on,
// cursor shown.
std::string terminalRestore();

// As terminalRestore, leaving the cursor at a model position (see cursorTo). A row below the
// terminal's last is reached by scrolling the terminal up, so that it is a fresh line.
std::string terminalRestoreAt(int row, int column, TerminalSize area);

}  // namespace quenlo
