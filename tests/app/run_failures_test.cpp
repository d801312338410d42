// SPDX-License-Identifier: MIT
// Whole runs in this process against a real temporary directory, on the POSIX host's files
// with faults of the system scripted on its system calls:
// the code shown, the exit status, the data files left, and the plain report of a failure
// that comes while the run is ending; the line each failure writes to standard error; an
// interrupt during the walk; a standard output that fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <string>
#include <vector>

#include "base/error.h"
#include "host/posix/file_system.h"
#include "screen/glyphs.h"
#include "support/board.h"
#include "support/matches_pattern.h"
#include "support/scripted_calls.h"
#include "support/terminal_replay.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

using sample::dataName;

// One fault of the system: the calls of `call` on the file `name` answer `answers`, then
// what `then` says.
struct SystemFault {
    Call call;
    std::string name;
    std::vector<Answer> answers;
    Then then = Then::RealCalls;
};

// The `nth` call of `call` on `name` fails with `error`.
SystemFault failing(Call call, std::string name, int error, int nth = 1) {
    std::vector<Answer> answers(static_cast<std::size_t>(nth - 1));
    answers.push_back(failWith(error));
    return {call, std::move(name), std::move(answers)};
}

// One conversion of the sample board with `records` records, whose configuration carries
// `line2`.
struct Conversion : InProcessConversion {
    std::string line2;

    explicit Conversion(int records, std::string secondLine = "line two")
        : line2(std::move(secondLine)) {
        // Every look at the clock a second later: every refresh may send a frame.
        terminal.tick = 1000;
        terminal.hasQueue = false;
        board.writeSample(records, line2);
    }
    void inject(const SystemFault& fault) {
        calls.scriptOn(fault.call, fault.name, fault.answers, fault.then);
    }
    std::string expectedDataFile(int n) const { return sample::expectedDataFile(n, line2); }
    // Data files 1 to `complete` hold their nine lines; the next one, if there, a leading
    // part of its lines; none after it.
    void expectDataFiles(int complete, int records) const {
        for (int n = 1; n <= complete; ++n) {
            SCOPED_TRACE(dataName(n));
            ASSERT_TRUE(fileExists(board / dataName(n)));
            EXPECT_EQ(readFile(board / dataName(n)), expectedDataFile(n));
        }
        if (fileExists(board / dataName(complete + 1))) {
            const std::string part = readFile(board / dataName(complete + 1));
            const std::string full = expectedDataFile(complete + 1);
            EXPECT_LT(part.size(), full.size());
            EXPECT_EQ(full.substr(0, part.size()), part);
        }
        for (int n = complete + 2; n <= records + 1; ++n) {
            EXPECT_FALSE(fileExists(board / dataName(n))) << dataName(n);
        }
    }
};

// The output of a run whose standard output is not a terminal: the plain reports written
// where they happened, then the screen dump, exactly 25 lines.
struct PipedOutput {
    std::vector<std::string> reports;  // the standard texts of the reports, in order
    std::vector<std::string> rows;
};

// Peels the plain reports off the front of the output and takes what remains for the dump. It
// holds only for a run whose standard output is not a terminal, since a live screen would put
// escape sequences there.
PipedOutput splitOutput(const RunResult& result) {
    static const std::regex report(
        "\r\n([^\r\n]+) in line 0 of module QUENLO   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    PipedOutput piped;
    auto at = result.output.cbegin();
    std::smatch match;
    // match_continuous ties each match to `at`. Without it the search could skip over unexpected
    // text to a later report and hide that text from the checks below.
    while (std::regex_search(at, result.output.cend(), match, report,
                             std::regex_constants::match_continuous)) {
        piped.reports.push_back(match[1]);
        at = match[0].second;
    }
    const std::string dump(at, result.output.cend());
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25) << result.output;
    // Reports end in CR LF but the dump in bare line feeds, so a carriage return in the rest
    // betrays a report the pattern did not recognise.
    EXPECT_EQ(dump.find('\r'), std::string::npos) << result.output;
    piped.rows = result.rows();
    return piped;
}

// The brackets and spaces belong to the text searched for, so that code 5 is not found within "[
// 75 ]".
std::string shownCode(ErrorCode code) {
    return "[ " + std::to_string(code) + " ]";
}

TEST(RunFailures, AFailingFileOperationEndsTheRunWithItsCode) {
    struct Case {
        const char* what;
        SystemFault fault;
        ErrorCode code;
        int completeDataFiles;
    };
    const Case cases[] = {
        {"configuration open locked", failing(Call::Open, "q.cfg", EAGAIN), 70, 0},
        {"configuration read refused", failing(Call::Read, "q.cfg", EACCES), 75, 0},
        {"configuration read fails", failing(Call::Read, "q.cfg", EIO), 57, 0},
        {"list open out of handles", failing(Call::Open, "DIR.LST", EMFILE), 75, 0},
        {"list open locked", failing(Call::Open, "DIR.LST", EAGAIN), 70, 0},
        {"list read fails", failing(Call::Pread, "DIR.LST", EIO), 57, 0},
        {"data file out of handles", failing(Call::Open, "2.dat", EMFILE), 67, 1},
        {"data file directory full", failing(Call::Open, "2.dat", EMLINK), 67, 1},
        {"data file refused", failing(Call::Open, "3.dat", EACCES), 75, 2},
        {"data file write-protected", failing(Call::Open, "1.dat", EROFS), 70, 0},
        {"data file store refused", failing(Call::Write, "2.dat", EACCES), 75, 1},
        {"data file device fault", failing(Call::Write, "2.dat", EIO), 57, 1},
        {"data file medium full", failing(Call::Write, "2.dat", ENOSPC), 61, 1},
        // A regular file takes nothing and is always ready to poll: a bounded wait, then 70.
        {"data file would block for ever",
         {Call::Write, "2.dat", {failWith(EAGAIN)}, Then::RepeatLast},
         70,
         1},
        {"data file close refused", failing(Call::Close, "3.dat", EAGAIN), 70, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(3);
        conversion.inject(c.fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.code);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        ASSERT_EQ(piped.rows.size(), 25u);
        EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(c.code)));
        conversion.expectDataFiles(c.completeDataFiles, 3);
        EXPECT_EQ(conversion.terminal.events.keyWaits(), 0);
    }
}

TEST(RunFailures, AReadFailurePastTheBytesAskedForCountsOnlyWhereTheBytesAreNeeded) {
    const std::string sevenLines = configFile(sample::configuration("DIR.LST", "line two"));
    // The first read of the configuration delivers `delivered` bytes, every one after fails.
    auto configurationRead = [&](std::size_t delivered) {
        return SystemFault{
            Call::Read, "q.cfg", {onlyBytes(delivered), failWith(EIO)}, Then::RepeatLast};
    };
    // The byte at `offset` of DIR.LST, and `length` bytes from it, cannot be read.
    struct BadSpot {
        off_t offset;
        off_t length = 1;
    };
    struct Case {
        const char* what;
        std::optional<BadSpot> spot;
        std::optional<SystemFault> fault;
        ErrorCode code;
        int completeDataFiles;
    };
    constexpr int kRecords = 1000;
    const Case cases[] = {
        {"a bad spot in the first record", BadSpot{20}, std::nullopt, 57, 0},
        {"a bad spot in record 51's disk path", BadSpot{96 * 50 + 40}, std::nullopt, 57, 50},
        {"a bad spot in byte 96 of record 50, never read", BadSpot{96 * 50 - 1}, std::nullopt, 0,
         kRecords},
        {"a bad spot in record 730, past the first 64 KiB", BadSpot{70000, 100}, std::nullopt, 57,
         729},
        {"the configuration fails after its seven lines", std::nullopt,
         configurationRead(sevenLines.size()), 0, kRecords},
        {"the configuration fails inside its seventh line", std::nullopt,
         configurationRead(sevenLines.size() - 4), 57, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(kRecords);
        conversion.board.configureBytes(sevenLines + "eight\r\nnine\r\n");
        if (c.spot) conversion.calls.badSpot("DIR.LST", c.spot->offset, c.spot->length, EIO);
        if (c.fault) conversion.inject(*c.fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.code);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        if (c.code != 0) {
            ASSERT_EQ(piped.rows.size(), 25u);
            EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(c.code)));
        }
        conversion.expectDataFiles(c.completeDataFiles, kRecords);
        EXPECT_FALSE(fileExists(conversion.board / dataName(c.completeDataFiles + 1)));
    }
}

TEST(RunReads, AListIsReadFromTheHostOnceFor64KiBOfIt) {
    // 5,000 records are 480,000 bytes: 8 windows of 64 KiB, and one read more that finds
    // the end. A reader that read every record, or every field, for itself would make
    // thousands of reads for the same bytes.
    Conversion conversion(5000);
    const RunResult result = conversion.run();
    ASSERT_EQ(result.status, 0) << result.output;
    conversion.expectDataFiles(5000, 5000);
    EXPECT_GE(conversion.calls.count(Call::Pread, "DIR.LST"), 8);
    EXPECT_LE(conversion.calls.count(Call::Pread, "DIR.LST"), 9);
}

TEST(RunFailures, ADirectoryLockedByAnotherRunIs70BeforeAnyDataFile) {
    Conversion conversion(3);
    conversion.calls.script(Call::Flock, {failWith(EWOULDBLOCK)});
    const RunResult result = conversion.run();
    EXPECT_EQ(result.status, 70);
    const PipedOutput piped = splitOutput(result);
    ASSERT_EQ(piped.rows.size(), 25u);
    EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(70)));
    conversion.expectDataFiles(0, 3);
    EXPECT_EQ(conversion.calls.count(Call::Open, "1.dat"), 0);
    // The lock is asked for once the list is open, before the first record is read.
    EXPECT_EQ(conversion.calls.count(Call::Pread), 0);
    EXPECT_EQ(conversion.calls.count(Call::Open, "q.cfg"), 1);
    EXPECT_EQ(conversion.calls.count(Call::Open, "DIR.LST"), 1);
    EXPECT_EQ(conversion.calls.count(Call::Flock), 1);
}

TEST(RunFailures, AFullMediumLeavesALeadingPartOfTheFailingDataFile) {
    struct Case {
        const char* what;
        std::size_t lineLength;  // of configuration line 2
        std::size_t accepted;    // bytes of the failing store the medium takes
        int nth;                 // which store of 2.dat meets the full medium
    };
    const Case cases[] = {
        {"a small file, full at its close", 10, 60, 1},
        {"a small file, nothing taken", 10, 0, 1},
        {"a large file, full in its first block", 2000, 300, 1},
        {"a large file, full in a later block", 2000, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(4, std::string(c.lineLength, 'L'));
        // The medium takes the stores before the failing one, then `accepted` bytes of it.
        std::vector<Answer> writes(static_cast<std::size_t>(c.nth - 1));
        if (c.accepted > 0) writes.push_back(onlyBytes(c.accepted));
        writes.push_back(failWith(ENOSPC));
        conversion.inject({Call::Write, "2.dat", writes});
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, 61);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        ASSERT_EQ(piped.rows.size(), 25u);
        EXPECT_THAT(piped.rows[15], HasSubstr("Meaning : Your disk is full"));
        conversion.expectDataFiles(1, 4);
        EXPECT_EQ(readFile(conversion.board / "2.dat").size(), 512 * (c.nth - 1) + c.accepted);
    }
}

// A store the host fails, over a complete data file of an earlier run: the file is left with
// a leading part of this run's lines, never the earlier run's content, which would look current.
TEST(RunFailures, AFailedStoreLeavesNoEarlierRunsDataFileBehind) {
    struct Case {
        const char* what;
        std::size_t lineLength;  // of configuration line 2
        SystemFault fault;
        std::size_t left;  // the bytes 2.dat holds
    };
    const Case cases[] = {
        {"a small file whose store fails", 8, failing(Call::Write, "2.dat", EIO), 0},
        {"a small file whose close fails", 8, failing(Call::Close, "2.dat", EIO), 0},
        {"a large file whose second block fails", 1200, failing(Call::Write, "2.dat", EIO, 2), 512},
        {"a large file whose close fails", 1200, failing(Call::Close, "2.dat", EIO), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(3, std::string(c.lineLength, 'n'));
        // The earlier run's file is as long as the new one, and differs from it.
        writeFile(conversion.board / "2.dat",
                  sample::expectedDataFile(2, std::string(c.lineLength, 'o')));
        conversion.inject(c.fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, 57);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        conversion.expectDataFiles(1, 3);
        EXPECT_EQ(readFile(conversion.board / "2.dat").size(), c.left);
    }
}

// The exit status is the code in the error box, whatever the plain reports after it say.
TEST(RunFailures, AFailureWhileTheRunEndsIsReportedPlainlyBeforeTheScreen) {
    struct Case {
        const char* what;
        std::vector<SystemFault> faults;
        std::string secondLine;
        ErrorCode shown;                   // the code in the error box, and the exit status
        std::vector<std::string> reports;  // the plain reports, in order
    };
    const Case cases[] = {
        {"the data file left open fails to close",
         {failing(Call::Write, "1.dat", EIO), failing(Call::Close, "1.dat", EACCES)},
         std::string(600, 'x'),
         57,
         {"Path/File access error"}},
        {"the list fails to close",
         {failing(Call::Open, "2.dat", EMFILE), failing(Call::Close, "DIR.LST", EAGAIN)},
         "two",
         67,
         {"Permission denied"}},
        {"both fail to close, each reported",
         {failing(Call::Write, "2.dat", EIO), failing(Call::Close, "DIR.LST", EAGAIN),
          failing(Call::Close, "2.dat", EIO)},
         std::string(600, 'x'),
         57,
         {"Permission denied", "Device I/O error"}},
        {"the close at the normal end is reported in the box",
         {failing(Call::Close, "DIR.LST", EACCES)},
         "two",
         75,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(2, c.secondLine);
        for (const SystemFault& fault : c.faults) conversion.inject(fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.shown);
        const PipedOutput piped = splitOutput(result);
        EXPECT_EQ(piped.reports, c.reports);
        ASSERT_EQ(piped.rows.size(), 25u);
        EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(c.shown)));
        EXPECT_EQ(conversion.terminal.events.keyWaits(), 0);
        // Every file was closed, the failing ones included: only the lock on the directory is
        // held, until the file system goes.
        EXPECT_EQ(conversion.calls.openNames(), std::vector<std::string>{"."});
    }
}

TEST(RunFailures, AfterAPlainReportTheRunWaitsForAKeyOnlyOnTheConsole) {
    struct Case {
        bool stdinTerminal, stdoutTerminal, plainReport;
        int keyWaits;
        bool termUsable = true;  // otherwise TERM is unset or "dumb": the screen is not drawn
    };
    const Case cases[] = {
        {false, false, true, 0},       {true, false, true, 0}, {false, true, true, 0},
        {true, true, true, 1},         {true, true, false, 0}, {true, true, true, 1, false},
        {false, true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "stdin " << c.stdinTerminal << ", stdout " << c.stdoutTerminal
                     << ", report " << c.plainReport << ", TERM usable " << c.termUsable);
        Conversion conversion(2);
        conversion.terminal.streams.setTerminals(c.stdinTerminal, c.stdoutTerminal);
        if (!c.termUsable) conversion.terminal.streams.withoutUsableTerm();
        conversion.inject(failing(Call::Open, "2.dat", EMFILE));
        if (c.plainReport) conversion.inject(failing(Call::Close, "DIR.LST", EAGAIN));
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, 67);  // the box's code, also after a plain report
        EXPECT_EQ(conversion.terminal.events.keyWaits(), c.keyWaits);
        const auto prompt = result.output.find("\r\nHit any key to return to system");
        EXPECT_EQ(prompt != std::string::npos, c.keyWaits == 1);
        if (c.keyWaits == 1) {
            // After the key the line is ended, so the shell's prompt starts a line of its own.
            EXPECT_NE(result.output.find("return to system\r\n", prompt), std::string::npos);
        }
        if (c.plainReport) {
            const auto report = result.output.find("\r\nPermission denied in line 0 of module ");
            ASSERT_NE(report, std::string::npos);
            if (c.keyWaits == 1) {
                EXPECT_LT(report, prompt);
            }
        }
    }
}

// ---- The line on standard error -------------------------------------------------------

// The lines written to standard error, each checked against a pattern: the code and its
// standard text, then possibly what failed and why (named by the file operations).
std::vector<std::string> lines(const std::string& text) {
    // Splits at line feeds and leaves them out of the results. Empty text gives no lines and
    // passes the check at the end.
    std::vector<std::string> found;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        found.push_back(text.substr(from, end - from));
    }
    // The loop drops a last piece without a line feed, so it is reported here instead of vanishing
    // from the count of lines.
    EXPECT_EQ(from, text.size()) << "standard error does not end with a line feed";
    return found;
}

std::string linePattern(ErrorCode code, std::string_view text) {
    std::string escaped;
    for (char c : text) {
        // Escapes just the special characters in this set: "Device I/O error" becomes "Device I\/O
        // error". A text with another one, such as a plus sign, would need it added here.
        if (std::string_view("()/[].").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    // The part after the code's text is optional, since an injected fault need not carry a reason.
    // It may not contain a line feed, which keeps a match to one line.
    return "quenlo: error " + std::to_string(code) + " \\(" + escaped + "\\)(: [^\n]+)?";
}

// One line each, in the order of the failures. With standard output and standard error both
// terminals the lines come after the screen (below it, on the terminal handed back); else
// each is written when its failure comes, before the screen's dump.
TEST(RunErrorLines, EveryFailureWritesOneLine) {
    struct Case {
        const char* what;
        std::string commandLine;
        std::string line2;
        std::vector<SystemFault> faults;
        bool blankThirdRecord;
        std::vector<std::string> patterns;
    };
    const Case cases[] = {
        {"a missing configuration",
         "missing.cfg",
         "two",
         {},
         false,
         {linePattern(53, "File not found")}},
        {"a blank directory path",
         "q.cfg",
         "two",
         {},
         true,
         {"quenlo: error 5 \\(Illegal function call\\): record 3: the directory path is blank"}},
        {"the box's failure, then each plainly reported one",
         "q.cfg",
         std::string(600, 'x'),
         {failing(Call::Write, "2.dat", EIO), failing(Call::Close, "DIR.LST", EAGAIN),
          failing(Call::Close, "2.dat", EIO)},
         false,
         {linePattern(57, "Device I/O error"), linePattern(70, "Permission denied"),
          linePattern(57, "Device I/O error")}},
        {"no failure", "q.cfg", "two", {}, false, {}},
    };
    struct Streams {
        bool stdoutTerminal, stderrTerminal;
    };
    for (const Case& c : cases) {
        for (const Streams streams : {Streams{false, false}, Streams{true, false},
                                      Streams{false, true}, Streams{true, true}}) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << ", stdout terminal " << streams.stdoutTerminal
                         << ", stderr terminal " << streams.stderrTerminal);
            Conversion conversion(3, c.line2);
            if (c.blankThirdRecord) {
                conversion.board.writeList(sample::list(2) + record("", "D:\\X", "blank") +
                                           sample::list(1));
            }
            conversion.terminal.streams.setTerminals(false, streams.stdoutTerminal,
                                                     streams.stderrTerminal);
            for (const SystemFault& fault : c.faults) conversion.inject(fault);
            conversion.run(c.commandLine);
            const std::vector<std::string> written = lines(conversion.terminal.streams.errors());
            if (!c.patterns.empty()) {
                const bool afterScreen = streams.stdoutTerminal && streams.stderrTerminal;
                EXPECT_EQ(conversion.terminal.streams.errorsAfterOutput(), afterScreen);
            }
            ASSERT_EQ(written.size(), c.patterns.size()) << conversion.terminal.streams.errors();
            for (std::size_t i = 0; i < written.size(); ++i) {
                EXPECT_THAT(written[i], MatchesPattern(c.patterns[i]));
            }
        }
    }
}

// ---- An interrupt during the walk -----------------------------------------------------

// The terminal's cells as the model's code page 437 codes would show them.
std::u32string shownRow(const TerminalReplay& terminal, int row) {
    return terminal.text(row, 1, terminal.columns());
}

std::u32string expectedRow(std::string_view cp437) {
    std::u32string text;
    // The cast keeps bytes from 128 up positive where char is signed; without it a box-drawing
    // character would give a negative code.
    for (char c : cp437) text += glyphCodePoint(static_cast<unsigned char>(c));
    return text;
}

TEST(RunInterrupts, TheWalkStopsBetweenRecordsAndEndsAsAtTheEndOfTheList) {
    struct Case {
        const char* what;
        int arrivesWith;  // the interrupt arrives once this data file exists (0: at once)
        int status;
        int complete;  // data files written
    };
    const Case cases[] = {
        {"before the first record", 0, 130, 0},
        {"while record 3 is written", 3, 130, 3},
        {"while the last record is written", 6, 143, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(6);
        conversion.terminal.streams.setTerminals(false, true);  // drawn live, so the cursor shows
        const std::string marker = conversion.board / dataName(c.arrivesWith);
        conversion.terminal.events.interruptWhen(
            [&] { return c.arrivesWith == 0 || fileExists(marker); }, c.status);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.status);
        // Recorded, not ending the process at once: the file under way is completed.
        EXPECT_EQ(conversion.terminal.events.handlingAtInterrupt(), InterruptHandling::Record);
        conversion.expectDataFiles(c.complete, 6);
        EXPECT_FALSE(fileExists(conversion.board / dataName(c.complete + 1)));

        TerminalReplay terminal(25, 80);
        terminal.feed(result.output);
        EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
        EXPECT_EQ(terminal.cursorRow(), 13);
        EXPECT_EQ(terminal.cursorColumn(), 1);
        EXPECT_TRUE(terminal.cursorVisible());
        const std::string shownName =
            c.complete == 0 ? std::string(46, ' ') : " " + dataName(c.complete);
        EXPECT_EQ(shownRow(terminal, 9).substr(33, shownName.size()), expectedRow(shownName));
        EXPECT_THAT(conversion.terminal.streams.errors(), IsEmpty());
    }
}

TEST(RunInterrupts, AfterAFailureTheBoxStaysAndTheStatusIsTheInterrupts) {
    Conversion conversion(4);
    conversion.inject(failing(Call::Write, "2.dat", EIO));
    conversion.terminal.events.interruptWhen([&] { return fileExists(conversion.board / "2.dat"); },
                                             129);
    const RunResult result = conversion.run();
    EXPECT_EQ(result.status, 129);
    const PipedOutput piped = splitOutput(result);
    ASSERT_EQ(piped.rows.size(), 25u);
    EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(57)));
    conversion.expectDataFiles(1, 4);
    EXPECT_THAT(lines(conversion.terminal.streams.errors()),
                ::testing::ElementsAre(MatchesPattern(linePattern(57, "Device I/O error"))));
}

TEST(RunInterrupts, AnInterruptAfterAPlainReportSkipsTheKeyWait) {
    Conversion conversion(2);
    conversion.terminal.streams.setTerminals(true, true);  // the console: the key wait would follow
    conversion.inject(failing(Call::Open, "2.dat", EMFILE));
    conversion.inject(failing(Call::Close, "DIR.LST", EAGAIN));
    // The interrupt comes once the report is on the screen.
    conversion.terminal.events.interruptWhen(
        [&] {
            return conversion.terminal.streams.output().find("Permission denied") !=
                   std::string::npos;
        },
        130);
    const RunResult result = conversion.run();
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(conversion.terminal.events.keyWaits(), 0);
    EXPECT_EQ(result.output.find("Hit any key"), std::string::npos);
    conversion.expectDataFiles(1, 2);
}

// ---- A failing standard output ----------------------------------------------------------

TEST(RunOutput, AFailingStandardOutputGivesTheRunsOwnCodeOr61Or57) {
    struct Case {
        const char* what;
        std::string commandLine;
        std::size_t taken;  // bytes standard output takes before it fails
        OutputOutcome outcome;
        int status;
        int complete;  // data files written
        // Standard output and standard error are terminals: the line waits for the end.
        bool onTerminals = false;
    };
    const Case cases[] = {
        {"a full device", "q.cfg", 0, OutputOutcome::Full, 61, 3},
        {"full at the help", "--help", 0, OutputOutcome::Full, 61, 0},
        {"full at the help, on terminals", "--help", 0, OutputOutcome::Full, 61, 0, true},
        {"failing at the version, on terminals", "--version", 10, OutputOutcome::Failed, 57, 0,
         true},
        {"a closed pipe", "q.cfg", 0, OutputOutcome::Failed, 57, 3},
        {"full within the dump", "q.cfg", 700, OutputOutcome::Full, 61, 3},
        {"full at the usage box", "", 0, OutputOutcome::Full, 61, 0},
        {"the run's own failure first", "missing.cfg", 0, OutputOutcome::Failed, 53, 0},
        {"an interrupt first", "q.cfg", 0, OutputOutcome::Failed, 130, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bells in every field: standard output is written all through the walk.
        Conversion conversion(0);
        std::string list;
        for (int n = 1; n <= 3; ++n) list += record("C:\\D\a" + std::to_string(n), "D:\\\a", "\a");
        conversion.board.writeList(list);
        conversion.terminal.streams.failAfterBytes(c.taken, c.outcome, "the device's reason");
        if (c.onTerminals) conversion.terminal.streams.setTerminals(false, true, true);
        if (c.status == 130) {
            conversion.terminal.events.interruptWhen(
                [&] { return fileExists(conversion.board / dataName(1)); }, 130);
        }
        const RunResult result = conversion.run(c.commandLine);
        EXPECT_EQ(result.status, c.status);
        EXPECT_LE(result.output.size(), c.taken);
        EXPECT_EQ(conversion.terminal.streams.writesAfterFailure(), 0);
        for (int n = 1; n <= c.complete; ++n) {
            EXPECT_EQ(
                readFile(conversion.board / dataName(n)),
                dataFile({"C:\\D\a" + std::to_string(n), "\a", conversion.line2, "three",
                          std::to_string(n) + ".htm", "file:///D:\\\a", "five", "six", "seven"}));
        }
        const std::vector<std::string> written = lines(conversion.terminal.streams.errors());
        ASSERT_FALSE(written.empty());
        const std::string text =
            c.outcome == OutputOutcome::Full ? "Disk full" : "Device I/O error";
        const int code = c.outcome == OutputOutcome::Full ? 61 : 57;
        EXPECT_EQ(written.back(), "quenlo: error " + std::to_string(code) + " (" + text +
                                      "): standard output: the device's reason");
    }
}

}  // namespace
}  // namespace quenlo::test
