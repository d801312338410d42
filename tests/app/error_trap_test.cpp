// SPDX-License-Identifier: MIT
// The error trap, the fallback report and its texts, and the closing at the end of a run.
#include "app/error_trap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/framed_box.h"
#include "screen/text_console.h"
#include "support/matches_pattern.h"
#include "support/raised_code.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

// The place of a real failure inside the box routine: a foreground it does not take.
Where placeInsideFramedBox() {
    // Foreground 40 lies outside the 0 to 31 that setColor takes, so drawing raises code 5. The
    // place returned is the one the exception carries, which lets the tests below work on a real
    // raise instead of a place they made up.
    TextConsole console;
    BoxParameters box{1, 20, 3, 1, 40, 1, 1, 1, "T"};
    try {
        drawFramedBox(console, box);
    } catch (const QuenloError& failure) {
        EXPECT_EQ(failure.code(), 5);
        return failure.where();
    }
    // Reached only when nothing was raised. The failure is recorded without ending the test, so a
    // place must still be returned; it belongs to the main part and therefore also fails the check
    // for kFramedBoxPart below.
    ADD_FAILURE() << "the box took foreground 40";
    return Where::current();
}

// The texts are compared whole, so a changed letter or capital fails. 255 has a row here although
// its text is the one that codes without a row get.
TEST(MessageText, StandardTextsByCode) {
    const std::pair<int, std::string_view> rows[] = {
        {2, "Syntax error"},
        {3, "RETURN without GOSUB"},
        {4, "Out of DATA"},
        {5, "Illegal function call"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "Duplicate definition"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {16, "String formula too complex"},
        {19, "No RESUME"},
        {20, "RESUME without error"},
        {24, "Device timeout"},
        {25, "Device fault"},
        {27, "Out of paper"},
        {39, "CASE ELSE expected"},
        {40, "Variable required"},
        {50, "FIELD overflow"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {56, "FIELD statement active"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {59, "Bad record length"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {69, "Communication-buffer overflow"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {72, "Disk-media error"},
        {73, "Advanced feature unavailable"},
        {74, "Rename across disks"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {255, "Unprintable error"},
    };
    for (const auto& [code, text] : rows) EXPECT_EQ(messageText(code), text) << code;
}

TEST(MessageText, CodesWithoutARowAreUnprintable) {
    // Together with the table above, this checks each code from 1 to 255 once, so a code that
    // gains a text of its own has to move from here to that table. 0, 256 and -1 lie just outside
    // that range and must get the same text as a gap inside it.
    std::vector<int> without = {1, 8, 12, 15, 17, 18, 21, 22, 23, 26, 60, 65, 66, 0, 256, -1};
    for (int code = 28; code <= 38; ++code) without.push_back(code);
    for (int code = 41; code <= 49; ++code) without.push_back(code);
    for (int code = 77; code <= 254; ++code) without.push_back(code);
    for (int code : without) EXPECT_EQ(messageText(code), "Unprintable error") << code;
}

TEST(FallbackReport, MainPartNamesLine0OfModuleQuenlo) {
    const Where place = Where::current(kMainPart, 42);
    EXPECT_EQ(fallbackReport(53, place),
              "\r\nFile not found in line 0 of module QUENLO   at address 7196:002A\r\n");
    EXPECT_EQ(fallbackReport(1, place),
              "\r\nUnprintable error in line 0 of module QUENLO   at address 7196:002A\r\n");
}

TEST(FallbackReport, InsideTheBoxRoutineNamesItsModuleWithoutALine) {
    // The four digits after the colon follow the line of the raise inside the box routine, which
    // shifts when that source is edited. The pattern therefore fixes the segment and only the form
    // of the offset.
    const Where place = placeInsideFramedBox();
    ASSERT_EQ(place.part(), kFramedBoxPart);
    EXPECT_THAT(fallbackReport(5, place),
                MatchesPattern("\r\nIllegal function call in module FRAMEBOX at address "
                               "E68D:[0-9A-F]{4}\r\n"));
}

TEST(FallbackReport, TheAddressIsThePartsSegmentAndTheLine) {
    struct Case {
        Where place;
        std::string_view location;
    };
    const Case cases[] = {
        {Where::current(kMainPart, 0), "7196:0000"},
        {Where::current(kMainPart, 1), "7196:0001"},
        {Where::current(kMainPart, 0xBEEF), "7196:BEEF"},  // upper-case digits
        {Where::current(kFramedBoxPart, 0x1234), "E68D:1234"},
        {Where::current(kFramedBoxPart, 0xFFFF), "E68D:FFFF"},
        // A line past 65,535 keeps its low 16 bits.
        {Where::current(kMainPart, 0x1002A), "7196:002A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locationText(c.place), c.location) << c.place.line();
    }
    // Places in the code: the default part is the main one, and the location tells the
    // failing operations apart, also on neighbouring lines.
    const Where first = Where::current();
    // Must stay on a line of its own: joined with the declaration above, both places would have
    // the same line and the inequality below would fail.
    const Where second = Where::current();
    EXPECT_EQ(first.part(), kMainPart);
    EXPECT_NE(locationText(first), locationText(second));
    // Two separate failures of the same operation give the same location, so the address is
    // repeatable from one failure to the next.
    EXPECT_EQ(locationText(placeInsideFramedBox()), locationText(placeInsideFramedBox()));
}

TEST(ErrorTrap, TakesOneFailureOfACodeFrom1To255OnceArmed) {
    ErrorTrap trap;
    EXPECT_EQ(trap.currentCode(), 0);
    // A refused failure is still recorded as the current code, and it does not use up the trap:
    // after arm, 255 is taken below.
    EXPECT_FALSE(trap.take(53));  // not armed yet
    EXPECT_EQ(trap.currentCode(), 53);
    trap.arm();
    // Codes on both sides of 1 to 255 are refused even by an armed trap. They come before the 255
    // on purpose, since its being taken afterwards shows that these refusals leave the trap armed.
    for (ErrorCode internal : {0, 256, 300, -1}) {
        EXPECT_FALSE(trap.take(internal)) << internal;
        EXPECT_EQ(trap.currentCode(), internal);
    }
    EXPECT_TRUE(trap.take(255));
    EXPECT_EQ(trap.currentCode(), 255);
    // A second failure is recorded but not taken: it goes to the fallback report.
    EXPECT_FALSE(trap.take(61));
    EXPECT_EQ(trap.currentCode(), 61);
}

TEST(ErrorTrap, EndingClearsTheCodeAndTakesNoFailure) {
    ErrorTrap trap;
    // Armed first, so that the refusal of 53 below is the work of beginEnding and not of a trap
    // that was never armed.
    trap.arm();
    trap.beginEnding();
    EXPECT_EQ(trap.currentCode(), 0);
    EXPECT_FALSE(trap.take(53));
    EXPECT_EQ(trap.currentCode(), 53);
}

TEST(FailureLine, CodeAndTextThenWhatFailedAndWhyWhenKnown) {
    struct Case {
        ErrorCode code;
        std::string subject, reason;
        std::string line;
    };
    // An empty subject or reason drops out together with its colon, as the cases for 5, 57 and 61
    // show. In the case for 76 the first of the two backslashes before x1B is the path's own, and
    // the second begins the spelled-out byte 0x1B.
    const Case cases[] = {
        {53, "Q.CFG", "No such file or directory",
         "quenlo: error 53 (File not found): Q.CFG: No such file or directory\n"},
        {5, "record 3", "", "quenlo: error 5 (Illegal function call): record 3\n"},
        {57, "", "Input/output error", "quenlo: error 57 (Device I/O error): Input/output error\n"},
        {61, "", "", "quenlo: error 61 (Disk full)\n"},
        {1, "", "", "quenlo: error 1 (Unprintable error)\n"},
        // A name read from a file may hold any byte: control bytes are spelled out.
        {76, "C:\\\x1b[2J\nX\x7f", "",
         "quenlo: error 76 (Path not found): C:\\\\x1B[2J\\x0AX\\x7F\n"},
        // Bytes 128 to 255 as the screen shows them, in UTF-8: no C1 control (0x9B is the
        // 8-bit escape sequence introducer) reaches standard error.
        {53, "C:\\M\x9aLL\\\x9b[2J.CFG", "",
         "quenlo: error 53 (File not found): C:\\M\u00dcLL\\\u00a2[2J.CFG\n"},
        {75, "\xc9\xcd\xbb", "\xff", "quenlo: error 75 (Path/File access error): ╔═╗: \u00a0\n"},
    };
    for (const Case& c : cases) {
        // The place is required to build the failure but does not show in the line, so any place
        // serves here.
        EXPECT_EQ(failureLine(QuenloError(c.code, Where::current(), c.subject, c.reason)), c.line);
    }
}

}  // namespace
}  // namespace quenlo::test
