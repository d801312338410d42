// SPDX-License-Identifier: MIT
#include "screen/framed_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlo {
namespace {

// Every cell of the screen before a box is drawn: a dot in green on black, so that any cell
// the box touches (even with a blank) shows up.
constexpr Cell kBackdrop{'.', 2};

// The screen before a box is drawn: the backdrop, and colours 3 on 0 set, which the box
// routine never sets itself, so that the colours it leaves show how far it came.
TextConsole backdrop() {
    TextConsole console;
    // Colour 2 on 0 packs into attribute 2, the value in kBackdrop; with another pair here the
    // untouched cells would no longer compare equal to it.
    console.setColor(2, 0);
    // Rows and columns count from 1. Each row is addressed afresh, so the filling does not depend
    // on where the cursor stands after 80 characters.
    for (int r = 1; r <= kScreenRows; ++r) {
        console.locate(r, 1);
        console.write(std::string(kScreenColumns, '.'));
    }
    console.setColor(3, 0);
    return console;
}

// The twelve arguments as the caller's variables.
using Box = BoxParameters;

// The screen after `box` was drawn on the backdrop; `box` is left as the routine left it.
TextConsole drawnOnBackdrop(Box& box) {
    TextConsole console = backdrop();
    drawFramedBox(console, box);
    return console;
}

// Draws on the caller's console, so that whatever was drawn before a failure can still be read
// after it. An empty result means the routine ran to its end; an exception of another type is not
// caught here and fails the test.
std::optional<QuenloError> drawCatching(TextConsole& console, Box& b) {
    try {
        drawFramedBox(console, b);
    } catch (const QuenloError& e) {
        return e;
    }
    return std::nullopt;
}

// The error box of the program: full width, single line, filled, 14 on 4, rows 14 to 17.
const Box kErrorBox{14, 79, 16, 1, 14, 4, 1, 1, ""};
// A box whose right edge would stand in column 85: its width is corrected to 70.
const Box kBoxPastColumn80{3, 75, 5, 10, 7, 0, 1, 2, ""};
// Columns 10 to 50 on rows 5 to 9 in 15 on 1, filled, with its shadow in column 51 on rows 6
// to 10 and on row 10 in columns 11 to 51.
const Box kShadowedBox{5, 40, 8, 10, 15, 1, 1, 1, "", 1, 8, 0};

// Both rows are included. A range whose last row comes before its first checks nothing, which the
// boxes starting on row 1 rely on (rows 1 to 0). A failing ASSERT leaves only this helper, so the
// calling test goes on.
void expectBackdropRows(const TextConsole& console, int first, int last) {
    for (int r = first; r <= last; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            ASSERT_EQ(console.cell(r, c), kBackdrop) << "row " << r << " column " << c;
        }
    }
}

// The count must not be negative: the cast would turn it into a huge size.
std::string repeated(char ch, int count) {
    return std::string(static_cast<std::size_t>(count), ch);
}

// Rows of a full-width single-line box (columns 1 to 80).
const std::string kSingleTop = "\xDA" + repeated('\xC4', 78) + "\xBF";
// A box's width is the distance from its left to its right edge, not its number of columns: width
// 79 from column 1 ends in column 80, so a row is 1 + 78 + 1 characters.
const std::string kSingleSide = "\xB3" + repeated(' ', 78) + "\xB3";
const std::string kSingleBottom = "\xC0" + repeated('\xC4', 78) + "\xD9";

// Halves are exact in a double, so the .5 cases are true ties. Title placement rests on this
// rounding: rounding halves up would turn 40.5 into 41 and move a full-width title of even length
// one column to the right.
TEST(FramedBox, NearestEvenBreaksTiesTowardsEven) {
    struct Case {
        double x;
        int nearest;
    };
    for (Case c : {Case{15.5, 16}, Case{40.5, 40}, Case{5.5, 6}, Case{6.5, 6}, Case{2.5, 2},
                   Case{0.5, 0}, Case{1.5, 2}, Case{7.0, 7}, Case{2.4, 2}, Case{2.6, 3},
                   Case{-0.5, 0}, Case{-1.5, -2}, Case{-2.5, -2}, Case{-2.6, -3}}) {
        EXPECT_EQ(nearestEven(c.x), c.nearest) << c.x;
    }
}

// The three boxes the program draws: error box, usage box and title panel.
TEST(FramedBox, ProgramBoxesCellByCell) {
    const std::string usage = "Syntax for Quenlo is Quenlo Quenlo.CFG";
    std::string usageRow = kSingleSide;
    // The title starts at nearestEven(79 / 2 + 1) = 40 less 38 / 2 = 19, so in column 21, which is
    // index 20 of the string. As many characters are put in as are taken out, which keeps the row
    // 80 long.
    usageRow.replace(20, usage.size(), usage);  // columns 21 to 58

    struct Case {
        const char* name;
        Box box;
        // The last row is the bottom edge, one below lastInnerRow: 16 gives 17 for the error box.
        int firstRow, lastRow;
        // The attribute is the low three bits of the background times 16, plus the foreground: 4 *
        // 16 + 14 = 78. The title panel's background 9 keeps only 1 of its bits, hence 16 + 14 =
        // 30.
        std::uint8_t attr;
        // One below the title row, even when the title is empty: the title panel has
        // nearestEven((1 + 9) / 2 + 0.5) = 6, so the cursor ends on row 7.
        int cursorRow;
        std::optional<int> titleRow;    // the row that holds the title text, if any
        std::string_view titleRowText;  // views usageRow, which outlives the table
    };
    const Case cases[] = {
        {"error box", kErrorBox, 14, 17, 78, 17, std::nullopt, ""},
        {"usage box", {1, 79, 2, 1, 14, 4, 1, 1, usage}, 1, 3, 78, 3, 2, usageRow},
        {"title panel", {1, 79, 9, 1, 14, 9, 1, 1, ""}, 1, 10, 30, 7, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The routine writes corrections and the emptied title back into its argument, so it gets
        // a copy and the table entry stays available for comparison.
        Box box = c.box;
        const TextConsole console = drawnOnBackdrop(box);

        for (int r = c.firstRow; r <= c.lastRow; ++r) {
            // Later assignments win: a row starts as a plain side row and is then replaced if it
            // is an edge or holds the title.
            std::string expected = kSingleSide;
            if (r == c.firstRow) expected = kSingleTop;
            if (r == c.lastRow) expected = kSingleBottom;
            if (c.titleRow && r == *c.titleRow) expected = c.titleRowText;
            EXPECT_EQ(console.rowText(r), expected) << "row " << r;
            // The row text carries no colours, so the attribute is checked cell by cell, blanks of
            // the interior included.
            for (int col = 1; col <= kScreenColumns; ++col) {
                ASSERT_EQ(console.cell(r, col).attr, c.attr) << "row " << r << " column " << col;
            }
        }
        expectBackdropRows(console, 1, c.firstRow - 1);
        expectBackdropRows(console, c.lastRow + 1, kScreenRows);

        // The title line end (the empty title included) leaves the cursor in column 1.
        EXPECT_EQ(console.row(), c.cursorRow);
        EXPECT_EQ(console.column(), 1);
        EXPECT_EQ(console.foreground(), 7);
        EXPECT_EQ(console.background(), 0);
        EXPECT_EQ(box.title, "");
        EXPECT_EQ(box.topRow, c.box.topRow);
        EXPECT_EQ(box.width, 79);
        EXPECT_EQ(box.lastInnerRow, c.box.lastInnerRow);
        EXPECT_EQ(box.leftColumn, 1);
    }
}

// The corrected numbers are first read from the caller's box, then used to locate the bottom edge.
// Correcting only the variables or only the drawing would therefore fail.
TEST(FramedBox, CorrectionsAreWrittenBackAndUsedForDrawing) {
    struct Case {
        const char* name;
        Box box;
        std::int16_t top, width, last, left;
    };
    // From column 10, width 75 would reach column 85, so it becomes 80 - 10 = 70, while 1 + 79 =
    // 80 just fits. Last inner row 24 is kept with the bottom edge on row 25, but 25 and 30 both
    // drop to 23, which puts the edge on row 24.
    const Case cases[] = {
        {"right edge pulled back to column 80", kBoxPastColumn80, 3, 70, 5, 10},
        {"right edge exactly on column 80", {3, 79, 5, 1, 7, 0, 1, 2, ""}, 3, 79, 5, 1},
        {"last inner row above 24 becomes 23", {3, 10, 30, 5, 7, 0, 1, 2, ""}, 3, 10, 23, 5},
        {"last inner row 25 becomes 23", {3, 10, 25, 5, 7, 0, 1, 2, ""}, 3, 10, 23, 5},
        {"last inner row 24 is kept", {3, 10, 24, 5, 7, 0, 1, 2, ""}, 3, 10, 24, 5},
        {"row and column 0 become 1", {0, 10, 4, 0, 7, 0, 1, 2, ""}, 1, 10, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box box = c.box;
        const TextConsole console = drawnOnBackdrop(box);
        EXPECT_EQ(box.topRow, c.top);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.lastInnerRow, c.last);
        EXPECT_EQ(box.leftColumn, c.left);
        // The bottom edge is written without a line end, so it stays where it was drawn.
        const int bottom = c.last + 1;
        EXPECT_EQ(console.cell(bottom, c.left).ch, 0xC0);
        // The last horizontal piece stands directly before the corner, so an edge drawn one column
        // too short or too long shows here or in the next check.
        EXPECT_EQ(console.cell(bottom, c.left + c.width - 1).ch, 0xC4);
        EXPECT_EQ(console.cell(bottom, c.left + c.width).ch, 0xD9);
        // With the right edge on column 80, as in the first two cases, there is no cell to its
        // right to look at.
        if (c.left + c.width < kScreenColumns) {
            EXPECT_EQ(console.cell(bottom, c.left + c.width + 1), kBackdrop);
        }
    }
}

TEST(FramedBox, TopEdgeOfCorrectedBoxEndsOnColumnEighty) {
    Box box = kBoxPastColumn80;
    const TextConsole console = drawnOnBackdrop(box);
    // Nine dots, the corner in column 10, 69 horizontal pieces in columns 11 to 79 and the corner
    // in column 80 make up the 80 characters.
    EXPECT_EQ(console.rowText(3), repeated('.', 9) + "\xDA" + repeated('\xC4', 69) + "\xBF");
    EXPECT_EQ(console.cell(4, 80).ch, 0xB3);
    // Fill flag 2 leaves the interior alone, so the backdrop here shows that the side stands in
    // column 80 only.
    EXPECT_EQ(console.cell(4, 79), kBackdrop);
}

TEST(FramedBox, BorderStyles) {
    struct Case {
        std::int16_t style;
        std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
    };
    // Style 0 is double throughout and style 1 single. Style 2 combines double horizontals (205)
    // with single verticals (179), style 3 single horizontals (196) with double verticals (186);
    // the corner codes have to change along with them.
    const Case cases[] = {
        {0, 201, 205, 187, 186, 200, 188},
        {1, 218, 196, 191, 179, 192, 217},
        {2, 213, 205, 184, 179, 212, 190},
        {3, 214, 196, 183, 186, 211, 189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Box box{3, 4, 5, 5, 15, 1, c.style, 2, ""};  // columns 5 to 9, rows 3 to 6
        const TextConsole console = drawnOnBackdrop(box);
        // Left column 5 plus width 4 puts the corners in columns 5 and 9, which leaves 6 to 8 for
        // the horizontal pieces.
        for (int col = 6; col <= 8; ++col) {
            EXPECT_EQ(console.cell(3, col).ch, c.horizontal);
            EXPECT_EQ(console.cell(6, col).ch, c.horizontal);
        }
        EXPECT_EQ(console.cell(3, 5).ch, c.topLeft);
        EXPECT_EQ(console.cell(3, 9).ch, c.topRight);
        EXPECT_EQ(console.cell(6, 5).ch, c.bottomLeft);
        EXPECT_EQ(console.cell(6, 9).ch, c.bottomRight);
        for (int r = 4; r <= 5; ++r) {
            EXPECT_EQ(console.cell(r, 5).ch, c.vertical);
            EXPECT_EQ(console.cell(r, 9).ch, c.vertical);
            // The frame takes the box colours: 1 * 16 + 15 = 31.
            EXPECT_EQ(console.cell(r, 5).attr, 31);
            EXPECT_EQ(console.cell(r, 7), kBackdrop);  // fill flag 2 leaves the interior
        }
    }
}

TEST(FramedBox, UnknownStyleLeavesFrameCellsButFillsTitlesAndShadows) {
    // Styles 0 to 3 have frames; -1 and 4 lie directly outside that range, 9 further away.
    for (std::int16_t style : {4, -1, 9}) {
        SCOPED_TRACE(style);
        Box box = kShadowedBox;
        box.borderStyle = style;
        box.title = "Hello";
        const TextConsole console = drawnOnBackdrop(box);
        // Rows 5 and 9 are where the edges would be, corners included.
        for (int col = 10; col <= 50; ++col) {
            EXPECT_EQ(console.cell(5, col), kBackdrop) << col;
            EXPECT_EQ(console.cell(9, col), kBackdrop) << col;
        }
        for (int r = 6; r <= 8; ++r) {
            EXPECT_EQ(console.cell(r, 10), kBackdrop);
            EXPECT_EQ(console.cell(r, 50), kBackdrop);
            // Columns 11 and 49 are the ends of the interior. The title covers only columns 28 to
            // 32, so blanks are expected here on row 7 too.
            EXPECT_EQ(console.cell(r, 11), (Cell{' ', 31}));
            EXPECT_EQ(console.cell(r, 49), (Cell{' ', 31}));
        }
        // Title row nearest(7.0) = 7, column nearest(30) - nearest(2.5) = 28.
        EXPECT_EQ(console.rowText(7).substr(27, 5), "Hello");
        // The lower shadow strip begins one column right of the left edge, and the side strip
        // stands in column 10 + 40 + 1 = 51 from the row below the top. Both appear although the
        // frame they belong to does not.
        EXPECT_EQ(console.cell(10, 11), (Cell{0xB0, 8}));
        EXPECT_EQ(console.cell(6, 51), (Cell{0xB0, 8}));
        EXPECT_EQ(box.title, "");
    }
}

TEST(FramedBox, FillFlagDecidesInteriorAndTitleColours) {
    struct Case {
        std::int16_t fill;
        bool blanked;
        std::uint8_t titleAttr;
    };
    // Flag 1 blanks the interior, flags 0 and 2 keep what was there. Flag 0 also writes the title
    // in 7 on 0 instead of the box colours, so 0 and 2 differ only in the title.
    for (Case c : {Case{0, false, 7}, Case{1, true, 78}, Case{2, false, 78}}) {
        SCOPED_TRACE(c.fill);
        // Interior rows 4 to 6, columns 6 to 24; title row nearest(5.0) = 5, column
        // nearest(15) - nearest(1.5) = 13.
        Box box{3, 20, 6, 5, 14, 4, 1, c.fill, "abc"};
        const TextConsole console = drawnOnBackdrop(box);
        EXPECT_EQ(console.rowText(5).substr(12, 3), "abc");
        for (int col = 13; col <= 15; ++col) EXPECT_EQ(console.cell(5, col).attr, c.titleAttr);
        const Cell interior = c.blanked ? Cell{' ', 78} : kBackdrop;
        for (int r = 4; r <= 6; ++r) {
            // Both ends of each interior row are sampled; the title in columns 13 to 15 touches
            // neither. The frame beside them keeps attribute 78 whatever the flag is.
            EXPECT_EQ(console.cell(r, 6), interior) << r;
            EXPECT_EQ(console.cell(r, 24), interior) << r;
            EXPECT_EQ(console.cell(r, 5), (Cell{0xB3, 78})) << r;
            EXPECT_EQ(console.cell(r, 25), (Cell{0xB3, 78})) << r;
        }
        EXPECT_EQ(console.foreground(), 7);
        EXPECT_EQ(console.background(), 0);
    }
}

TEST(FramedBox, TitleColumnTiesGoToEven) {
    struct Case {
        std::string title;
        int column;
    };
    // The column is 40 - nearestEven(length / 2). Length 3 gives 1.5 -> 2 and length 5 gives 2.5
    // -> 2, so both start in column 38; length 7 gives 3.5 -> 4 and shares column 36 with length
    // 8.
    const Case cases[] = {{"a", 40},      {"ab", 39},      {"abc", 38},     {"abcde", 38},
                          {"abcdef", 37}, {"abcdefg", 36}, {"abcdefgh", 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Box box = kErrorBox;
        box.title = c.title;
        const TextConsole console = drawnOnBackdrop(box);
        std::string expected = kSingleSide;
        // Columns count from 1, string positions from 0.
        expected.replace(static_cast<std::size_t>(c.column - 1), c.title.size(), c.title);
        EXPECT_EQ(console.rowText(16), expected);
    }
}

TEST(FramedBox, TitleRowIsTheMiddleOfTheInteriorRows) {
    struct Case {
        // The interior runs from top + 1 to last, and an even sum of the two makes a tie. Boxes of
        // the same height can thus differ: of rows 15 and 16 the title takes the second, of rows 4
        // and 5 the first.
        std::int16_t top, last;
        int row;
    };
    // nearest((T + B) / 2 + 0.5): 15.5 -> 16, 4.5 -> 4, 5.5 -> 6, 7.0 -> 7, 2.5 -> 2.
    for (Case c : {Case{14, 16, 16}, Case{3, 5, 4}, Case{1, 9, 6}, Case{5, 8, 7}, Case{1, 3, 2}}) {
        SCOPED_TRACE(c.top);
        // Width 40 from column 10 puts a one-character title in column nearestEven(30) -
        // nearestEven(0.5) = 30 - 0.
        Box box{c.top, 40, c.last, 10, 14, 4, 1, 1, "X"};
        const TextConsole console = drawnOnBackdrop(box);
        EXPECT_EQ(console.cell(c.row, 30), (Cell{'X', 78}));
        EXPECT_EQ(console.row(), c.row + 1);
        EXPECT_EQ(console.column(), 1);
    }
}

TEST(FramedBox, TitleMustBeShorterThanTheWidth) {
    // Interior columns 11 to 19 on rows 6 to 8; shadow asked for, width not 79.
    struct Case {
        std::string title;
        bool written;
    };
    // Lengths 9, 10 and 11 surround the width of 10. The nine characters start in column
    // nearestEven(15) - nearestEven(4.5) = 15 - 4 = 11 and fill the interior exactly.
    for (const Case& c :
         {Case{"123456789", true}, Case{"1234567890", false}, Case{"12345678901", false}}) {
        SCOPED_TRACE(c.title);
        Box box{5, 10, 8, 10, 14, 4, 1, 1, c.title, 1, 8, 0};
        const TextConsole console = drawnOnBackdrop(box);
        // The frame ends in column 20 and row 9, so this is the cell where the two shadow strips
        // would meet.
        const Cell shadowCorner = console.cell(10, 21);
        if (c.written) {
            EXPECT_EQ(console.rowText(7).substr(10, 9), c.title);
            EXPECT_EQ(box.title, "");
            EXPECT_EQ(shadowCorner, (Cell{0xB0, 8}));
        } else {
            EXPECT_EQ(console.rowText(7).substr(10, 9), repeated(' ', 9));
            // A title that does not fit stays in the caller's variable and also keeps the shadow
            // from being drawn. Frame and fill are there all the same, and the colours still go
            // back to 7 on 0.
            EXPECT_EQ(box.title, c.title);
            EXPECT_EQ(shadowCorner, kBackdrop);
            for (int r = 6; r <= 9; ++r) EXPECT_EQ(console.cell(r, 21), kBackdrop);
            EXPECT_EQ(console.rowText(10), repeated('.', 80));
        }
        EXPECT_EQ(console.foreground(), 7);
        EXPECT_EQ(console.background(), 0);
    }
}

TEST(FramedBox, ShadowRightAndBelowTheFrame) {
    Box box = kShadowedBox;
    const TextConsole console = drawnOnBackdrop(box);
    const Cell shadow{0xB0, 8};
    for (int r = 6; r <= 9; ++r) EXPECT_EQ(console.cell(r, 51), shadow) << r;
    // The lower strip runs on to column 51, where it closes the corner with the side strip.
    for (int col = 11; col <= 51; ++col) EXPECT_EQ(console.cell(10, col), shadow) << col;
    // The shadow is offset by one row and one column: nothing beside the top edge, nothing below
    // the left edge, nothing beyond column 51.
    EXPECT_EQ(console.cell(5, 51), kBackdrop);
    EXPECT_EQ(console.cell(10, 10), kBackdrop);
    EXPECT_EQ(console.cell(10, 52), kBackdrop);
    EXPECT_EQ(console.cell(9, 50), (Cell{0xD9, 31}));
    expectBackdropRows(console, 11, kScreenRows);
    // No line end follows the shadow, so the cursor stays right after its last cell in column 51.
    EXPECT_EQ(console.row(), 10);
    EXPECT_EQ(console.column(), 52);
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
}

TEST(FramedBox, ShadowOnlyForFlagOneAndWidthOtherThan79) {
    struct Case {
        std::int16_t flag, left, width;
        bool drawn;
    };
    // The flag has to be exactly 1; 2 and -1 do not count as set. Width 79 suppresses the shadow
    // even with flag 1: its right edge in column 80 leaves no column for the side strip.
    for (Case c : {Case{1, 10, 40, true}, Case{0, 10, 40, false}, Case{2, 10, 40, false},
                   Case{-1, 10, 40, false}, Case{1, 1, 79, false}}) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " width " << c.width);
        TextConsole console = backdrop();
        Box box = kShadowedBox;
        box.leftColumn = c.left;
        box.width = c.width;
        box.shadowFlag = c.flag;
        EXPECT_FALSE(drawCatching(console, box).has_value());
        // The first cell of the lower strip, one column right of the left edge, stands for the
        // whole shadow.
        const Cell belowLeft = console.cell(10, c.left + 1);
        EXPECT_EQ(belowLeft, (c.drawn ? Cell{0xB0, 8} : kBackdrop));
    }
}

// Each failure abandons the routine at its own step; what happened before it stays.
TEST(FramedBox, FailuresStopAtTheirStep) {
    struct Geometry {
        std::int16_t top, width, last, left;
    };
    enum Reached { kNothingDrawn, kFrameDrawn, kTitleWritten };
    struct Case {
        const char* name;
        Box box;
        Geometry after;  // the caller's values once the routine has failed
        Reached reached;
        int fg, bg;  // the colours the failure leaves set
    };
    const Case cases[] = {
        {"foreground 32", {0, 85, 30, 0, 32, 4, 1, 1, "t"}, {1, 85, 23, 1}, kNothingDrawn, 3, 0},
        {"background 16", {0, 85, 30, 0, 14, 16, 1, 1, "t"}, {1, 85, 23, 1}, kNothingDrawn, 3, 0},
        {"foreground -1", {2, 10, 4, 2, -1, 4, 1, 1, "t"}, {2, 10, 4, 2}, kNothingDrawn, 3, 0},
        {"top row -1", {-1, 85, 4, 5, 14, 4, 1, 1, "t"}, {-1, 85, 4, 5}, kNothingDrawn, 14, 4},
        {"top row 26", {26, 10, 4, 5, 14, 4, 1, 1, "t"}, {26, 10, 4, 5}, kNothingDrawn, 14, 4},
        {"left column 81", {2, 10, 4, 81, 14, 4, 1, 1, "t"}, {2, 10, 4, 81}, kNothingDrawn, 14, 4},
        {"fill, width 0", {2, 0, 4, 5, 14, 4, 1, 1, "t"}, {2, 0, 4, 5}, kFrameDrawn, 14, 4},
        {"fill, width -3", {2, -3, 4, 5, 14, 4, 9, 1, "t"}, {2, -3, 4, 5}, kFrameDrawn, 14, 4},
        {"shadow colour 40",
         {2, 10, 4, 5, 14, 4, 1, 1, "t", 1, 40, 0},
         {2, 10, 4, 5},
         kTitleWritten,
         14,
         4},
        {"shadow into column 81",
         {2, 69, 4, 11, 14, 4, 1, 1, "t", 1, 8, 0},
         {2, 69, 4, 11},
         kTitleWritten,
         8,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextConsole console = backdrop();
        Box box = c.box;
        const auto error = drawCatching(console, box);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), 5);
        // The failing operation is recorded as a call made by the box routine itself, in its
        // own part of the program.
        EXPECT_EQ(error->where().part(), kFramedBoxPart) << error->where().part().moduleName;
        EXPECT_EQ(box.topRow, c.after.top);
        EXPECT_EQ(box.width, c.after.width);
        EXPECT_EQ(box.lastInnerRow, c.after.last);
        EXPECT_EQ(box.leftColumn, c.after.left);
        EXPECT_EQ(box.title, c.reached == kTitleWritten ? "" : "t");
        EXPECT_EQ(console.foreground(), c.fg);
        EXPECT_EQ(console.background(), c.bg);
        if (c.reached == kNothingDrawn) {
            expectBackdropRows(console, 1, kScreenRows);
            continue;
        }
        const Geometry& g = c.after;
        const bool styled = box.borderStyle == 1;
        EXPECT_EQ(console.cell(g.top, g.left), (styled ? Cell{0xDA, 78} : kBackdrop));
        EXPECT_EQ(console.cell(g.last + 1, g.left), (styled ? Cell{0xC0, 78} : kBackdrop));
        if (c.reached == kFrameDrawn) {
            // The fill failed at its first row before it blanked a cell.
            EXPECT_EQ(console.cell(g.top + 1, g.left + 1), kBackdrop);
            continue;
        }
        EXPECT_EQ(console.cell(g.top + 1, g.left + 1), (Cell{' ', 78}));
        // Title on row nearest(3.5) = 4, column nearest(W / 2 + L) - 0.
        EXPECT_EQ(console.cell(4, nearestEven(g.width / 2.0 + g.left)), (Cell{'t', 78}));
        // Not one shadow cell was drawn.
        EXPECT_EQ(console.cell(g.last + 2, g.left + 1), kBackdrop);
        if (g.left + g.width < kScreenColumns) {
            EXPECT_EQ(console.cell(g.top + 1, g.left + g.width + 1), kBackdrop);
        }
    }
}

}  // namespace
}  // namespace quenlo
