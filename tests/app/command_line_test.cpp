// The questions the command line can ask instead of naming a configuration file, in the ways
// of POSIX and of Windows.
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/expected_screen.h"
#include "support/fault_file_system.h"
#include "support/recording_terminal.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr CommandLineStyle kPosix = CommandLineStyle::Posix;
constexpr CommandLineStyle kWindows = CommandLineStyle::Windows;

TEST(InformationText, HelpAndVersionAreAskedForByTheWholeArgumentAlone) {
    struct Case {
        const char* argument;
        CommandLineStyle style;
        bool help;     // the usage text
        bool version;  // the version line
    };
    const Case cases[] = {
        {"-h", kPosix, true, false},       {"--help", kPosix, true, false},
        {"-h", kWindows, true, false},     {"--help", kWindows, true, false},
        {"/?", kWindows, true, false},     {"/?", kPosix, false, false},
        {"-V", kPosix, false, true},       {"--version", kWindows, false, true},
        {"/? x", kWindows, false, false},  {" /?", kWindows, false, false},
        {"/h", kWindows, false, false},    {"-?", kWindows, false, false},
        {"q.cfg", kWindows, false, false}, {"", kWindows, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + (c.style == kWindows ? " on Windows" : ""));
        const std::optional<std::string> text = informationText(c.argument, c.style);
        ASSERT_EQ(text.has_value(), c.help || c.version);
        if (c.help) {
            EXPECT_TRUE(text->starts_with("Usage: quenlo CONFIGFILE\n")) << *text;
        }
        if (c.version) {
            EXPECT_EQ(*text, "quenlo 2.0R\n");
        }
    }
}

// Each system's own words: /? and .\ on Windows, where there is no manual page; the usage
// is plain text in lines of at most 80 columns either way.
TEST(InformationText, TheUsageNamesTheFormsOfItsSystem) {
    const std::string posix = *informationText("--help", kPosix);
    const std::string windows = *informationText("--help", kWindows);
    EXPECT_EQ(informationText("/?", kWindows), windows);
    EXPECT_EQ(informationText("-h", kPosix), posix);
    EXPECT_TRUE(
        posix.starts_with("Usage: quenlo CONFIGFILE\n"
                          "       quenlo -h | --help | -V | --version\n\n"));
    EXPECT_THAT(posix, HasSubstr("  -h, --help     print this help and exit\n"));
    EXPECT_THAT(posix, HasSubstr("\nA configuration file with such a name is reached as "
                                 "./--help.\n"));
    EXPECT_THAT(posix, HasSubstr("See quenlo(1).\n"));
    EXPECT_THAT(posix, Not(HasSubstr("/?")));
    EXPECT_TRUE(
        windows.starts_with("Usage: quenlo CONFIGFILE\n"
                            "       quenlo /? | -h | --help | -V | --version\n\n"));
    EXPECT_THAT(windows, HasSubstr("  /?, -h, --help print this help and exit\n"));
    EXPECT_THAT(windows, HasSubstr("\nA configuration file with such a name is reached as "
                                   ".\\--help.\n"));
    EXPECT_THAT(windows, HasSubstr("README.txt"));
    EXPECT_THAT(windows, Not(HasSubstr("quenlo(1)")));
    for (const std::string& text : {posix, windows}) {
        EXPECT_THAT(text, HasSubstr("  -V, --version  print the version and exit\n"));
        EXPECT_THAT(text, HasSubstr("\n\nConverts a PCBoard DIR.LST into numbered TOVARIN "
                                    "data files for the page\ngenerator."));
        EXPECT_THAT(text, HasSubstr("\n\nOptions (only as the whole argument):\n"));
        EXPECT_THAT(text,
                    HasSubstr("\n\nExit status: 0 when the whole list was converted, 2 when no "
                              "CONFIGFILE was\ngiven, otherwise the error code shown on the "
                              "screen (53 file not found,\n61 disk full, ...); 128 + the signal "
                              "number when interrupted.\n"));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
        }
    }
}

// A run follows POSIX's ways unless the host says otherwise: /? is a name there, with a wild
// card in it, and help only in Windows' ways.
TEST(InformationText, ARunTakesSlashQuestionMarkAsItsSystemDoes) {
    const TempDir dir;
    FaultFileSystem files;
    RecordingTerminal posix;
    EXPECT_EQ(runInProcess(files, posix, dir.path(), "/?").status, 64);
    RecordingTerminal windows;
    EXPECT_EQ(runQuenlo("/?", files, windows.terminal(), kWindows), 0);
    EXPECT_EQ(windows.output(), *informationText("--help", kWindows));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quenlo::test
