// The questions the command line can ask instead of naming a configuration file, in the ways
// of POSIX and of Windows.
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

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
    EXPECT_THAT(posix, HasSubstr("quenlo -h | --help | -V | --version\n"));
    EXPECT_THAT(posix, HasSubstr("  -h, --help     print this help and exit\n"));
    EXPECT_THAT(posix, HasSubstr("reached as ./--help."));
    EXPECT_THAT(posix, HasSubstr("See quenlo(1).\n"));
    EXPECT_THAT(posix, Not(HasSubstr("/?")));
    EXPECT_THAT(windows, HasSubstr("quenlo /? | -h | --help | -V | --version\n"));
    EXPECT_THAT(windows, HasSubstr("  /?, -h, --help print this help and exit\n"));
    EXPECT_THAT(windows, HasSubstr("reached as .\\--help."));
    EXPECT_THAT(windows, HasSubstr("README.txt"));
    EXPECT_THAT(windows, Not(HasSubstr("quenlo(1)")));
    for (const std::string& text : {posix, windows}) {
        EXPECT_THAT(text, HasSubstr("  -V, --version  print the version and exit\n"));
        EXPECT_THAT(text, HasSubstr("Exit status: 0 when the whole list was converted"));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
        }
    }
}

}  // namespace
}  // namespace quenlo::test
