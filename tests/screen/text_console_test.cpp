// SPDX-License-Identifier: MIT
#include "screen/text_console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/raised_code.h"

namespace quenlo {
namespace {

// These tests drive a TextConsole through cursor moves, writes and colour changes, then read back
// its rows, cells and cursor. Each test builds its own console, so no state passes from one to the
// next. Rows and columns count from 1, while the strings from rowText count from 0, so column 75
// is index 74. Cursor column 81 means that column 80 has been filled and the move to the next row
// is still pending. Many of the expected values follow from that pending state and from the fit
// rule, which moves a text that would pass column 80 to the next row.
struct CursorAt {
    int row;
    int column;
};

// Both checks are non-fatal, so a wrong row does not hide a wrong column. Failures are reported at
// these lines, not at the caller's.
void expectCursor(const TextConsole& console, CursorAt at) {
    EXPECT_EQ(console.row(), at.row);
    EXPECT_EQ(console.column(), at.column);
}

TEST(TextConsole, LineOfEightyFillsRowAndMovesToNextWithoutBlankRow) {
    TextConsole console;
    console.clear();
    console.locate(4, 1);
    console.write("x");
    console.locate(3, 1);
    console.writeLine(std::string(80, 'a'));
    EXPECT_EQ(console.rowText(3), std::string(80, 'a'));
    // The 80th character leaves the cursor at column 81 and the line end then makes the one step
    // to row 4. Wrapping as soon as the row was full would give row 5.
    expectCursor(console, {4, 1});
    EXPECT_EQ(console.cell(4, 1).ch, 'x');
}

TEST(TextConsole, CharacterInColumnEightyLeavesCursorInEightyOne) {
    TextConsole console;
    console.clear();
    console.locate(5, 80);
    console.write("a");
    expectCursor(console, {5, 81});
    // Only this next character carries out the pending move: it lands at (6, 1) and leaves the
    // cursor in column 2.
    console.write("b");
    EXPECT_EQ(console.cell(6, 1).ch, 'b');
    expectCursor(console, {6, 2});
}

// Six characters from column 75 end at 75 + 6 - 1 = 80 and stay. Ten would end at 84, so the whole
// text goes to row 8, and row 7 still shows the first text because no part of the second was
// written there.
TEST(TextConsole, FitRuleMovesTextThatWouldPassTheEdge) {
    TextConsole console;
    console.clear();
    console.locate(7, 75);
    console.write("123456");
    console.locate(7, 75);
    console.write("abcdefghij");
    EXPECT_EQ(console.rowText(7).substr(74), "123456");
    EXPECT_EQ(console.rowText(8).substr(0, 10), "abcdefghij");
    expectCursor(console, {8, 11});
}

// A text that starts in column 1 is not moved by the fit rule, however long it is. It is split
// instead: 80 characters on row 5 and 20 on row 6.
TEST(TextConsole, LongTextFromColumnOneContinuesOnNextRows) {
    TextConsole console;
    console.clear();
    console.locate(5, 1);
    console.write(std::string(100, 'z'));
    EXPECT_EQ(console.rowText(5), std::string(80, 'z'));
    // The blank in column 21 shows that the run stopped after exactly 20 characters.
    EXPECT_EQ(console.rowText(6).substr(0, 21), std::string(20, 'z') + " ");
    expectCursor(console, {6, 21});
}

TEST(TextConsole, EndingLineOnRow24ScrollsRowsOneTo24AndKeepsRow25) {
    TextConsole console;
    console.clear();
    console.locate(1, 1);
    console.write("first");
    console.locate(25, 1);
    console.write("bottom");
    // The colour changes after the earlier writes, so the attribute of the row that scrolls in can
    // only come from the colour current at the scroll: 4 * 16 + 14 = 78.
    console.setColor(14, 4);
    console.locate(24, 1);
    console.writeLine("text");
    EXPECT_EQ(console.rowText(23).substr(0, 4), "text");
    EXPECT_EQ(console.rowText(24), std::string(80, ' '));
    EXPECT_EQ(console.cell(24, 1).attr, 78);
    EXPECT_EQ(console.rowText(25).substr(0, 6), "bottom");
    EXPECT_EQ(console.rowText(1).substr(0, 5), std::string(5, ' '));
    expectCursor(console, {24, 1});
}

// The line end on row 25 scrolls only rows 1-24, which takes "second" from row 2 to row 1. The
// cursor does not stay on row 25 but goes to the start of row 24.
TEST(TextConsole, LineOnRow25StaysThereAndScrollsTheRest) {
    TextConsole console;
    console.clear();
    console.locate(2, 1);
    console.write("second");
    console.locate(25, 1);
    console.writeLine("last");
    EXPECT_EQ(console.rowText(25).substr(0, 4), "last");
    EXPECT_EQ(console.rowText(1).substr(0, 6), "second");
    expectCursor(console, {24, 1});
}

TEST(TextConsole, LocateAndSetColorCheckTheirRanges) {
    TextConsole console;
    console.clear();
    // This is the largest position allowed. It is also the one that must survive each refused call
    // below, since a failed locate may not move the cursor at all.
    console.locate(25, 80);
    struct Case {
        int row, column;
    };
    for (Case bad : {Case{0, 1}, Case{26, 1}, Case{1, 0}, Case{1, 81}, Case{-1, 5}}) {
        EXPECT_EQ(test::raisedCode([&] { console.locate(bad.row, bad.column); }), 5)
            << bad.row << "," << bad.column;
        expectCursor(console, {25, 80});
    }
    console.setColor(31, 0);
    // A foreground of 16 or more sets the top bit of the attribute and keeps its low four bits: 31
    // gives 128 + 15 = 143.
    EXPECT_EQ(console.attribute(), 143);
    // Case is reused for colours here: row holds the foreground and column the background.
    for (Case bad : {Case{32, 0}, Case{0, 16}, Case{-1, 0}, Case{0, -1}}) {
        EXPECT_EQ(test::raisedCode([&] { console.setColor(bad.row, bad.column); }), 5);
        EXPECT_EQ(console.attribute(), 143);
    }
}

// The attribute has room for three background bits, so 9 counts as 9 & 7 = 1 and gives 1 * 16 + 14
// = 30. background() still returns the 9 that was set.
TEST(TextConsole, BackgroundAboveSevenShowsItsLowThreeBits) {
    TextConsole console;
    console.setColor(14, 9);
    EXPECT_EQ(console.attribute(), 30);
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 9);
}

// A number is followed by a blank, and a blank stands where a negative number has its minus sign.
TEST(TextConsole, IntegerDisplayForm) {
    EXPECT_EQ(integerDisplayForm(0), " 0 ");
    EXPECT_EQ(integerDisplayForm(-1), "-1 ");
    EXPECT_EQ(integerDisplayForm(53), " 53 ");
    EXPECT_EQ(integerDisplayForm(-32768), "-32768 ");
    TextConsole console;
    console.clear();
    console.locate(1, 78);
    console.writeInteger(53);  // four characters do not fit from column 78
    // 78 + 4 - 1 = 81 is one column too many, so the number moves whole, with its leading blank in
    // column 1.
    EXPECT_EQ(console.rowText(2).substr(0, 4), " 53 ");
}

TEST(TextConsole, ClearUsesCurrentColoursAndHomesCursor) {
    TextConsole console;
    console.setColor(14, 4);
    // The cursor is moved away first, otherwise a clear that left it alone could pass unnoticed.
    console.locate(9, 9);
    console.clear();
    for (const Cell& cell : console.cells()) EXPECT_EQ(cell, (Cell{' ', 78}));
    expectCursor(console, {1, 1});
}

TEST(TextConsole, EmptyLineOnlyMovesTheCursor) {
    TextConsole console;
    console.clear();
    // The snapshot shows that an empty line writes nothing, not even blanks. Row 10 is above row
    // 24, so the line end does not scroll either.
    const ScreenCells before = console.cells();
    console.locate(10, 5);
    console.writeLine("");
    EXPECT_EQ(console.cells(), before);
    expectCursor(console, {11, 1});
}

TEST(TextConsole, BellCodeAndBeepRingWithoutTouchingCells) {
    int rings = 0;
    // The callback counts through a reference, so rings is declared before the console and
    // outlives it.
    TextConsole console([&] { ++rings; });
    console.clear();
    console.locate(3, 3);
    console.write(std::string("a\ab"));
    console.beep();
    EXPECT_EQ(rings, 2);
    // The letters stand side by side in columns 3 and 4, so the bell code took up no column
    // between them.
    EXPECT_EQ(console.rowText(3).substr(2, 2), "ab");
}

// Each control code that moves the cursor without writing, from a given cursor, and where
// the cursor ends up.
TEST(TextConsole, ControlCodesMoveTheCursor) {
    struct Case {
        char code;
        CursorAt from;
        CursorAt to;
    };
    // Code 9 goes to the next column of the form 8n + 1, so 8 gives 9, but 9 itself gives 17, and
    // 80 gives 81. Codes 10 and 13 both go to the start of the next row, and 11 goes to (1, 1).
    const Case cases[] = {
        {9, {3, 1}, {3, 9}},  {9, {3, 8}, {3, 9}},  {9, {3, 9}, {3, 17}}, {9, {3, 80}, {3, 81}},
        {10, {3, 5}, {4, 1}}, {13, {3, 5}, {4, 1}}, {11, {7, 7}, {1, 1}}, {28, {3, 5}, {3, 6}},
        {29, {3, 5}, {3, 4}}, {30, {5, 5}, {4, 5}}, {31, {5, 5}, {6, 5}},
    };
    for (const Case& c : cases) {
        TextConsole console;
        console.clear();
        console.locate(c.from.row, c.from.column);
        console.write(std::string(1, c.code));
        EXPECT_EQ(console.row(), c.to.row)
            << int(c.code) << " from " << c.from.row << "," << c.from.column;
        EXPECT_EQ(console.column(), c.to.column)
            << int(c.code) << " from " << c.from.row << "," << c.from.column;
    }
}

// The four cursor codes (28 right, 29 left, 30 up, 31 down) at the edges their rules name:
// rows 1, 2, 23, 24 and 25; columns 1 and 80, and 81, where a character written in column 80
// leaves the cursor. None of them writes a cell or scrolls.
TEST(TextConsole, CursorCodesAtTheEdges) {
    struct Case {
        CursorAt from;
        CursorAt right, left, up, down;
    };
    // Right from column 80 or 81 goes on to the next row, except on rows 24 and 25, where it ends
    // in column 80. Left from column 1 goes back to column 80 of the row above, except on rows 1
    // and 25. Up and down keep the column, even 81, and do not cross between rows 24 and 25.
    const Case cases[] = {
        {{1, 1}, {1, 2}, {1, 1}, {1, 1}, {2, 1}},
        {{1, 80}, {2, 1}, {1, 79}, {1, 80}, {2, 80}},
        {{1, 81}, {2, 1}, {1, 80}, {1, 81}, {2, 81}},
        {{2, 1}, {2, 2}, {1, 80}, {1, 1}, {3, 1}},
        {{23, 1}, {23, 2}, {22, 80}, {22, 1}, {24, 1}},
        {{23, 80}, {24, 1}, {23, 79}, {22, 80}, {24, 80}},
        {{23, 81}, {24, 1}, {23, 80}, {22, 81}, {24, 81}},
        {{24, 1}, {24, 2}, {23, 80}, {23, 1}, {24, 1}},
        {{24, 80}, {24, 80}, {24, 79}, {23, 80}, {24, 80}},
        {{24, 81}, {24, 80}, {24, 80}, {23, 81}, {24, 81}},
        {{25, 1}, {25, 2}, {25, 1}, {25, 1}, {25, 1}},
        {{25, 80}, {25, 80}, {25, 79}, {25, 80}, {25, 80}},
        {{25, 81}, {25, 80}, {25, 80}, {25, 81}, {25, 81}},
    };
    for (const Case& c : cases) {
        const std::pair<char, CursorAt> moves[] = {
            {28, c.right}, {29, c.left}, {30, c.up}, {31, c.down}};
        for (const auto& [code, to] : moves) {
            TextConsole console;
            console.clear();
            // Set after the clear, so that filler cells, with attribute 2, can be told from cells
            // that were merely cleared.
            console.setColor(2, 0);
            // Column 81 is reached by a character written in column 80, from column 1 so
            // that the fit rule does not move the text.
            const bool past = c.from.column == 81;
            console.locate(c.from.row, past ? 1 : c.from.column);
            const ScreenCells before = console.cells();
            const std::string filler = past ? std::string(80, 'a') : std::string();
            console.write(filler + code);
            SCOPED_TRACE(::testing::Message()
                         << int(code) << " from " << c.from.row << "," << c.from.column);
            expectCursor(console, to);
            ScreenCells expected = before;
            for (int col = 1; col <= static_cast<int>(filler.size()); ++col) {
                // The cells form one sequence, row after row, and both coordinates count from 1,
                // hence the two subtractions.
                expected[static_cast<std::size_t>((c.from.row - 1) * kScreenColumns + col - 1)] =
                    Cell{'a', 2};
            }
            EXPECT_EQ(console.cells(), expected);
        }
    }
}

// A run of characters that a cursor code has moved to column 80 within one write: the first
// fills column 80, the rest goes on from column 1 of the next row.
TEST(TextConsole, ARunReachingColumnEightyAfterACursorCodeGoesOnOnTheNextRow) {
    TextConsole console;
    console.clear();
    console.locate(3, 1);
    // The code has a literal of its own because a hex escape takes in every hex digit that
    // follows, and a and b are hex digits. The 78 characters leave the cursor at 79, and the code
    // moves it to 80.
    console.write(std::string(78, 'x') + "\x1c" + "ab");
    EXPECT_EQ(console.cell(3, 79).ch, ' ');
    EXPECT_EQ(console.cell(3, 80).ch, 'a');
    EXPECT_EQ(console.cell(4, 1).ch, 'b');
    EXPECT_EQ(console.row(), 4);
    EXPECT_EQ(console.column(), 2);
}

// Row 25 is left out of the clearing as it is left out of scrolling, and the cursor goes home to
// (1, 1).
TEST(TextConsole, FormFeedBlanksRowsOneTo24Only) {
    TextConsole console;
    console.clear();
    console.locate(25, 1);
    console.write("keep");
    console.locate(12, 1);
    console.write("gone");
    console.write("\f");
    EXPECT_EQ(console.rowText(12), std::string(80, ' '));
    EXPECT_EQ(console.rowText(25).substr(0, 4), "keep");
    expectCursor(console, {1, 1});
}

TEST(TextConsole, OtherLowCodesAreGlyphs) {
    TextConsole console;
    console.clear();
    console.locate(1, 1);
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    console.write(std::string("\0\x01\x08\x1b\x7f\xff", 6));
    const std::string row = console.rowText(1);
    EXPECT_EQ(row.substr(0, 6), std::string("\0\x01\x08\x1b\x7f\xff", 6));
    expectCursor(console, {1, 7});
}

}  // namespace
}  // namespace quenlo
