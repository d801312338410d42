// SPDX-License-Identifier: MIT
// The live output cut into the pieces a Windows console takes (Wine's passes them through):
// played back on a model terminal, the pieces leave exactly what the uncut bytes leave, and
// each piece keeps the rules Wine's console needs.
#include "host/console_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/conversion_screen.h"
#include "screen/renderer.h"
#include "screen/text_console.h"
#include "support/terminal_replay.h"

namespace quenlo::test {
namespace {

// ESC 7 and ESC 8: the cursor saved and restored.
const std::string kSaveCursor =
    "\x1b"
    "7";
const std::string kRestoreCursor =
    "\x1b"
    "8";

// The characters of a piece as Wine counts them: every byte of an escape sequence, every
// UTF-16 unit of text (the final carriage return left out).
int wineCount(std::string_view piece) {
    int count = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const auto byte = static_cast<unsigned char>(piece[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
        count += byte >= 0xF0 ? 2 : 1;
    }
    return count;
}

// Every rule of a written piece, for a console `width` wide; empty when all hold.
std::string brokenRule(const ConsolePiece& piece, int width) {
    if (piece.kind != ConsolePiece::Kind::Write) return {};
    const std::string& bytes = piece.bytes;
    if (bytes.size() < 2 || bytes.back() != '\r') return "does not end with a carriage return";
    const std::string_view body(bytes.data(), bytes.size() - 1);
    if (body.rfind("\x1b[", 0) != 0) return "does not begin with an escape sequence";
    const std::size_t end =
        body.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (end == std::string_view::npos || body[end] != 'H') return "does not begin with a move";
    if (body.find('\n') != std::string_view::npos) return "holds a line feed";
    if (body.find('\r') != std::string_view::npos) return "holds a carriage return inside";
    if (body.back() == ' ') return "ends with a blank";
    if (wineCount(body) > std::max(width, kMinimumPieceWidth)) {
        return "holds " + std::to_string(wineCount(body)) + " characters";
    }
    return {};
}

std::string moveTo(CellPlace at) {
    return "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
}

// Plays `pieces` back as the Windows terminal writes them: a scroll is the console's cursor
// put at its place, then a line feed and a carriage return; when the terminal is handed back,
// its cursor is put where the cutter says it stands.
void play(TerminalReplay& terminal, const std::vector<ConsolePiece>& pieces, CellPlace end) {
    for (const ConsolePiece& piece : pieces) {
        if (piece.kind == ConsolePiece::Kind::Write) {
            terminal.feed(piece.bytes);
        } else {
            terminal.feed(moveTo(piece.at) + "\n\r");
        }
    }
    terminal.feed(moveTo(end));
}

::testing::AssertionResult sameTerminal(const TerminalReplay& want, const TerminalReplay& got) {
    for (int row = 1; row <= want.rows(); ++row) {
        for (int column = 1; column <= want.columns(); ++column) {
            const ReplayCell& a = want.cell(row, column);
            const ReplayCell& b = got.cell(row, column);
            if (a.glyph != b.glyph || !(a.rendition == b.rendition)) {
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << ": U+" << std::hex
                       << static_cast<unsigned>(b.glyph) << " instead of U+"
                       << static_cast<unsigned>(a.glyph) << std::dec << ", colours "
                       << b.rendition.foreground << "/" << b.rendition.background << " instead of "
                       << a.rendition.foreground << "/" << a.rendition.background;
            }
        }
    }
    if (want.cursorRow() != got.cursorRow() || want.cursorColumn() != got.cursorColumn()) {
        return ::testing::AssertionFailure()
               << "cursor " << got.cursorRow() << "," << got.cursorColumn() << " instead of "
               << want.cursorRow() << "," << want.cursorColumn();
    }
    if (want.cursorVisible() != got.cursorVisible() || want.autowrap() != got.autowrap() ||
        !(want.rendition() == got.rendition()) || want.bells() != got.bells()) {
        return ::testing::AssertionFailure() << "modes, rendition or bells differ";
    }
    return ::testing::AssertionSuccess();
}

// A conversion screen with a record on its progress rows.
TextConsole panel(const std::string& directoryPath) {
    TextConsole console;
    drawTitlePanel(console, "2.0R");
    showListPath(console, "C:\\PCB\\M\x9aLL\\DIR.LST");
    showField(console, ProgressRow::DirectoryPath, directoryPath);
    showField(console, ProgressRow::DiskPath, "D:\\FILES\\\x01\x02\xb0\xdb");
    showField(console, ProgressRow::Description, "Area of the month");
    showOutputName(console, "12.dat");
    return console;
}

struct Case {
    const char* what;
    TerminalSize area;
    std::string bytes;
    bool scrolls;
};

std::vector<Case> cases() {
    const TextConsole first = panel("C:\\PCB\\DIR1");
    const TextConsole second = panel("C:\\PCB\\DIR2 and more");
    TextConsole ended = panel("C:\\PCB\\DIR2 and more");
    showNormalEnd(ended);
    std::string box;
    TextConsole failed = panel("C:\\PCB\\DIR3");
    drawErrorBox(failed, box, 53);

    const TerminalSize full{25, 80};
    const TerminalSize small{12, 80};
    const TerminalSize narrow{25, 40};
    std::vector<Case> all;
    all.push_back({"the first frame with its setup and the restore", full,
                   terminalSetup() + renderFrame(nullptr, first.cells(), full, Colours::Sent) +
                       terminalRestoreAt(13, 1, full),
                   false});
    all.push_back({"a frame of the cells that changed", full,
                   terminalSetup() + renderFrame(nullptr, first.cells(), full, Colours::Sent) +
                       renderFrame(&first.cells(), second.cells(), full, Colours::Sent),
                   false});
    all.push_back({"without colour", full,
                   terminalSetup() + renderFrame(nullptr, ended.cells(), full, Colours::Omitted) +
                       terminalRestoreAt(13, 1, full),
                   false});
    all.push_back(
        {"a report between saved and restored cursor, after the error box", full,
         terminalSetup() + renderFrame(nullptr, failed.cells(), full, Colours::Sent) +
             cursorTo(19, 1, full) + attributeSequence(0x07, Colours::Sent) +
             "\r\nDevice I/O error in line 0 of module QUENLO   at address 1A2B:0042\r\n" +
             kSaveCursor + renderFrame(&failed.cells(), ended.cells(), full, Colours::Sent) +
             kRestoreCursor + "\r\nHit any key to return to system" + terminalRestore(),
         false});
    all.push_back({"a 12-row terminal: the dump follows the restore and scrolls", small,
                   terminalSetup() + renderFrame(nullptr, failed.cells(), small, Colours::Sent) +
                       terminalRestoreAt(small.rows, 1, small) + "\r\n" +
                       [&] {
                           std::string dump;
                           for (char c : screenDump(failed.cells())) {
                               if (c == '\n') dump += '\r';
                               dump += c;
                           }
                           return dump;
                       }(),
                   true});
    all.push_back({"text before any move starts at the top left", full, "ab c", false});
    all.push_back({"a terminal one column wide wraps after every character", {3, 1}, "xyz", false});
    all.push_back({"a terminal 40 columns wide", narrow,
                   terminalSetup() + renderFrame(nullptr, first.cells(), narrow, Colours::Sent) +
                       terminalRestoreAt(13, 1, narrow),
                   false});
    all.push_back({"text that wraps at the last column once auto-wrap is on", full,
                   terminalRestoreAt(24, 70, full) + std::string(15, 'w') + "\a" +
                       std::string(80, 'x') + "\r\nAFTER",
                   true});
    all.push_back({"text at the last column with auto-wrap off stays on its row", full,
                   terminalSetup() + moveTo({3, 78}) + "abcd" + moveTo({5, 1}) + "e", false});
    all.push_back({"a move after a character in the last column: no wrap is left pending", full,
                   terminalRestoreAt(24, 70, full) + moveTo({3, 80}) + "x" + moveTo({10, 5}) + "yz",
                   false});
    all.push_back(
        {"a carriage return after a character in the last column: no wrap is left "
         "pending",
         full, terminalRestoreAt(24, 70, full) + moveTo({3, 80}) + "x\ryz", false});
    all.push_back({"ESC 8 after a character in the last column: no wrap is left pending", full,
                   terminalRestoreAt(24, 70, full) + moveTo({5, 5}) + kSaveCursor +
                       moveTo({3, 80}) + "x" + kRestoreCursor + "yz",
                   false});
    return all;
}

TEST(ConsolePieces, PiecesLeaveWhatTheBytesLeaveAndKeepWinesRules) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        TerminalReplay want(c.area.rows, c.area.columns);
        want.feed(c.bytes);

        ConsolePieces cutter(c.area.rows, c.area.columns);
        const std::vector<ConsolePiece> pieces = cutter.cut(c.bytes);
        bool scrolled = false;
        for (const ConsolePiece& piece : pieces) {
            EXPECT_EQ(brokenRule(piece, c.area.columns), "") << piece.bytes;
            scrolled = scrolled || piece.kind == ConsolePiece::Kind::Scroll;
        }
        EXPECT_EQ(scrolled, c.scrolls);
        TerminalReplay got(c.area.rows, c.area.columns);
        play(got, pieces, cutter.cursor());
        EXPECT_TRUE(sameTerminal(want, got));
    }
}

TEST(ConsolePieces, TheCursorIsFollowedFromOneCutToTheNext) {
    // Frames come one write at a time: a piece of a later write starts where the earlier left
    // the cursor, and ESC 8 goes back to where ESC 7 was.
    ConsolePieces cutter(25, 80);
    cutter.cut("\x1b[5;10Habc");
    EXPECT_EQ(cutter.cursor(), (CellPlace{5, 13}));
    const std::vector<ConsolePiece> next = cutter.cut("def");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].bytes, "\x1b[5;13Hdef\r");
    // Rows that each begin with a move, one write: each is one piece, however many came
    // before it.
    const std::string row(60, 'r');
    ConsolePieces rowCutter(25, 80);
    const std::vector<ConsolePiece> rows =
        rowCutter.cut("\x1b[1;1H" + row + "\r\x1b[2;1H" + row + "\r\x1b[3;1Hr");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].bytes, "\x1b[3;1Hr\r");
    cutter.cut(kSaveCursor + "\x1b[20;1Hxyz" + kRestoreCursor);
    EXPECT_EQ(cutter.cursor(), (CellPlace{5, 16}));
    // A byte that starts a character its next bytes do not continue takes a cell of its own,
    // and so does each byte after it.
    ConsolePieces broken(25, 80);
    broken.cut(
        "\x1b[7;1H\xE2"
        "A\x82\xC3");
    EXPECT_EQ(broken.cursor(), (CellPlace{7, 5}));
    // A resize clips the cursor to the new size.
    cutter.resize(4, 12);
    EXPECT_EQ(cutter.cursor(), (CellPlace{4, 12}));
}

}  // namespace
}  // namespace quenlo::test
