// SPDX-License-Identifier: MIT
#include "host/console_pieces.h"

#include <algorithm>

namespace quenlo {

namespace {

bool isFinalByte(char c) {
    return c >= 0x40 && c <= 0x7e;
}

// The length of the UTF-8 character that starts at `at`, 1 for a byte that starts none.
std::size_t characterLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // A character cut off by the end of the text, or with a wrong continuation byte, is taken one
    // byte at a time.
    if (length == 1 || at + length > bytes.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// The numbers of a cursor move's parameters: "5;7" -> 5, 7; a missing one is 1.
CellPlace movePosition(std::string_view parameters) {
    int values[2] = {1, 1};
    std::size_t index = 0;
    int value = 0;
    bool digits = false;
    for (const char c : parameters) {
        if (c == ';') {
            // Without digits the preset 1 stays, so ";7" gives 1, 7; parameters after the second
            // are passed over.
            if (index < 2 && digits) values[index] = value;
            ++index;
            value = 0;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
        }
    }
    if (index < 2 && digits) values[index] = value;
    return {std::max(values[0], 1), std::max(values[1], 1)};
}

std::string moveTo(CellPlace at) {
    return "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
}

}  // namespace

ConsolePieces::ConsolePieces(int rows, int width) : rows_(1), width_(1) {
    resize(rows, width);
}

void ConsolePieces::resize(int rows, int width) {
    rows_ = std::max(rows, 1);
    width_ = std::max(width, 1);
    cursor_.row = std::min(cursor_.row, rows_);
    cursor_.column = std::min(cursor_.column, width_);
}

void ConsolePieces::flush(std::vector<ConsolePiece>& out) {
    if (piece_.empty()) return;
    // cursor_ must still be the place after the blank here, so lineFeed and the carriage return
    // flush before they change it.
    if (endsWithBlank_) piece_ += moveTo(cursor_);
    out.push_back({ConsolePiece::Kind::Write, piece_ + "\r", {}});
    piece_.clear();
    pieceCells_ = 0;
    endsWithBlank_ = false;
}

void ConsolePieces::token(std::string_view bytes, int cells, Token kind,
                          std::vector<ConsolePiece>& out) {
    // Room is kept for the move that follows a blank at the end.
    const int limit = std::max(width_, kMinimumPieceWidth) - kLongestMove;
    // A token is never split: with a width of 80 the limit is 69 cells, and a token that would
    // pass it starts a new piece.
    if (!piece_.empty() && pieceCells_ + cells > limit) flush(out);
    if (piece_.empty() && kind != Token::CursorMove) {
        piece_ = moveTo(cursor_);
        pieceCells_ = static_cast<int>(piece_.size());
    }
    piece_.append(bytes);
    pieceCells_ += cells;
    endsWithBlank_ = bytes == " ";
}

void ConsolePieces::lineFeed(std::vector<ConsolePiece>& out) {
    flush(out);
    wrapPending_ = false;
    if (cursor_.row < rows_) {
        // Nothing is written for this: the next piece opens with a cursor move, which takes the
        // terminal to its row. The column stays.
        ++cursor_.row;
    } else {
        // The screen's contents move up instead, so cursor_ keeps its row.
        out.push_back({ConsolePiece::Kind::Scroll, {}, cursor_});
    }
}

// With a width of 80, a character in column 79 moves the cursor to 80; one in column 80 leaves it
// there and, with auto-wrap on, marks a wrap as due.
void ConsolePieces::advance() {
    if (cursor_.column < width_) {
        ++cursor_.column;
    } else if (autoWrap_) {
        wrapPending_ = true;
    }
}

// Any other sequence is taken to leave the cursor where it is.
void ConsolePieces::control(std::string_view sequence) {
    if (sequence == "\x1b[?7l") {
        autoWrap_ = false;
        wrapPending_ = false;
    } else if (sequence == "\x1b[?7h") {
        autoWrap_ = true;
    }
}

// No piece is held over to the next call, but the cursor, the saved place and the wrap state are.
// A character or sequence must therefore come whole in one call.
std::vector<ConsolePiece> ConsolePieces::cut(std::string_view bytes) {
    std::vector<ConsolePiece> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        // The literals for ESC 7 and ESC 8 below are in two parts because the digit would
        // otherwise be read as part of the hex escape.
        if (rest.starts_with("\x1b[")) {
            at += controlSequence(rest, out);
        } else if (rest.starts_with("\x1b"
                                    "7") ||
                   rest.starts_with("\x1b"
                                    "8")) {
            at += savedCursor(rest, out);
        } else {
            at += character(rest, out);
        }
    }
    flush(out);
    return out;
}

std::size_t ConsolePieces::controlSequence(std::string_view bytes, std::vector<ConsolePiece>& out) {
    std::size_t end = 2;
    while (end < bytes.size() && !isFinalByte(bytes[end])) ++end;
    if (end == bytes.size()) --end;  // cut off: passed on as it is
    const std::string_view sequence = bytes.substr(0, end + 1);
    const char final = sequence.back();
    if (final == 'H' || final == 'f') {
        // "ESC[5;7H" is six bytes, and the three left without its first two and its last are
        // "5;7".
        const CellPlace to = movePosition(sequence.substr(2, sequence.size() - 3));
        cursor_ = {std::min(to.row, rows_), std::min(to.column, width_)};
        wrapPending_ = false;
        token(sequence, static_cast<int>(sequence.size()), Token::CursorMove, out);
    } else {
        control(sequence);
        token(sequence, static_cast<int>(sequence.size()), Token::Other, out);
    }
    return sequence.size();
}

std::size_t ConsolePieces::savedCursor(std::string_view bytes, std::vector<ConsolePiece>& out) {
    // This comes before cursor_ changes: if it opens a piece, the move in front must name the old
    // place, which ESC 7 then saves.
    token(bytes.substr(0, 2), 2, Token::Other, out);
    if (bytes[1] == '7') {
        saved_ = cursor_;
    } else {
        cursor_ = saved_;
        wrapPending_ = false;
    }
    return 2;
}

std::size_t ConsolePieces::character(std::string_view bytes, std::vector<ConsolePiece>& out) {
    const char c = bytes.front();
    if (c == '\r') {
        // The byte itself is not passed on: flush ends the piece with a carriage return of its
        // own, and column 1 reaches the terminal with the next piece's opening move.
        flush(out);
        cursor_.column = 1;
        wrapPending_ = false;
        return 1;
    }
    if (c == '\n') {
        lineFeed(out);
        return 1;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        // A bell, a lone escape, any other control byte: passed on, the cursor stays.
        token(bytes.substr(0, 1), 1, Token::Other, out);
        return 1;
    }
    const std::size_t length = characterLength(bytes, 0);
    // The wrap waits for a character that needs it, so a full row followed by a carriage return
    // and a line feed goes down one row, not two.
    if (wrapPending_) {
        // Auto-wrap: the character goes to the first column of the next row.
        lineFeed(out);
        cursor_.column = 1;
    }
    // A character beyond the basic plane is two UTF-16 units.
    token(bytes.substr(0, length), length == 4 ? 2 : 1, Token::Other, out);
    // The cursor moves only after token, since a piece opened there begins with a move to the cell
    // this character fills.
    advance();
    return length;
}

}  // namespace quenlo
