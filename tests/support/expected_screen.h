// SPDX-License-Identifier: MIT
// The screen a run should end with, built from the layout of the title panel, the progress
// rows and the two boxes, and compared with the 25-line dump the program prints when its
// standard output is not a terminal, or with the rows a terminal shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace quenlo::test {

// One character as UTF-8 (characters below U+10000, as the screen has).
std::string utf8(char32_t c);

// Code page 437 bytes as UTF-8 text: code 0 as a blank, 1-31 and 127 as the classic PC
// glyphs, 128-255 as their code page 437 characters.
std::string glyphsUtf8(std::string_view bytes);

// The text cut to `width` bytes, or filled out with blanks to it.
std::string paddedTo(std::string_view text, std::size_t width);

// The names in a directory, sorted.
std::vector<std::string> entries(const std::string& directory);

// 25 rows of 80 code page 437 cells, blank at the start.
class ExpectedScreen {
  public:
    ExpectedScreen();

    // Places `bytes` from (row, column) as the console's writeLine does: the fit rule first
    // (a text that does not fit and does not start in column 1 moves to the next row), on to
    // the next row after column 80, and a line end after the text; a line end on row 24 or
    // 25 scrolls rows 1-24 up. The bytes are cells: no control code is acted on.
    void write(int row, int column, std::string_view bytes);

    // Puts `bytes` into the cells from (row, column) on the same row: no fit rule, no line end.
    void place(int row, int column, std::string_view bytes);

    // The title panel on rows 1-11 and the DIR.LST path written on row 4 from column 35.
    void panel(std::string_view dirListPath);
    // One record on the progress rows: three fields padded to 45 columns on rows 6-8 and the
    // data file's name, with its leading blank, on row 9 from column 34.
    void record(std::string_view directoryPath, std::string_view diskPath,
                std::string_view description, int number);
    // The error box on rows 14-17 with the code's message.
    void errorBox(int code);
    // The usage box on rows 1-3.
    void usageBox();
    // Lines of text (UTF-8, in characters the screen has) as a terminal with auto-wrap shows
    // them from column 1 of `row`: each from a row of its own, a long one over as many rows
    // as it takes. Returns the row after the last. The lines a run writes on standard error
    // below the screen stand there.
    int putLines(int row, const std::vector<std::string>& lines);

    // The rows as the dump shows them: UTF-8, trailing blanks removed.
    std::vector<std::string> rows() const;
    // The row that shows the panel's information line, 0 when there is none (no panel, or
    // scrolled away, or written over: a test that writes over it writes the whole row).
    int informationRow() const { return infoRow_; }

  private:
    std::array<std::string, 25> cells_;
    int infoRow_ = 0;
};

// `shown`, the 25 rows of a dump or of a terminal as UTF-8 text without trailing blanks, are
// the rows of `expected`. The panel's information line has the program's own wording: its row
// must hold a non-blank text of at most 80 columns.
::testing::AssertionResult showsRows(const std::vector<std::string>& shown,
                                     const ExpectedScreen& expected);

// The run's standard output is exactly `bells` BEL bytes followed by the dump of `expected`.
::testing::AssertionResult showsScreen(const RunResult& run, const ExpectedScreen& expected,
                                       int bells = 0);

}  // namespace quenlo::test
