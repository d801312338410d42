// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "screen/conversion_screen.h"

namespace quenlo {
namespace {

// Attribute 2 occurs neither in the boxes (78) nor after a reset to 7 on 0, so an overwritten cell
// is recognised even if its character were the same.
constexpr Cell kOldContent{'#', 2};

// A screen that already shows output everywhere (in 2 on 0), colours then back to 7 on 0.
TextConsole consoleWithOldContent() {
    TextConsole console;
    console.setColor(2, 0);
    for (int r = 1; r <= kScreenRows; ++r) {
        console.locate(r, 1);
        console.write(std::string(kScreenColumns, '#'));
    }
    console.setColor(7, 0);
    return console;
}

// Both rows are included. A failing ASSERT ends this helper at the first changed cell, not the
// test that called it.
void expectRowsUntouched(const TextConsole& console, int first, int last) {
    for (int r = first; r <= last; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            ASSERT_EQ(console.cell(r, c), kOldContent) << "row " << r << " column " << c;
        }
    }
}

std::string repeated(char ch, int count) {
    return std::string(static_cast<std::size_t>(count), ch);
}

const std::string kTop = "\xDA" + repeated('\xC4', 78) + "\xBF";
const std::string kBottom = "\xC0" + repeated('\xC4', 78) + "\xD9";

// A side row of the box with the text starting in the given column, counted from 1. An empty text
// leaves the row blank, and the column then has no effect.
std::string boxRow(int column, const std::string& text) {
    std::string row = "\xB3" + repeated(' ', 78) + "\xB3";
    if (!text.empty()) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

void expectErrorBox(const TextConsole& console, const std::string& row15,
                    const std::string& row16) {
    EXPECT_EQ(console.rowText(14), kTop);
    EXPECT_EQ(console.rowText(15), row15);
    EXPECT_EQ(console.rowText(16), row16);
    EXPECT_EQ(console.rowText(17), kBottom);
    // The row texts say nothing about colours: each cell, blanks and frame included, must have 4 *
    // 16 + 14 = 78.
    for (int r = 14; r <= 17; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            ASSERT_EQ(console.cell(r, c).attr, 78) << "row " << r << " column " << c;
        }
    }
    expectRowsUntouched(console, 1, 13);
    expectRowsUntouched(console, 18, kScreenRows);
}

// The colours and cursor position that a drawing routine leaves for whatever is written next.
struct Ending {
    int fg, bg, row, column;
};

void expectEnding(const TextConsole& console, Ending e) {
    EXPECT_EQ(console.foreground(), e.fg);
    EXPECT_EQ(console.background(), e.bg);
    EXPECT_EQ(console.row(), e.row);
    EXPECT_EQ(console.column(), e.column);
}

TEST(ErrorReporter, KnownCodesWriteCodeAndMeaning) {
    struct Case {
        ErrorCode code;
        std::string meaning;
        int column;
        Ending ending;
    };
    // Most codes end with the colours back at 7 on 0 and the cursor two rows below the bottom edge
    // on row 17.
    const Ending restored{7, 0, 19, 1};
    // Codes 62 and 76 are expected to end differently: still in the box colours, with the cursor
    // on row 17, directly after the row of the meaning.
    const Ending boxColours{14, 4, 17, 1};
    // Meanings start in column 23 whatever their length, except for code 4, which starts in 29.
    // The blanks at the end of some texts make no difference in the row comparison, as the box is
    // blank there anyway.
    const Case cases[] = {
        {4, "Meaning : Out of data", 29, restored},
        {52, "Meaning : Bad file name or number", 23, restored},
        {53, "Meaning : File not found ", 23, restored},
        {61, "Meaning : Your disk is full", 23, restored},
        {62, "Meaning : Input past end of file", 23, boxColours},
        {64, "Meaning : Bad file name", 23, restored},
        {70, "Meaning : Permission denied ", 23, restored},
        {71, "Meaning : DISK NOT READY ", 23, restored},
        {72, "Meaning : Disk or media error ", 23, restored},
        {75, "Meaning : Path / file access error ", 23, restored},
        {76, "Meaning : Path not found ", 23, boxColours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TextConsole console = consoleWithOldContent();
        std::string boxTitle;
        drawErrorBox(console, boxTitle, c.code);
        // The line starts in column 25 for one-digit and two-digit codes alike; only its end
        // moves, from column 52 to 53.
        const std::string codeLine = "Error code [ " + std::to_string(c.code) + " ] has occored";
        expectErrorBox(console, boxRow(25, codeLine), boxRow(c.column, c.meaning));
        expectEnding(console, c.ending);
    }
}

TEST(ErrorReporter, CodeFiftyThreeLineFillsColumns25To53) {
    TextConsole console = consoleWithOldContent();
    std::string boxTitle;
    drawErrorBox(console, boxTitle, 53);
    EXPECT_EQ(console.rowText(15).substr(24, 29), "Error code [ 53 ] has occored");
    // The blanks on both sides pin the line to exactly 29 characters.
    EXPECT_EQ(console.cell(15, 24).ch, ' ');
    EXPECT_EQ(console.cell(15, 54).ch, ' ');
    EXPECT_EQ(console.rowText(16).substr(22, 25), "Meaning : File not found ");
}

TEST(ErrorReporter, UnknownCodesGetTheGenericLineAndNoMeaning) {
    // None of these is in the table of known codes; 55 lies between two that are. The longest
    // number, 255, shows that the start in column 20 does not depend on the digits.
    for (ErrorCode code : {5, 1, 14, 55, 255}) {
        SCOPED_TRACE(code);
        TextConsole console = consoleWithOldContent();
        std::string boxTitle;
        drawErrorBox(console, boxTitle, code);
        const std::string line =
            "Unknown error code [ " + std::to_string(code) + " ] please notify author";
        // Row 16 stays a blank side row, since an unknown code has no meaning to show.
        expectErrorBox(console, boxRow(20, line), boxRow(1, ""));
        expectEnding(console, {7, 0, 19, 1});
    }
}

TEST(ErrorReporter, CodeFiveLineFillsColumns20To64) {
    TextConsole console = consoleWithOldContent();
    std::string boxTitle;
    drawErrorBox(console, boxTitle, 5);
    EXPECT_EQ(console.rowText(15).substr(19, 45), "Unknown error code [ 5 ] please notify author");
    EXPECT_EQ(console.cell(15, 65).ch, ' ');
}

TEST(UsageBox, DrawsTheUsageTextOnRowsOneToThree) {
    TextConsole console = consoleWithOldContent();
    // Clears in 7 on 0, the colours the helper left set, so the rows below the box can be expected
    // as blanks with attribute 7 instead of the old content.
    console.clear();
    // A title from earlier use must neither appear in the box nor survive the call.
    std::string boxTitle = "left over";
    drawUsageBox(console, boxTitle);

    const std::string usage = "Syntax for Quenlo is Quenlo Quenlo.CFG";
    ASSERT_EQ(usage.size(), 38u);
    EXPECT_EQ(console.rowText(1), kTop);
    EXPECT_EQ(console.rowText(2), boxRow(21, usage));  // columns 21 to 58
    EXPECT_EQ(console.rowText(3), kBottom);
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            ASSERT_EQ(console.cell(r, c).attr, 78) << "row " << r << " column " << c;
        }
    }
    for (int r = 4; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            ASSERT_EQ(console.cell(r, c), (Cell{' ', 7})) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(boxTitle, "");
    // The cursor ends two rows below the bottom edge on row 3, the same distance as after most
    // error boxes.
    expectEnding(console, {7, 0, 5, 1});
}

}  // namespace
}  // namespace quenlo
