// SPDX-License-Identifier: MIT
#include "screen/renderer.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "screen/glyphs.h"

namespace quenlo {

namespace {

constexpr std::string_view kCsi = "\x1b[";

// ANSI colour numbers (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white) of the PC colours 0-7 (black, blue, green, cyan, red, magenta, brown, light
// grey). Brown has no ANSI colour of its own and is shown as yellow.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isBlank(std::uint8_t ch) {
    return glyphUtf8(ch) == " ";
}

// Two cells look the same on the terminal: same glyph, and the same attribute when
// attributes are shown at all.
bool sameLook(const Cell& a, const Cell& b, Colours colours) {
    if (colours == Colours::Sent && a.attr != b.attr) return false;
    return a.ch == b.ch || glyphUtf8(a.ch) == glyphUtf8(b.ch);
}

void appendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

void appendCursorMove(std::string& out, int row, int column) {
    out += kCsi;
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
}

TerminalSize visible(TerminalSize area) {
    return {std::clamp(area.rows, 0, kScreenRows), std::clamp(area.columns, 0, kScreenColumns)};
}

}  // namespace

std::string screenDump(const ScreenCells& cells) {
    std::string out;
    out.reserve(kScreenRows * (kScreenColumns + 1));
    for (int row = 0; row < kScreenRows; ++row) {
        const Cell* line = cells.data() + row * kScreenColumns;
        int length = kScreenColumns;
        while (length > 0 && isBlank(line[length - 1].ch)) --length;
        for (int column = 0; column < length; ++column) out += glyphUtf8(line[column].ch);
        out += '\n';
    }
    return out;
}

bool allTextInside(const ScreenCells& cells, TerminalSize area) {
    const TerminalSize shown = visible(area);
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (row <= shown.rows && column <= shown.columns) continue;
            if (!isBlank(
                    cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)].ch)) {
                return false;
            }
        }
    }
    return true;
}

std::string attributeSequence(std::uint8_t attribute, Colours colours) {
    if (colours == Colours::Omitted) return {};
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    const bool blink = (attribute & 0x80) != 0;
    const int foregroundCode =
        foreground < 8 ? 30 + kAnsiOfPc[foreground] : 90 + kAnsiOfPc[foreground - 8];
    std::string out(kCsi);
    out += "0;";
    appendNumber(out, foregroundCode);
    out += ';';
    appendNumber(out, 40 + kAnsiOfPc[background]);
    if (blink) out += ";5";
    out += 'm';
    return out;
}

std::string cursorTo(int row, int column, TerminalSize area) {
    const TerminalSize shown = visible(area);
    if (shown.rows < 1 || shown.columns < 1) return {};
    std::string out;
    appendCursorMove(out, std::clamp(row, 1, shown.rows), std::clamp(column, 1, shown.columns));
    return out;
}

std::string renderFrame(const ScreenCells* previous, const ScreenCells& next, TerminalSize area,
                        Colours colours) {
    const TerminalSize shown = visible(area);
    std::string out;
    // Where the terminal cursor stands after what was sent so far; 0 when unknown.
    int cursorRow = 0;
    int cursorColumn = 0;
    std::optional<std::uint8_t> attribute;
    for (int row = 1; row <= shown.rows; ++row) {
        for (int column = 1; column <= shown.columns; ++column) {
            const std::size_t index =
                static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
            const Cell& cell = next[index];
            if (previous != nullptr && sameLook((*previous)[index], cell, colours)) continue;
            if (row != cursorRow || column != cursorColumn) appendCursorMove(out, row, column);
            if (colours == Colours::Sent && attribute != cell.attr) {
                out += attributeSequence(cell.attr, colours);
                attribute = cell.attr;
            }
            out += glyphUtf8(cell.ch);
            // After the last terminal column the cursor's place depends on the terminal
            // (it stays, or waits to wrap): always move it explicitly before the next cell.
            cursorRow = row;
            cursorColumn = column < shown.columns ? column + 1 : 0;
        }
    }
    return out;
}

std::string terminalSetup() {
    return std::string(kCsi) + "0m" + std::string(kCsi) + "?25l" + std::string(kCsi) + "?7l" +
           std::string(kCsi) + "H" + std::string(kCsi) + "2J";
}

std::string terminalRestore() {
    return std::string(kCsi) + "0m" + std::string(kCsi) + "?7h" + std::string(kCsi) + "?25h";
}

std::string terminalRestoreAt(int row, int column, TerminalSize area) {
    std::string out = std::string(kCsi) + "0m";
    // A place below the terminal's last row is reached by line feeds from that row: what is
    // drawn stays whole, its top going up into the terminal's history, and what the shell
    // writes next comes below it instead of over its last row.
    const int lastRow = visible(area).rows;
    if (lastRow >= 1 && row > lastRow) {
        out += cursorTo(lastRow, 1, area);
        out.append(static_cast<std::size_t>(row - lastRow), '\n');
    }
    out += cursorTo(row, column, area);
    out += std::string(kCsi) + "?7h" + std::string(kCsi) + "?25h";
    return out;
}

}  // namespace quenlo
