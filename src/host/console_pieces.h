// SPDX-License-Identifier: MIT
// The live drawing's output cut into the writes a Windows console takes. A real console with
// virtual-terminal processing takes any write; Wine's console does not read the escape
// sequences and counts each of their bytes as a printed character: after as many characters
// as its rows are wide it breaks the line, and a line feed moves its own cursor, which it then
// shows to the terminal by moves of its own. So each piece:
//
// - begins with an absolute cursor move (to where the cursor stands, when the text at hand
//   does not begin with one),
// - holds at most `width` characters as Wine counts them (every byte of an escape sequence,
//   every UTF-16 unit of text),
// - holds no line feed,
// - does not end with a blank: Wine sends blanks at the end of what it was given as an erase
//   to the end of the line (ESC [ K), which erases what stands to their right and colours
//   them by its own rules; a move to where the cursor stands then ends the piece instead,
// - ends with a carriage return, which brings Wine's cursor back to the start of its row;
//   the next piece's own move makes it harmless elsewhere.
//
// A line feed on the bottom row has to scroll the terminal: it comes out as a scroll, to be
// written where the terminal's cursor stands once the console's own cursor has been put
// there. Any other line feed or a wrap past the last column (auto-wrap on) becomes a move.
// The cutter follows the cursor through the moves, the text and ESC 7 / ESC 8; auto-wrap is
// taken as on until ESC [ ? 7 l.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/terminal_geometry.h"

namespace quenlo {

struct ConsolePiece {
    enum class Kind {
        Write,   // write `bytes` as they are
        Scroll,  // put the console's cursor at `at`, then write a line feed there
    };
    Kind kind = Kind::Write;
    std::string bytes;
    CellPlace at;
    bool operator==(const ConsolePiece&) const = default;
};

// The most characters a cursor move takes ("ESC[999;999H").
inline constexpr int kLongestMove = 11;
// The fewest characters a piece may hold, whatever the width: a move, a colour sequence with
// every part, one character and the move after a blank.
inline constexpr int kMinimumPieceWidth = 40;

class ConsolePieces {
  public:
    // A terminal of `rows` rows, `width` columns.
    ConsolePieces(int rows, int width);
    void resize(int rows, int width);

    // Cuts `bytes`: cursor moves, colour and mode sequences, ESC 7 and ESC 8, carriage returns,
    // line feeds, bells and UTF-8 text.
    std::vector<ConsolePiece> cut(std::string_view bytes);
    // Where the terminal's cursor stands after everything cut so far.
    CellPlace cursor() const { return cursor_; }

  private:
    // The steps of cut, each for what `bytes` begins with; each returns the bytes it took.
    std::size_t controlSequence(std::string_view bytes, std::vector<ConsolePiece>& out);
    std::size_t savedCursor(std::string_view bytes, std::vector<ConsolePiece>& out);
    std::size_t character(std::string_view bytes, std::vector<ConsolePiece>& out);
    // What a token of the output is to the piece it goes into: a piece that begins otherwise
    // than with a cursor move gets one first.
    enum class Token { CursorMove, Other };
    // Adds `bytes`, `cells` wide as Wine counts them, to the piece being put together.
    void token(std::string_view bytes, int cells, Token kind, std::vector<ConsolePiece>& out);
    void flush(std::vector<ConsolePiece>& out);
    void advance();
    void lineFeed(std::vector<ConsolePiece>& out);
    void control(std::string_view sequence);

    int rows_;
    int width_;
    CellPlace cursor_;
    CellPlace saved_;
    bool autoWrap_ = true;
    bool wrapPending_ = false;  // a character stands in the last column with auto-wrap on
    std::string piece_;         // the piece being put together
    int pieceCells_ = 0;
    bool endsWithBlank_ = false;  // its last character is a blank
};

}  // namespace quenlo
