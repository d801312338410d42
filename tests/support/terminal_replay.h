// SPDX-License-Identifier: MIT
// A small model of a text terminal for tests: it plays back the bytes the renderer sends
// and records what ends up in each cell, where the cursor is, and anything a well-behaved
// renderer must never send (raw control bytes, unknown sequences, moves outside the
// terminal, scrolling, broken UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenlo::test {

// The graphic rendition of a cell as ANSI numbers: foreground 30-37/90-97 or 39 (default),
// background 40-47 or 49 (default).
struct Rendition {
    int foreground = 39;
    int background = 49;
    bool blink = false;
    bool operator==(const Rendition&) const = default;
};

struct ReplayCell {
    char32_t glyph = U' ';
    Rendition rendition;
};

class TerminalReplay {
  public:
    TerminalReplay(int rows, int columns);

    // Plays the bytes back. Each call starts a new count of the cells written.
    void feed(std::string_view bytes);

    const ReplayCell& cell(int row, int column) const;
    // The glyphs of `length` cells from (row, column) on.
    std::u32string text(int row, int column, int length) const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool autowrap() const { return autowrap_; }
    const Rendition& rendition() const { return rendition_; }
    int bells() const { return bells_; }
    // The cells written by the last feed, as (row, column) in the order written.
    const std::vector<std::pair<int, int>>& written() const { return written_; }
    // Everything found wrong so far, one line each; empty for a clean stream.
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    void print(char32_t glyph);
    void lineFeed();
    void control(std::string_view parameters, char final);
    void selectRendition(std::string_view parameters);
    void problem(std::string text);

    int rows_;
    int columns_;
    std::vector<ReplayCell> cells_;
    int row_ = 1;
    int column_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    bool autowrap_ = true;
    Rendition rendition_;
    int savedRow_ = 1;
    int savedColumn_ = 1;
    Rendition savedRendition_;
    int bells_ = 0;
    std::vector<std::pair<int, int>> written_;
    std::vector<std::string> problems_;
};

// The bytes with every escape sequence removed: what is left is the text a terminal shows.
std::string withoutEscapes(std::string_view bytes);

}  // namespace quenlo::test
