// SPDX-License-Identifier: MIT
#include "screen/text_console.h"

#include <algorithm>

namespace quenlo {

namespace {
// Models an 80 x 25 text screen by turning written bytes into cells and cursor moves. write first
// lets applyFitRule move a text that would not fit to a new row, then writeBytes splits it into
// control codes and runs of glyphs. Column 81 means that column 80 has just been filled: the line
// end waits for the next glyph. Rows 1 to 24 scroll; row 25 is reached through locate alone, and a
// line end there scrolls the rows above it and goes to row 24.
constexpr int kLastScrollingRow = 24;

// The control codes: the codes below 32 that writeBytes acts on instead of showing, 7, 9 to 13
// and 28 to 31. The other codes below 32 are shown as glyphs.
constexpr std::uint32_t kControlCodes = (1u << 7) | (1u << 9) | (1u << 10) | (1u << 11) |
                                        (1u << 12) | (1u << 13) | (1u << 28) | (1u << 29) |
                                        (1u << 30) | (1u << 31);

// The range test comes first because shifting a 32-bit value by 32 or more is undefined.
bool isControlCode(std::uint8_t ch) {
    return ch < 32 && ((kControlCodes >> ch) & 1u) != 0;
}

// Bits 0 to 3 hold the foreground, 4 to 6 the background and 7 the blink: 20 on 9 gives 4 + 16 +
// 128 = 148.
std::uint8_t attributeOf(int foreground, int background) {
    int attr = (foreground % 16) + 16 * (background % 8);
    if (foreground >= 16) attr += 128;
    return static_cast<std::uint8_t>(attr);
}
}  // namespace

TextConsole::TextConsole(BellSink bell) : bell_(std::move(bell)) {}

void TextConsole::clear() {
    cells_.fill(Cell{' ', attribute_});
    row_ = 1;
    column_ = 1;
}

// The check precedes the move, so a refused position leaves the cursor where it was. Column 81,
// which writing can reach, is refused here.
void TextConsole::locate(int row, int column, Where where) {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
        raiseError(codes::kIllegalFunctionCall, where);
    }
    row_ = row;
    column_ = column;
}

void TextConsole::setColor(int foreground, int background, Where where) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        raiseError(codes::kIllegalFunctionCall, where);
    }
    foreground_ = foreground;
    background_ = background;
    attribute_ = attributeOf(foreground, background);
}

void TextConsole::write(std::string_view text) {
    applyFitRule(text.size());
    writeBytes(text);
}

// 80 glyphs from column 1 leave the cursor on column 81, and the one line end follows from there,
// so no blank row appears.
void TextConsole::writeLine(std::string_view text) {
    write(text);
    endLine();
}

void TextConsole::writeInteger(int value) {
    write(integerDisplayForm(value));
}

void TextConsole::beep() {
    if (bell_) bell_();
}

std::string TextConsole::rowText(int row) const {
    std::string text(kScreenColumns, ' ');
    for (int c = 1; c <= kScreenColumns; ++c) text[c - 1] = static_cast<char>(cell(row, c).ch);
    return text;
}

// The length counts control codes too. From column 70 a text of 11 ends on column 80 and stays;
// one of 12 starts a new row. From column 1 a longer text is left to wrap.
void TextConsole::applyFitRule(std::size_t length) {
    if (length >= 1 && column_ > 1 &&
        static_cast<std::size_t>(column_) + length - 1 > static_cast<std::size_t>(kScreenColumns)) {
        endLine();
    }
}

void TextConsole::putCharacter(std::uint8_t ch) {
    if (column_ > kScreenColumns) endLine();
    cells_[index(row_, column_)] = Cell{ch, attribute_};
    ++column_;
}

void TextConsole::writeBytes(std::string_view text) {
    std::size_t next = 0;
    while (next < text.size()) {
        const auto ch = static_cast<std::uint8_t>(text[next]);
        if (isControlCode(ch)) {
            actOnControlCode(ch);
            ++next;
        } else {
            next = placeShownRun(text, next);
        }
    }
}

std::size_t TextConsole::placeShownRun(std::string_view text, std::size_t first) {
    if (column_ > kScreenColumns) endLine();
    // At least 1, as column 81 was resolved above. From column 78 there is room for 3 of "abcde";
    // the next call puts "de" on the new row.
    const auto room =
        static_cast<std::size_t>(kScreenColumns + 1) - static_cast<std::size_t>(column_);
    const std::size_t end = std::min(text.size(), first + room);
    // Taken once: the cells written below are bytes, which the compiler must assume may be
    // the attribute itself.
    const std::uint8_t attribute = attribute_;
    Cell* cell = &cells_[index(row_, column_)];
    std::size_t stop = first;
    do {
        *cell++ = Cell{static_cast<std::uint8_t>(text[stop]), attribute};
        ++stop;
    } while (stop < end && !isControlCode(static_cast<std::uint8_t>(text[stop])));
    column_ += static_cast<int>(stop - first);
    return stop;
}

void TextConsole::actOnControlCode(std::uint8_t code) {
    switch (code) {
        case 7:
            beep();
            break;
        case 9:
            // Writes at least one blank: column 9 goes on to 17. From column 80 it stops at 81,
            // since 80 is a multiple of 8.
            do {
                putCharacter(' ');
            } while ((column_ - 1) % 8 != 0);
            break;
        case 10:
        case 13:
            endLine();
            break;
        case 11:
            row_ = 1;
            column_ = 1;
            break;
        case 12:
            // Row 25 keeps its cells, unlike in clear.
            blankRows(1, kLastScrollingRow);
            row_ = 1;
            column_ = 1;
            break;
        case 28:
            cursorRight();
            break;
        case 29:
            cursorLeft();
            break;
        case 30:
            if (row_ >= 2 && row_ <= kLastScrollingRow) --row_;
            break;
        case 31:
            if (row_ <= 23) ++row_;
            break;
        default:
            break;  // not reached: writeBytes passes only control codes
    }
}

void TextConsole::cursorRight() {
    const int from = std::min(column_, kScreenColumns);
    if (from < kScreenColumns) {
        column_ = from + 1;
    } else if (row_ <= 23) {
        ++row_;
        column_ = 1;
    } else {
        // On rows 24 and 25 the cursor stops at column 80 without scrolling. A waiting 81 becomes
        // 80, so the next glyph overwrites that cell.
        column_ = from;
    }
}

void TextConsole::cursorLeft() {
    if (column_ > kScreenColumns) {
        column_ = kScreenColumns;
    } else if (column_ > 1) {
        --column_;
    } else if (row_ >= 2 && row_ <= kLastScrollingRow) {
        --row_;
        column_ = kScreenColumns;
    }
}

void TextConsole::endLine() {
    column_ = 1;
    if (row_ >= kLastScrollingRow) {
        // The ranges overlap, but the target starts before the source, so a forward copy is
        // correct.
        std::copy(cells_.begin() + kScreenColumns,
                  cells_.begin() + kLastScrollingRow * kScreenColumns, cells_.begin());
        blankRows(kLastScrollingRow, kLastScrollingRow);
        row_ = kLastScrollingRow;
    } else {
        ++row_;
    }
}

void TextConsole::blankRows(int first, int last) {
    std::fill(cells_.begin() + index(first, 1), cells_.begin() + index(last, kScreenColumns) + 1,
              Cell{' ', attribute_});
}

std::string integerDisplayForm(int value) {
    // Widened before the sign changes, as the lowest int has no positive int counterpart.
    std::string digits =
        std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace quenlo
