// SPDX-License-Identifier: MIT
#include "screen/renderer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "screen/glyphs.h"
#include "screen/text_console.h"
#include "support/terminal_replay.h"

namespace quenlo {
namespace {

using test::Rendition;
using test::TerminalReplay;
using test::withoutEscapes;

std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}
Cell& at(ScreenCells& cells, int row, int column) {
    return cells[indexOf(row, column)];
}
const Cell& at(const ScreenCells& cells, int row, int column) {
    return cells[indexOf(row, column)];
}

ScreenCells blankScreen(std::uint8_t attr = 7) {
    ScreenCells cells;
    cells.fill(Cell{' ', attr});
    return cells;
}

void put(ScreenCells& cells, int row, int column, std::string_view bytes, std::uint8_t attr = 7) {
    for (char byte : bytes) at(cells, row, column++) = Cell{static_cast<std::uint8_t>(byte), attr};
}

// A screen using every code and every attribute, no two neighbours alike.
ScreenCells busyScreen() {
    ScreenCells cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] =
            Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)};
    }
    return cells;
}

// The ANSI rendition a PC attribute byte is shown with.
Rendition expectedRendition(std::uint8_t attr) {
    // PC colours 0-15: black, blue, green, cyan, red, magenta, brown, light grey, then the
    // bright versions; brown is shown as (dark) yellow.
    static constexpr int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                            90, 94, 92, 96, 91, 95, 93, 97};
    static constexpr int kBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    return {kForeground[attr & 15], kBackground[(attr >> 4) & 7], (attr & 128) != 0};
}

// Checks every cell the terminal shows against the model.
void expectShows(const TerminalReplay& terminal, const ScreenCells& cells, Colours colours) {
    for (int row = 1; row <= terminal.rows(); ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            const Cell& model = at(cells, row, column);
            const auto& shown = terminal.cell(row, column);
            ASSERT_EQ(shown.glyph, glyphCodePoint(model.ch)) << row << ";" << column;
            ASSERT_EQ(shown.rendition,
                      colours == Colours::Sent ? expectedRendition(model.attr) : Rendition{})
                << row << ";" << column;
        }
    }
}

// The number of control sequences (ESC [ ... final) with the given final byte.
std::size_t sequences(std::string_view bytes, char final) {
    std::size_t n = 0;
    for (std::size_t pos = bytes.find("\x1b["); pos != std::string_view::npos;
         pos = bytes.find("\x1b[", pos + 1)) {
        std::size_t end = pos + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        if (end < bytes.size() && bytes[end] == final) ++n;
    }
    return n;
}

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string_view::npos;
         pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

// ---- Screen dump ------------------------------------------------------------------------

TEST(RendererDump, TwentyFiveLinesWithoutTrailingBlanks) {
    ScreenCells cells = blankScreen();
    put(cells, 1, 1, "Hi  there   ");
    put(cells, 2, 1, std::string("\0a\0", 3));      // code 0 is a blank, inside and at the end
    put(cells, 3, 1, "\x01\x1b\x7f\xff");           // control glyphs; 255 is not a blank
    put(cells, 4, 75, "\xc9\xcd\xcd\xcd\xcd\xbb");  // a box corner reaching column 80
    put(cells, 25, 80, "z");
    std::string expected = "Hi  there\n a\n☺←⌂\u00A0\n" + std::string(74, ' ') + "╔════╗\n";
    expected += std::string(20, '\n');
    expected += std::string(79, ' ') + "z\n";
    EXPECT_EQ(screenDump(cells), expected);
}

TEST(RendererDump, BlankScreenIsTwentyFiveEmptyLines) {
    ScreenCells cells = blankScreen();
    at(cells, 9, 40) = Cell{0, 0x4F};  // code 0 in any colour is still a blank
    EXPECT_EQ(screenDump(cells), std::string(25, '\n'));
}

TEST(RendererDump, NoControlByteFromTheModelGetsThrough) {
    const std::string dump = screenDump(busyScreen());
    EXPECT_EQ(count(dump, "\n"), 25u);
    for (char byte : dump) {
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_FALSE((b < 0x20 && b != '\n') || b == 0x7f) << int(b);
    }
}

// ---- Frames -----------------------------------------------------------------------------

TEST(RendererDump, TheScreenFitsATerminalWhenAllItsGlyphsLieInside) {
    struct Case {
        const char* what;
        int row, column;  // where one glyph stands; 0: none
        std::uint8_t ch;
        TerminalSize area;
        bool fits;
    };
    const Case cases[] = {
        {"a blank screen on 12 rows", 0, 0, 'x', {12, 80}, true},
        {"the last cell on a full terminal", 25, 80, 'x', {25, 80}, true},
        {"the last cell below 24 rows", 25, 80, 'x', {24, 80}, false},
        {"the last cell right of 79 columns", 25, 80, 'x', {25, 79}, false},
        {"row 12 on 12 rows", 12, 80, 'x', {12, 80}, true},
        {"row 13 on 12 rows", 13, 1, 'x', {12, 80}, false},
        {"code 0 shows as a blank", 20, 1, 0, {12, 80}, true},
        {"a larger terminal", 25, 80, 'x', {50, 132}, true},
    };
    for (const Case& c : cases) {
        TextConsole console;
        console.clear();
        if (c.row > 0) {
            console.locate(c.row, c.column);
            console.write(std::string(1, static_cast<char>(c.ch)));
        }
        EXPECT_EQ(allTextInside(console.cells(), c.area), c.fits) << c.what;
    }
}

TEST(RendererFrame, FullFrameDrawsEveryCellAndNothingElse) {
    const ScreenCells cells = busyScreen();
    for (Colours colours : {Colours::Sent, Colours::Omitted}) {
        SCOPED_TRACE(colours == Colours::Sent ? "colours sent" : "colours omitted");
        TerminalReplay terminal(25, 80);  // auto-wrap left on: the frame must not rely on it
        terminal.feed(renderFrame(nullptr, cells, {25, 80}, colours));
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        EXPECT_EQ(terminal.written().size(), 25u * 80u);
        expectShows(terminal, cells, colours);
    }
}

TEST(RendererFrame, UnchangedScreenSendsNothing) {
    const ScreenCells cells = busyScreen();
    EXPECT_EQ(renderFrame(&cells, cells, {25, 80}, Colours::Sent), "");

    // Changes a terminal cannot show are not sent either.
    ScreenCells zeros = blankScreen();
    at(zeros, 3, 3).ch = 0;
    const ScreenCells blanks = blankScreen();
    EXPECT_EQ(renderFrame(&blanks, zeros, {25, 80}, Colours::Sent), "");
    ScreenCells recoloured = blankScreen(0x1F);
    EXPECT_EQ(renderFrame(&blanks, recoloured, {25, 80}, Colours::Omitted), "");
    EXPECT_NE(renderFrame(&blanks, recoloured, {25, 80}, Colours::Sent), "");
}

TEST(RendererFrame, OnlyChangedCellsAreSent) {
    const ScreenCells before = busyScreen();
    ScreenCells after = before;
    at(after, 2, 5).ch ^= 1;
    at(after, 10, 79).ch ^= 1;
    at(after, 10, 80).ch ^= 1;
    at(after, 11, 1).ch ^= 1;  // right after the last column of the row above
    at(after, 25, 80).ch ^= 1;
    at(after, 17, 33).attr ^= 0x10;  // colour only

    TerminalReplay terminal(25, 80);
    terminal.feed(renderFrame(nullptr, before, {25, 80}, Colours::Sent));
    terminal.feed(renderFrame(&before, after, {25, 80}, Colours::Sent));
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    const std::vector<std::pair<int, int>> expected = {{2, 5},  {10, 79}, {10, 80},
                                                       {11, 1}, {17, 33}, {25, 80}};
    EXPECT_EQ(terminal.written(), expected);
    expectShows(terminal, after, Colours::Sent);
}

TEST(RendererFrame, RenditionIsSentOnlyWhereTheAttributeChanges) {
    ScreenCells cells = blankScreen(0x07);
    put(cells, 5, 1, "red", 0x04);
    put(cells, 5, 4, "RED", 0x04);  // same attribute continues
    put(cells, 6, 10, "b", 0x1E);
    const std::string frame = renderFrame(nullptr, cells, {25, 80}, Colours::Sent);
    // Runs: rows 1-4 and row 5 up to column 0 in grey, "redRED", grey to row 6 col 9, "b",
    // grey to the end: five changes of attribute, each sent once.
    EXPECT_EQ(sequences(frame, 'm'), 5u);

    const ScreenCells before = blankScreen(0x07);
    ScreenCells after = before;
    put(after, 12, 20, "abcdef", 0x07);
    const std::string update = renderFrame(&before, after, {25, 80}, Colours::Sent);
    EXPECT_EQ(sequences(update, 'm'), 1u);  // a frame states its first attribute once
    EXPECT_EQ(sequences(update, 'H'), 1u);  // and one cursor move for one run of cells
}

TEST(RendererFrame, ColoursMapOntoTheAnsiPalette) {
    struct Case {
        const char* name;
        int foreground;  // as given to setColor
        int background;
        Rendition shown;
    };
    const Case cases[] = {
        {"light grey on black", 7, 0, {37, 40, false}},
        {"brown is yellow", 6, 0, {33, 40, false}},
        {"yellow is bright yellow", 14, 0, {93, 40, false}},
        {"dark grey", 8, 0, {90, 40, false}},
        {"light blue", 9, 0, {94, 40, false}},
        {"white on blue", 15, 1, {97, 44, false}},
        {"black on brown", 0, 6, {30, 43, false}},
        {"red on cyan", 4, 3, {31, 46, false}},
        {"background above 7 shows eight below", 14, 9, {93, 44, false}},
        {"blinking yellow", 30, 0, {93, 40, true}},
        {"blinking blue on light red", 17, 12, {34, 41, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextConsole console;
        console.setColor(7, 0);
        console.clear();
        console.locate(8, 10);
        console.setColor(c.foreground, c.background);
        console.write("X");
        TerminalReplay terminal(25, 80);
        terminal.feed(renderFrame(nullptr, console.cells(), {25, 80}, Colours::Sent));
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        EXPECT_EQ(terminal.cell(8, 10).glyph, U'X');
        EXPECT_EQ(terminal.cell(8, 10).rendition, c.shown);
        EXPECT_EQ(terminal.cell(8, 11).rendition, (Rendition{37, 40, false}));
    }
}

TEST(RendererFrame, WithoutColourTheSameTextAndNoRendition) {
    const ScreenCells cells = busyScreen();
    const std::string colour = renderFrame(nullptr, cells, {25, 80}, Colours::Sent);
    const std::string plain = renderFrame(nullptr, cells, {25, 80}, Colours::Omitted);
    EXPECT_EQ(sequences(plain, 'm'), 0u);
    EXPECT_EQ(withoutEscapes(plain), withoutEscapes(colour));
}

TEST(RendererFrame, SmallTerminalGetsOnlyWhatFits) {
    const ScreenCells cells = busyScreen();
    TerminalReplay terminal(20, 60);
    terminal.feed(renderFrame(nullptr, cells, {20, 60}, Colours::Sent));
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.written().size(), 20u * 60u);
    expectShows(terminal, cells, Colours::Sent);

    // Changes outside the terminal are not sent; one inside is.
    ScreenCells after = cells;
    at(after, 21, 1).ch ^= 1;
    at(after, 5, 61).ch ^= 1;
    at(after, 25, 80).ch ^= 1;
    EXPECT_EQ(renderFrame(&cells, after, {20, 60}, Colours::Sent), "");
    at(after, 20, 60).ch ^= 1;
    terminal.feed(renderFrame(&cells, after, {20, 60}, Colours::Sent));
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.written(), (std::vector<std::pair<int, int>>{{20, 60}}));
}

TEST(RendererFrame, TerminalWithoutCellsGetsNothing) {
    EXPECT_EQ(renderFrame(nullptr, busyScreen(), {0, 80}, Colours::Sent), "");
    EXPECT_EQ(renderFrame(nullptr, busyScreen(), {25, 0}, Colours::Sent), "");
    EXPECT_EQ(cursorTo(1, 1, {0, 0}), "");
}

TEST(RendererFrame, EscapeBytesInCellsNeverReachTheTerminalRaw) {
    ScreenCells cells = blankScreen();
    put(cells, 6, 1,
        "\x1b[2J\x1b]0;owned\x07\x9b"
        "31m\r\n\x08");
    for (Colours colours : {Colours::Sent, Colours::Omitted}) {
        const std::string frame = renderFrame(nullptr, cells, {25, 80}, colours);
        TerminalReplay terminal(25, 80);
        terminal.feed(frame);
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        EXPECT_EQ(terminal.bells(), 0);
        EXPECT_EQ(terminal.cell(6, 1).glyph, U'←');
        // Every escape byte starts one of the renderer's own sequences.
        EXPECT_EQ(count(frame, "\x1b"), count(frame, "\x1b["));
        EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos);
    }
}

// ---- Handing the terminal over and back --------------------------------------------------

TEST(RendererTerminal, SetupHidesCursorAndStopsWrapping) {
    TerminalReplay terminal(25, 80);
    terminal.feed(terminalSetup());
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});  // no alternate screen either
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_FALSE(terminal.autowrap());
}

TEST(RendererTerminal, RestoreLeavesCursorAtTheModelCursor) {
    struct Case {
        int row, column;
        TerminalSize area;
        int expectedRow, expectedColumn;
    };
    const Case cases[] = {
        {13, 1, {25, 80}, 13, 1},
        {5, 81, {25, 80}, 5, 80},  // past the right edge shows in the last column
        {20, 70, {20, 60}, 20, 60},
        {3, 81, {30, 120}, 3, 80},
    };
    for (const Case& c : cases) {
        TerminalReplay terminal(c.area.rows, c.area.columns);
        terminal.feed(terminalSetup());
        terminal.feed("\x1b[0;93;44;5m");
        terminal.feed(terminalRestoreAt(c.row, c.column, c.area));
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        EXPECT_EQ(terminal.cursorRow(), c.expectedRow);
        EXPECT_EQ(terminal.cursorColumn(), c.expectedColumn);
        EXPECT_TRUE(terminal.cursorVisible());
        EXPECT_TRUE(terminal.autowrap());
        EXPECT_EQ(terminal.rendition(), Rendition{});
    }
}

// A place below the terminal's last row: the terminal scrolls up as many rows as the place
// lies below it, so that the cursor stands on a fresh line and the last row drawn stays.
TEST(RendererTerminal, RestoreBelowTheLastRowScrollsUpToAFreshLine) {
    const TerminalSize area{17, 80};
    TerminalReplay terminal(area.rows, area.columns);
    terminal.feed(terminalSetup());
    // The cursor last stood higher up: the line feeds start from the last row all the same.
    terminal.feed("\x1b[16;1HBOX\x1b[17;1HBORDER\x1b[2;1H");
    terminal.feed(terminalRestoreAt(19, 5, area));
    EXPECT_EQ(terminal.problems(), std::vector<std::string>(2, "terminal scrolled"));
    EXPECT_EQ(terminal.cell(14, 1).glyph, U'B');
    EXPECT_EQ(terminal.cell(15, 2).glyph, U'O');
    EXPECT_EQ(terminal.cell(15, 6).glyph, U'R');
    EXPECT_EQ(terminal.cell(17, 1).glyph, U' ');
    EXPECT_EQ(terminal.cursorRow(), 17);
    EXPECT_EQ(terminal.cursorColumn(), 5);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
}

TEST(RendererTerminal, RestoreInPlaceDoesNotMoveTheCursor) {
    TerminalReplay terminal(25, 80);
    terminal.feed(terminalSetup());
    terminal.feed("\x1b[17;9H\x1b[0;31;40m");
    terminal.feed(terminalRestore());
    EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
    EXPECT_EQ(terminal.cursorRow(), 17);
    EXPECT_EQ(terminal.cursorColumn(), 9);
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_EQ(terminal.rendition(), Rendition{});
}

}  // namespace
}  // namespace quenlo
