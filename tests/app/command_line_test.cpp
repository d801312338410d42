// SPDX-License-Identifier: MIT
// What the command line asks for, and the texts the program prints about itself, in the ways
// of POSIX and of Windows.
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "host/native_host.h"
#include "support/expected_screen.h"
#include "support/in_process.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr CommandLineStyle kPosix = CommandLineStyle::Posix;
constexpr CommandLineStyle kWindows = CommandLineStyle::Windows;

TEST(ReadCommandLine, OptionsCountOnlyAsTheWholeArgumentOrAfterTheEndOfOptions) {
    struct Case {
        const char* argument;
        CommandLineStyle style;
        Request request;
        const char* name;  // the file named, or the text that is no option
    };
    const Case cases[] = {
        {"-h", kPosix, Request::Help, ""},
        {"--help", kWindows, Request::Help, ""},
        {"/?", kWindows, Request::Help, ""},
        {"/?", kPosix, Request::Convert, "/?"},  // a name with a wild card in it
        {"-V", kPosix, Request::Version, ""},
        {"--version", kWindows, Request::Version, ""},
        {"/? x", kWindows, Request::Convert, "/? x"},
        {" /?", kWindows, Request::Convert, "/?"},
        {"/h", kWindows, Request::Convert, "/h"},
        {"-x", kPosix, Request::UnknownOption, "-x"},
        {"-h x", kPosix, Request::UnknownOption, "-h x"},
        {"--verbose", kWindows, Request::UnknownOption, "--verbose"},
        {"-", kPosix, Request::UnknownOption, "-"},
        {"-- -x.cfg", kPosix, Request::Convert, "-x.cfg"},
        {"-- --help", kPosix, Request::Convert, "--help"},
        {"--  a b", kPosix, Request::Convert, "a b"},
        {"--", kPosix, Request::Usage, ""},
        {"--   ", kPosix, Request::Usage, ""},
        {"--x", kPosix, Request::UnknownOption, "--x"},
        {"", kWindows, Request::Usage, ""},
        {"   ", kPosix, Request::Usage, ""},
        {"  q.cfg", kPosix, Request::Convert, "q.cfg"},
        {"a -h", kPosix, Request::Convert, "a -h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.argument + "'" +
                     (c.style == kWindows ? " on Windows" : ""));
        const CommandLine read = readCommandLine(c.argument, c.style);
        EXPECT_EQ(read.request, c.request);
        EXPECT_EQ(read.name, c.name);
    }
}

// Each system's own words: /? and .\ on Windows, where drive letters are the system's and
// there is no manual page; plain text in lines of at most 80 columns either way.
TEST(HelpText, NamesTheFormsOfItsSystem) {
    const std::string posix = helpText(kPosix);
    const std::string windows = helpText(kWindows);
    EXPECT_TRUE(
        posix.starts_with("Usage: quenlo CONFIGFILE\n"
                          "       quenlo -h | --help | -V | --version\n\n"));
    EXPECT_THAT(posix, HasSubstr("\n  -h, --help     print this help and exit\n"));
    EXPECT_THAT(posix, HasSubstr(" reached as ./--help or -- --help.\n"));
    EXPECT_THAT(posix, HasSubstr("\n  QUENLO_DRIVE_C=DIR  maps drive C:"));
    EXPECT_TRUE(posix.ends_with("\nThe whole manual: man quenlo.\n"));
    EXPECT_THAT(posix, Not(HasSubstr("/?")));
    // A drive is the host's own on Windows only; an interrupt a signal on POSIX only.
    EXPECT_THAT(posix, HasSubstr(" 68 a drive that is no letter (1:), "));
    EXPECT_THAT(posix, HasSubstr("\n  128+N   interrupted by signal N; "));
    EXPECT_THAT(windows, HasSubstr(" 68 a drive that does not exist or is no letter (1:), "));
    EXPECT_THAT(windows, HasSubstr("\n  130     interrupted by Ctrl-C or Ctrl-Break ("));
    EXPECT_THAT(windows, Not(HasSubstr("signal")));
    EXPECT_TRUE(
        windows.starts_with("Usage: quenlo CONFIGFILE\n"
                            "       quenlo /? | -h | --help | -V | --version\n\n"));
    EXPECT_THAT(windows, HasSubstr("\n  /?, -h, --help print this help and exit\n"));
    EXPECT_THAT(windows, HasSubstr(" reached as .\\--help or -- --help.\n"));
    EXPECT_THAT(windows, Not(HasSubstr("QUENLO_DRIVE_")));
    EXPECT_THAT(windows, Not(HasSubstr("man quenlo")));
    EXPECT_TRUE(
        windows.ends_with("\nThe whole manual: README.txt, which comes with quenlo.exe.\n"));
    for (const std::string& text : {posix, windows}) {
        EXPECT_THAT(text, HasSubstr("\n  -V, --version  print the version and exit\n"));
        EXPECT_THAT(text, HasSubstr("\n\nEnvironment:\n"));
        EXPECT_THAT(text, HasSubstr("\n  NO_COLOR  "));
        EXPECT_THAT(text, HasSubstr("\n\nExit status:\n  0       the whole list was converted\n"));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
        }
    }
}

TEST(UsageLines, AnUnknownOptionSaysHowToNameAFileOfItsNameOnItsSystem) {
    EXPECT_EQ(unknownOptionLine("-x", kPosix),
              "quenlo: unknown option '-x' (a file of that name: quenlo ./-x or quenlo -- -x)\n");
    EXPECT_EQ(unknownOptionLine("-x", kWindows),
              "quenlo: unknown option '-x' (a file of that name: quenlo .\\-x or quenlo -- -x)\n");
    // Shown as failure lines show names: a control byte cannot end the line early.
    EXPECT_EQ(unknownOptionLine("-\n", kPosix),
              "quenlo: unknown option '-\\x0A' (a file of that name: quenlo ./-\\x0A or quenlo "
              "-- -\\x0A)\n");
}

// A run follows POSIX's ways unless the host says otherwise: /? is a name there, with a wild
// card in it, and help only in Windows' ways.
TEST(ReadCommandLine, ARunTakesSlashQuestionMarkAsItsSystemDoes) {
    const TempDir dir;
    const auto files = makeNativeFileSystem();
    FakeTerminal posix;
    EXPECT_EQ(runInProcess(*files, posix, dir.path(), "/?").status, 64);
    FakeTerminal windows;
    EXPECT_EQ(runQuenlo("/?", *files, windows.terminal(), kWindows), 0);
    EXPECT_EQ(windows.streams.output(), helpText(kWindows));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quenlo::test
