// SPDX-License-Identifier: MIT
#include "screen/conversion_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_layout.h"

namespace quenlo {
namespace {

// `count` must not be negative: the cast would turn it into a huge size, and the string
// constructor would throw.
std::string repeated(char ch, int count) {
    return std::string(static_cast<std::size_t>(count), ch);
}

// A row inside the panel: the side borders on columns 1 and 80, `text` from `column`.
std::string panelRow(int column, const std::string& text) {
    // 1 + 78 + 1 characters make the full 80-column row, so a comparison with it covers both
    // borders and the blanks too.
    std::string row = "\xB3" + repeated(' ', 78) + "\xB3";
    // Columns count from 1, string positions from 0. As many characters go as come in, so the row
    // stays 80 long while `text` ends by column 80; a longer one would overwrite the right border
    // and lengthen the row.
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

// A screen with content everywhere in 2 on 0, as left by earlier output; colours then 7 on 0.
TextConsole consoleWithOldContent() {
    TextConsole console;
    console.setColor(2, 0);
    // Each row is filled from column 1 to 80, so a cell that the panel fails to overwrite shows up
    // as '#' or in attribute 2.
    for (int r = 1; r <= kScreenRows; ++r) {
        console.locate(r, 1);
        console.write(repeated('#', kScreenColumns));
    }
    console.setColor(7, 0);
    return console;
}

TEST(TitlePanel, RowsOneToElevenHoldThePanel) {
    TextConsole console = consoleWithOldContent();
    drawTitlePanel(console, "2.0R");

    const std::string title = "PCBoard DIR.LST to TOVARIN dat file converter - V2.0R";
    // The two parts of rows 3 and 5 meet on column 33 (1 + 31 + 1), where row 4 has its bar: its
    // 31 characters of text and blanks fill columns 2 to 32.
    const std::pair<int, std::string> rows[] = {
        {1, "\xDA" + repeated('\xC4', 78) + "\xBF"},
        {2, panelRow(6, title)},
        {3, "\xC3" + repeated('\xC4', 31) + "\xC2" + repeated('\xC4', 46) + "\xB4"},
        {4, panelRow(2, "Location of your DIR.LST file  \xB3 ")},
        {5, "\xC3" + repeated('\xC4', 31) + "\xC1" + repeated('\xC4', 46) + "\xB4"},
        {6, panelRow(2, " Directory path                : ")},
        {7, panelRow(2, " Disk path                     : ")},
        {8, panelRow(2, " Directory description         : ")},
        {9, panelRow(2, " Output file                   : ")},
        {10, "\xC0" + repeated('\xC4', 78) + "\xD9"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(console.rowText(row), text) << "row " << row;
    // The length is pinned first because the next check cuts out 53 characters by position.
    ASSERT_EQ(title.size(), 53u);
    EXPECT_EQ(console.rowText(2).substr(5, 53), title);  // columns 6 to 58
}

TEST(TitlePanel, ColumnThirtyThreeCarriesTheRuleAndTheColons) {
    TextConsole console = consoleWithOldContent();
    drawTitlePanel(console, "2.0R");
    // The codes are those of the row strings above, in decimal: 194 is \xC2, 179 is \xB3 and 193
    // is \xC1.
    const std::pair<int, std::uint8_t> rule[] = {{3, 194}, {4, 179}, {5, 193}, {6, ':'},
                                                 {7, ':'}, {8, ':'}, {9, ':'}};
    for (const auto& [row, ch] : rule) EXPECT_EQ(console.cell(row, 33).ch, ch) << "row " << row;
    for (int row = 6; row <= 9; ++row) EXPECT_EQ(console.cell(row, 34).ch, ' ');
}

TEST(TitlePanel, InformationLineAndBlankRowsBelow) {
    TextConsole console = consoleWithOldContent();
    drawTitlePanel(console, "2.0R");
    // Only the presence of something other than blanks is asked for, so the wording of row 11 can
    // change without this test.
    const std::string info = console.rowText(11);
    EXPECT_NE(info.find_first_not_of(' '), std::string::npos) << "row 11 carries words";
    for (int row = 12; row <= kScreenRows; ++row) {
        EXPECT_EQ(console.rowText(row), repeated(' ', 80)) << "row " << row;
    }
}

TEST(TitlePanel, AttributesAndFinalColours) {
    TextConsole console = consoleWithOldContent();
    drawTitlePanel(console, "2.0R");
    struct Band {
        int first, last;
        // Foreground plus 16 times the background, whose 8 is dropped: 14 on 9 gives 14 + 16 * 1 =
        // 30, the same as 14 on 1.
        std::uint8_t attr;
    };
    // 14 on 9 (the box) and 14 on 1 (the texts) both show as 30; row 11 is 4 on 7.
    for (Band band : {Band{1, 10, 30}, Band{11, 11, 4 + 16 * 7}, Band{12, 25, 7}}) {
        for (int row = band.first; row <= band.last; ++row) {
            for (int col = 1; col <= kScreenColumns; ++col) {
                // ASSERT ends the test at the first wrong cell; a wrong band could otherwise
                // report hundreds of them.
                ASSERT_EQ(console.cell(row, col).attr, band.attr)
                    << "row " << row << " column " << col;
            }
        }
    }
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 1);
}

TEST(TitlePanel, VersionIsWrittenUnchangedAndSeparatorFollowsOnRowThree) {
    // Up to 25 characters the title line ends on column 79 at the latest.
    for (const std::string version : {"2.0R", " 2.0R  ", "1234567890123456789012345"}) {
        SCOPED_TRACE(version);
        TextConsole console = consoleWithOldContent();
        drawTitlePanel(console, version);
        // The fixed text is 49 characters, so a version of 25 makes 74, which from column 6 ends
        // on column 79 and leaves column 80 to the border.
        const std::string title = "PCBoard DIR.LST to TOVARIN dat file converter - V" + version;
        EXPECT_EQ(console.rowText(2), panelRow(6, title));
        EXPECT_EQ(console.rowText(3),
                  "\xC3" + repeated('\xC4', 31) + "\xC2" + repeated('\xC4', 46) + "\xB4");
        // The row after the separator still starts with its border and label, so the title's
        // length has not shifted what follows.
        EXPECT_EQ(console.rowText(4).substr(0, 2), "\xB3L");
    }
}

TEST(OutputName, ABlankOnColumn34ThenTheNameInTheCurrentColours) {
    const std::string label = " Output file                   : ";
    for (const std::string name : {"1.dat", "12.dat", "10000000.dat"}) {
        SCOPED_TRACE(name);
        TextConsole console = consoleWithOldContent();
        drawTitlePanel(console, "2.0R");
        console.setColor(7, 0);  // other colours than the label's, so the blank shows
        showOutputName(console, name);
        std::string expected = panelRow(2, label);
        // The label takes columns 2 to 34 with its closing blank, so the name starts on column 35.
        expected.replace(35 - 1, name.size(), name);
        EXPECT_EQ(console.rowText(9), expected);
        // For "1.dat" this is 34 + 5 = 39, for "10000000.dat" 34 + 12 = 46.
        const int last = 34 + static_cast<int>(name.size());
        for (int col = 1; col <= kScreenColumns; ++col) {
            // Column 34 counts as written: it holds a blank before and after, so only its
            // attribute, 7 instead of 30, tells that it was written again.
            const bool written = col >= 34 && col <= last;
            EXPECT_EQ(console.cell(9, col).attr, written ? 7 : 30) << "column " << col;
        }
        // The cursor ends at the start of the row below the name.
        EXPECT_EQ(console.row(), 10);
        EXPECT_EQ(console.column(), 1);
    }
}

// The console is handed back on row 13 in light grey on black, whatever the panel left: the
// colours the prompt after the run is written in.
TEST(NormalEnd, HandsBackRowThirteenInLightGreyOnBlack) {
    TextConsole console = consoleWithOldContent();
    drawTitlePanel(console, "2.0R");
    // Before the end is shown the cursor stands on row 10 and the panel has set 14 on 1, so
    // neither the row nor the colours checked below are there already.
    showOutputName(console, "1.dat");
    showNormalEnd(console);
    EXPECT_EQ(console.foreground(), colour::kLightGrey);
    EXPECT_EQ(console.background(), colour::kBlack);
    EXPECT_EQ(console.row(), layout::kEndRow);
    EXPECT_EQ(console.column(), 1);
}

}  // namespace
}  // namespace quenlo
