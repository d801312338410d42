// SPDX-License-Identifier: MIT
// The 80 x 25 colour text screen as a model: cells, cursor, current colours.
// It never talks to a terminal; a renderer turns its cells into output.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quenlo {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

// The colours of the PC text-mode palette. Foregrounds 16 to 31 are 0 to 15 blinking;
// backgrounds 8 to 15 show as 0 to 7.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kRed = 4;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kYellow = 14;
}  // namespace colour

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
using ScreenCells = std::array<Cell, kScreenRows * kScreenColumns>;

class TextConsole {
  public:
    using BellSink = std::function<void()>;

    // `bell` is called for every beep (the bell character goes to standard output).
    explicit TextConsole(BellSink bell = {});

    void clear();
    void locate(int row, int column, Where where = Where::current());
    void setColor(int foreground, int background, Where where = Where::current());
    void write(std::string_view text);
    void writeLine(std::string_view text);
    void writeInteger(int value);
    void beep();

    // Inspection, for the renderer and the tests. Rows and columns count from 1.
    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    const ScreenCells& cells() const { return cells_; }
    int row() const { return row_; }
    int column() const { return column_; }  // 1 to 81
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const { return attribute_; }
    // The character bytes of one row, all 80 of them.
    std::string rowText(int row) const;

  private:
    static int index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }
    void applyFitRule(std::size_t length);
    void putCharacter(std::uint8_t ch);
    // Shows the text's characters and acts on its control codes (7, 9 to 13, 28 to 31).
    void writeBytes(std::string_view text);
    // Places the run of shown characters from `first` on, up to the next control code or the
    // end of the row, as putCharacter would place them one by one; returns where it stopped.
    std::size_t placeShownRun(std::string_view text, std::size_t first);
    // 7 the bell, 9 a tab, 10 and 13 a line end, 11 home, 12 blank rows 1 to 24 and home, 28
    // to 31 the cursor right, left, up and down.
    void actOnControlCode(std::uint8_t code);
    // Code 28 from column 81 acts as from column 80; code 29 there goes to column 80.
    void cursorRight();
    void cursorLeft();
    void endLine();
    void blankRows(int first, int last);

    ScreenCells cells_{};
    BellSink bell_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    std::uint8_t attribute_ = 7;
};

// The display form of an integer: a minus sign or a blank, the digits, one trailing blank.
std::string integerDisplayForm(int value);

}  // namespace quenlo
