// SPDX-License-Identifier: MIT
#include "support/terminal_replay.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quenlo::test {

namespace {

// Plays terminal output back into a grid of cells held row by row in one vector. feed walks the
// bytes once and hands control sequences to control, line feeds to lineFeed and decoded characters
// to print, which share the cursor, the rendition and the pending wrap. Unexpected input is noted
// in problems_ and playback goes on, except that an unfinished control sequence ends its feed. The
// parameter parser gives one number for each field between semicolons, with -1 for an empty field,
// so its result has at least one element.
std::vector<int> numbers(std::string_view parameters) {
    std::vector<int> out;
    while (true) {
        const std::size_t end = parameters.find(';');
        const std::string_view part = parameters.substr(0, end);
        int value = 0;
        if (!part.empty()) std::from_chars(part.data(), part.data() + part.size(), value);
        out.push_back(part.empty() ? -1 : value);
        if (end == std::string_view::npos) break;
        parameters.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace

TerminalReplay::TerminalReplay(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

const ReplayCell& TerminalReplay::cell(int row, int column) const {
    // Rows and columns count from 1: with 80 columns, cell (2, 3) is at index 1 * 80 + 2 = 82. The
    // caller keeps both within the terminal.
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::u32string TerminalReplay::text(int row, int column, int length) const {
    std::u32string glyphs;
    for (int i = 0; i < length; ++i) glyphs += cell(row, column + i).glyph;
    return glyphs;
}

void TerminalReplay::problem(std::string text) {
    problems_.push_back(std::move(text));
}

// Cursor, rendition and modes carry over to the next feed, but a partial sequence or character
// does not: each must arrive whole in one call.
void TerminalReplay::feed(std::string_view bytes) {
    written_.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1b) {
            if (i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
                if (bytes[i + 1] == '7') {
                    savedRow_ = row_;
                    savedColumn_ = column_;
                    savedRendition_ = rendition_;
                } else {
                    row_ = savedRow_;
                    column_ = savedColumn_;
                    rendition_ = savedRendition_;
                    // ESC 7 does not save a pending wrap, so after a restore the next glyph lands
                    // on the restored cell itself, even in the last column.
                    wrapPending_ = false;
                }
                i += 2;
                continue;
            }
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                problem("escape not followed by [ or 7/8");
                // Only the escape is passed over; the byte after it is then read as ordinary
                // input.
                ++i;
                continue;
            }
            std::size_t j = i + 2;
            while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                        bytes[j] == ';' || bytes[j] == '?')) {
                ++j;
            }
            if (j >= bytes.size()) {
                problem("unfinished control sequence");
                return;
            }
            // For ESC [ 12;5H starting at i = 0, j stops at 6: the parameters are the 4 bytes
            // "12;5", the final byte is 'H', and reading resumes at 7.
            control(bytes.substr(i + 2, j - i - 2), bytes[j]);
            i = j + 1;
            continue;
        }
        if (byte == '\r') {
            column_ = 1;
            // After a full row this keeps the cursor on that row, so the next glyph goes to its
            // first column.
            wrapPending_ = false;
            ++i;
            continue;
        }
        if (byte == '\n') {
            lineFeed();
            ++i;
            continue;
        }
        if (byte == '\a') {
            ++bells_;
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7f) {
            problem("raw control byte " + std::to_string(byte));
            ++i;
            continue;
        }
        // One UTF-8 character.
        std::size_t length = byte < 0x80    ? 1
                             : byte >= 0xF0 ? 4
                             : byte >= 0xE0 ? 3
                             : byte >= 0xC0 ? 2
                                            : 0;
        // Length 0 means a continuation byte where a character should start; the other case is a
        // character cut off by the end of the input.
        if (length == 0 || i + length > bytes.size()) {
            problem("broken UTF-8");
            ++i;
            continue;
        }
        // The shift leaves just the payload bits of the lead byte, and each continuation byte adds
        // six more. E2 94 80 gives 2, then 0x94, then 0x2500.
        char32_t glyph = length == 1 ? byte : byte & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            glyph = (glyph << 6) | (next & 0x3F);
        }
        if (!valid) {
            problem("broken UTF-8");
            // One byte is skipped, not the whole supposed length, so an escape or character that
            // follows a bad lead byte is still seen.
            ++i;
            continue;
        }
        if (glyph >= 0x80 && glyph < 0xA0) problem("C1 control character");
        print(glyph);
        i += length;
    }
}

void TerminalReplay::print(char32_t glyph) {
    // The wrap waits for the next glyph, so the last cell of the bottom row can be filled without
    // scrolling.
    if (wrapPending_) {
        column_ = 1;
        lineFeed();
    }
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] = {glyph, rendition_};
    written_.emplace_back(row_, column_);
    // In the last column the cursor stays put; with autowrap off, the next glyph overwrites the
    // same cell.
    if (column_ < columns_) {
        ++column_;
    } else if (autowrap_) {
        wrapPending_ = true;
    }
}

void TerminalReplay::lineFeed() {
    wrapPending_ = false;
    if (row_ < rows_) {
        ++row_;
        return;
    }
    problem("terminal scrolled");
    // Dropping the first row moves the others up by one, and resize adds a blank bottom row in the
    // default rendition. The cursor stays on the last row.
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<std::size_t>(rows_ * columns_));
}

void TerminalReplay::control(std::string_view parameters, char final) {
    if (!parameters.empty() && parameters[0] == '?') {
        const std::string_view mode = parameters.substr(1);
        const bool set = final == 'h';
        if (final != 'h' && final != 'l') {
            problem("unknown private sequence");
        } else if (mode == "25") {
            cursorVisible_ = set;
        } else if (mode == "7") {
            autowrap_ = set;
            wrapPending_ = false;
        } else {
            problem("unknown private mode ?" + std::string(mode));
        }
        return;
    }
    switch (final) {
        case 'H': {
            const std::vector<int> at = numbers(parameters);
            // Missing and zero coordinates both mean 1: "5" moves to (5, 1), and no parameters to
            // (1, 1).
            const int row = at[0] < 1 ? 1 : at[0];
            const int column = at.size() < 2 || at[1] < 1 ? 1 : at[1];
            if (row > rows_ || column > columns_) {
                problem("cursor moved outside the terminal to " + std::to_string(row) + ";" +
                        std::to_string(column));
            }
            // A move outside is reported but still clamped, because print uses the cursor as an
            // index without checking it.
            row_ = std::min(row, rows_);
            column_ = std::min(column, columns_);
            wrapPending_ = false;
            return;
        }
        case 'm':
            selectRendition(parameters);
            return;
        case 'J':
            if (parameters != "2") {
                problem("unexpected erase");
                return;
            }
            // Blanks take the current rendition, so a background chosen before the erase fills the
            // screen. The cursor and written_ are left alone.
            for (ReplayCell& c : cells_) c = {U' ', rendition_};
            return;
        default:
            problem(std::string("unknown control sequence ") + final);
    }
}

void TerminalReplay::selectRendition(std::string_view parameters) {
    // Values apply from left to right: "0;31;5" resets, then sets foreground 31, then blink. An
    // empty field arrives as -1 and resets like 0.
    for (int value : numbers(parameters)) {
        if (value <= 0) {
            rendition_ = {};
        } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) || value == 39) {
            rendition_.foreground = value;
        } else if ((value >= 40 && value <= 47) || value == 49) {
            rendition_.background = value;
        } else if (value == 5) {
            rendition_.blink = true;
        } else {
            problem("unexpected rendition " + std::to_string(value));
        }
    }
}

std::string withoutEscapes(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            out += bytes[i];
            continue;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
            // Skips to the final byte, which the loop's own step then passes: in ESC [31mok, i
            // goes from 0 to 2, stops at 4 on 'm', and copying resumes at 5.
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
        } else {
            // For a two-byte escape such as ESC 7, this and the loop's step together pass both
            // bytes.
            ++i;
        }
    }
    return out;
}

}  // namespace quenlo::test
