// Whole runs in this process against a real temporary directory, with host failures injected:
// the code shown, the exit status, the data files left, and the plain report of a failure
// that comes while the run is ending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/fault_file_system.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

using sample::dataName;

// One conversion: a temporary directory with q.cfg and DIR.LST, and the files and terminal it
// runs on.
struct Conversion {
    TempDir dir;
    FaultFileSystem files;
    RecordingTerminal terminal;
    std::string line2;

    explicit Conversion(int records, std::string secondLine = "line two")
        : line2(std::move(secondLine)) {
        writeFile(dir / "q.cfg", configFile(sample::configuration("DIR.LST", line2)));
        writeFile(dir / "DIR.LST", sample::list(records));
    }
    std::string expectedDataFile(int n) const { return sample::expectedDataFile(n, line2); }
    RunResult run(std::string_view commandLine = "q.cfg") {
        return runInProcess(files, terminal, dir.path(), commandLine);
    }
    // Data files 1 to `complete` hold their nine lines; the next one, if there, a leading
    // part of its lines; none after it.
    void expectDataFiles(int complete, int records) const {
        for (int n = 1; n <= complete; ++n) {
            SCOPED_TRACE(dataName(n));
            ASSERT_TRUE(fileExists(dir / dataName(n)));
            EXPECT_EQ(readFile(dir / dataName(n)), expectedDataFile(n));
        }
        if (fileExists(dir / dataName(complete + 1))) {
            const std::string part = readFile(dir / dataName(complete + 1));
            const std::string full = expectedDataFile(complete + 1);
            EXPECT_LT(part.size(), full.size());
            EXPECT_EQ(full.substr(0, part.size()), part);
        }
        for (int n = complete + 2; n <= records + 1; ++n) {
            EXPECT_FALSE(fileExists(dir / dataName(n))) << dataName(n);
        }
    }
};

// The output of a run whose standard output is not a terminal: the plain reports written
// where they happened, then the screen dump, exactly 25 lines.
struct PipedOutput {
    std::vector<std::string> reports;  // the standard texts of the reports, in order
    std::vector<std::string> rows;
};

PipedOutput splitOutput(const RunResult& result) {
    static const std::regex report(
        "\r\n([^\r\n]+) in line 0 of module QUENLO   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    PipedOutput piped;
    auto at = result.output.cbegin();
    std::smatch match;
    while (std::regex_search(at, result.output.cend(), match, report,
                             std::regex_constants::match_continuous)) {
        piped.reports.push_back(match[1]);
        at = match[0].second;
    }
    const std::string dump(at, result.output.cend());
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25) << result.output;
    EXPECT_EQ(dump.find('\r'), std::string::npos) << result.output;
    piped.rows = result.rows();
    return piped;
}

std::string shownCode(ErrorCode code) {
    return "[ " + std::to_string(code) + " ]";
}

TEST(RunFailures, AFailingFileOperationEndsTheRunWithItsCode) {
    struct Case {
        const char* what;
        Fault fault;
        ErrorCode code;
        int completeDataFiles;
    };
    using H = HostCall;
    using F = HostFailure;
    const Case cases[] = {
        {"configuration open locked", failCall(H::OpenForReading, F::Locked, 1, "q.cfg"), 70, 0},
        {"configuration read refused", failCall(H::Read, F::AccessDenied, 1, "q.cfg"), 75, 0},
        {"configuration read fails", failCall(H::Read, F::DeviceFailure, 1, "q.cfg"), 57, 0},
        {"list open out of handles", failCall(H::OpenForReading, F::NoHandle, 1, "DIR.LST"), 75, 0},
        {"list open locked", failCall(H::OpenForReading, F::Locked, 1, "DIR.LST"), 70, 0},
        {"list read fails", failCall(H::ReadAt, F::DeviceFailure, 1, "DIR.LST"), 57, 0},
        {"data file out of handles", failCall(H::OpenForWriting, F::NoHandle, 1, "2.dat"), 67, 1},
        {"data file directory full", failCall(H::OpenForWriting, F::DirectoryFull, 1, "2.dat"), 67,
         1},
        {"data file refused", failCall(H::OpenForWriting, F::AccessDenied, 1, "3.dat"), 75, 2},
        {"data file write-protected", failCall(H::OpenForWriting, F::WriteProtected, 1, "1.dat"),
         70, 0},
        {"data file store refused", failCall(H::Write, F::AccessDenied, 1, "2.dat"), 75, 1},
        {"data file device fault", failCall(H::Write, F::DeviceFailure, 1, "2.dat"), 57, 1},
        {"data file medium full", failCall(H::Write, F::DiskFull, 1, "2.dat"), 61, 1},
        {"data file close refused", failCall(H::Close, F::Locked, 1, "3.dat"), 70, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(3);
        conversion.files.inject(c.fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.code);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        ASSERT_EQ(piped.rows.size(), 25u);
        EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(c.code)));
        conversion.expectDataFiles(c.completeDataFiles, 3);
        EXPECT_EQ(conversion.terminal.keyWaits(), 0);
    }
}

TEST(RunFailures, AReadFailurePastTheBytesAskedForCountsOnlyWhereTheBytesAreNeeded) {
    const std::string sevenLines = configFile(sample::configuration("DIR.LST", "line two"));
    auto configurationRead = [&](std::size_t delivered) {
        Fault fault = failCall(HostCall::Read, HostFailure::DeviceFailure, 1, "q.cfg");
        fault.accepted = delivered;
        fault.repeats = true;
        return fault;
    };
    struct Case {
        const char* what;
        Fault fault;
        ErrorCode code;
        int completeDataFiles;
    };
    constexpr int kRecords = 1000;
    const Case cases[] = {
        {"a bad spot in the first record", badSpot("DIR.LST", 20), 57, 0},
        {"a bad spot in record 51's disk path", badSpot("DIR.LST", 96 * 50 + 40), 57, 50},
        {"a bad spot in byte 96 of record 50, never read", badSpot("DIR.LST", 96 * 50 - 1), 0,
         kRecords},
        {"a bad spot in record 730, past the first 64 KiB", badSpot("DIR.LST", 70000, 100), 57,
         729},
        {"the configuration fails after its seven lines", configurationRead(sevenLines.size()), 0,
         kRecords},
        {"the configuration fails inside its seventh line",
         configurationRead(sevenLines.size() - 4), 57, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(kRecords);
        writeFile(conversion.dir / "q.cfg", sevenLines + "eight\r\nnine\r\n");
        conversion.files.inject(c.fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.code);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        if (c.code != 0) {
            ASSERT_EQ(piped.rows.size(), 25u);
            EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(c.code)));
        }
        conversion.expectDataFiles(c.completeDataFiles, kRecords);
        EXPECT_FALSE(fileExists(conversion.dir / dataName(c.completeDataFiles + 1)));
    }
}

TEST(RunFailures, ADirectoryLockedByAnotherRunIs70BeforeAnyDataFile) {
    Conversion conversion(3);
    Fault locked = failCall(HostCall::LockDirectory, HostFailure::Locked);
    locked.reason = "Resource temporarily unavailable";
    conversion.files.inject(locked);
    const RunResult result = conversion.run();
    EXPECT_EQ(result.status, 70);
    const PipedOutput piped = splitOutput(result);
    ASSERT_EQ(piped.rows.size(), 25u);
    EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(70)));
    conversion.expectDataFiles(0, 3);
    EXPECT_EQ(conversion.files.calls(HostCall::OpenForWriting), 0);
    // The lock is asked for once the list is open, before the first record is read.
    EXPECT_EQ(conversion.files.calls(HostCall::ReadAt), 0);
    EXPECT_EQ(conversion.files.calls(HostCall::OpenForReading), 2);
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
        conversion.files.inject(partialWrite("2.dat", c.accepted, HostFailure::None, c.nth));
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, 61);
        const PipedOutput piped = splitOutput(result);
        EXPECT_THAT(piped.reports, IsEmpty());
        ASSERT_EQ(piped.rows.size(), 25u);
        EXPECT_THAT(piped.rows[15], HasSubstr("Meaning : Your disk is full"));
        conversion.expectDataFiles(1, 4);
        EXPECT_EQ(readFile(conversion.dir / "2.dat").size(), 512 * (c.nth - 1) + c.accepted);
    }
}

TEST(RunFailures, AFailureWhileTheRunEndsIsReportedPlainlyBeforeTheScreen) {
    struct Case {
        const char* what;
        std::vector<Fault> faults;
        std::string secondLine;
        ErrorCode shown;                   // the code in the error box
        std::vector<std::string> reports;  // the plain reports, in order
        ErrorCode status;
    };
    using H = HostCall;
    using F = HostFailure;
    const Case cases[] = {
        {"the data file left open fails to close",
         {failCall(H::Write, F::DeviceFailure, 1, "1.dat"),
          failCall(H::Close, F::AccessDenied, 1, "1.dat")},
         std::string(600, 'x'),
         57,
         {"Path/File access error"},
         75},
        {"the list fails to close",
         {failCall(H::OpenForWriting, F::NoHandle, 1, "2.dat"),
          failCall(H::Close, F::Locked, 1, "DIR.LST")},
         "two",
         67,
         {"Permission denied"},
         70},
        {"both fail to close, each reported",
         {failCall(H::Write, F::DeviceFailure, 1, "2.dat"),
          failCall(H::Close, F::Locked, 1, "DIR.LST"),
          failCall(H::Close, F::DeviceFailure, 1, "2.dat")},
         std::string(600, 'x'),
         57,
         {"Permission denied", "Device I/O error"},
         57},
        {"the close at the normal end is reported in the box",
         {failCall(H::Close, F::AccessDenied, 1, "DIR.LST")},
         "two",
         75,
         {},
         75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conversion conversion(2, c.secondLine);
        for (const Fault& fault : c.faults) conversion.files.inject(fault);
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.status);
        const PipedOutput piped = splitOutput(result);
        EXPECT_EQ(piped.reports, c.reports);
        ASSERT_EQ(piped.rows.size(), 25u);
        EXPECT_THAT(piped.rows[14], HasSubstr(shownCode(c.shown)));
        EXPECT_EQ(conversion.terminal.keyWaits(), 0);
        // Every file was closed, the failing ones included.
        EXPECT_EQ(conversion.files.calls(HostCall::Close),
                  conversion.files.calls(HostCall::OpenForReading) +
                      conversion.files.calls(HostCall::OpenForWriting) -
                      static_cast<int>(std::count_if(
                          c.faults.begin(), c.faults.end(),
                          [](const Fault& f) { return f.call == HostCall::OpenForWriting; })));
    }
}

TEST(RunFailures, AfterAPlainReportTheRunWaitsForAKeyOnlyOnTheConsole) {
    struct Case {
        bool stdinTerminal, stdoutTerminal, plainReport;
        int keyWaits;
    };
    const Case cases[] = {
        {false, false, true, 0}, {true, false, true, 0}, {false, true, true, 0},
        {true, true, true, 1},   {true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stdin " << c.stdinTerminal << ", stdout "
                                          << c.stdoutTerminal << ", report " << c.plainReport);
        Conversion conversion(2);
        conversion.terminal.setTerminals(c.stdinTerminal, c.stdoutTerminal);
        conversion.files.inject(
            failCall(HostCall::OpenForWriting, HostFailure::NoHandle, 1, "2.dat"));
        if (c.plainReport) {
            conversion.files.inject(failCall(HostCall::Close, HostFailure::Locked, 1, "DIR.LST"));
        }
        const RunResult result = conversion.run();
        EXPECT_EQ(result.status, c.plainReport ? 70 : 67);
        EXPECT_EQ(conversion.terminal.keyWaits(), c.keyWaits);
        const auto prompt = result.output.find("\r\nHit any key to return to system");
        EXPECT_EQ(prompt != std::string::npos, c.keyWaits == 1);
        if (c.plainReport) {
            const auto report = result.output.find("\r\nPermission denied in line 0 of module ");
            ASSERT_NE(report, std::string::npos);
            if (c.keyWaits == 1) {
                EXPECT_LT(report, prompt);
            }
        }
    }
}

}  // namespace
}  // namespace quenlo::test
