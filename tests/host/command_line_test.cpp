// SPDX-License-Identifier: MIT
// The raw argument text from the command line Windows hands a program.
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quenlo::test {
namespace {

TEST(WindowsCommandLine, TheTextAfterTheProgramsNameIsKeptAsTypedWithoutItsQuotes) {
    struct Case {
        std::u16string line;
        std::u16string rest;
    };
    const Case cases[] = {
        {u"quenlo QUENLO.CFG", u"QUENLO.CFG"},
        {u"quenlo", u""},
        {u"quenlo   ", u""},
        // The blanks and tabs after the name go; inner blanks and back-slashes stay, double
        // quotes go wherever they stand.
        {u"quenlo \t  a  b.cfg  ", u"a  b.cfg  "},
        {u"quenlo \"my config.cfg\"", u"my config.cfg"},
        {u"quenlo \"C:\\My Files\"\\q.cfg", u"C:\\My Files\\q.cfg"},
        {u"quenlo \"\" \" \" q.cfg", u"   q.cfg"},
        {u"quenlo C:\\BBS\\M\u00dcLL\\q.cfg", u"C:\\BBS\\M\u00dcLL\\q.cfg"},
        // A quoted name may hold blanks; a quote inside it only switches quoting.
        {u"\"C:\\Program Files\\Quenlo\\quenlo.exe\" q.cfg", u"q.cfg"},
        {u"\"Z:\\tmp\\wr\\quenlo.exe\" \"a b\" c", u"a b c"},
        {u"C:\\Pro\"gram Fi\"les\\quenlo.exe q.cfg", u"q.cfg"},
        {u"\"C:\\no end quote q.cfg", u""},
        {u"quenlo.exe\tq.cfg", u"q.cfg"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(argumentsAfterProgramName(c.line)), c.rest)
            << std::string(c.line.begin(), c.line.end());
    }
}

// The run takes the argument text in code page 437, one byte for each character; the name it
// opens from there is the one the command line gave, and only that one gets the system's text.
TEST(WindowsCommandLine, TheNameOfTheCommandLineIsOpenedByTheSystemsText) {
    struct Case {
        const char* what;
        std::u16string arguments;
        std::string text;         // for the run
        std::string name;         // what the run opens
        std::u16string original;  // empty: the name is not the command line's
    };
    const Case cases[] = {
        {"a name outside code page 437", u"C:\\BBS\\\u0141\u00f3d\u017a\\q.cfg",
         "C:\\BBS\\\xfe\xa2"
         "d\xfe\\q.cfg",
         "C:\\BBS\\\xfe\xa2"
         "d\xfe\\q.cfg",
         u"C:\\BBS\\\u0141\u00f3d\u017a\\q.cfg"},
        {"a character beyond the basic plane", u"\U0001F600.cfg", "\xfe.cfg", "\xfe.cfg",
         u"\U0001F600.cfg"},
        {"its leading blanks skipped, as the run skips them", u"  \u20ac.cfg", "  \xfe.cfg",
         "\xfe.cfg", u"\u20ac.cfg"},
        {"inner and trailing blanks kept", u"a \u20ac ", "a \xfe ", "a \xfe ", u"a \u20ac "},
        {"a name of code page 437", u"M\u00dcLL.CFG", "M\x9aLL.CFG", "M\x9aLL.CFG",
         u"M\u00dcLL.CFG"},
        {"another name", u"\u20ac.cfg", "\xfe.cfg", "DIR.LST", u""},
        {"a part of the name", u"a\\\u20ac.cfg", "a\\\xfe.cfg", "\xfe.cfg", u""},
        {"the name with its blanks", u"  \u20ac.cfg", "  \xfe.cfg", "  \xfe.cfg", u""},
        {"no name", u"   ", "   ", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLineName argument(c.arguments);
        EXPECT_EQ(argument.text(), c.text);
        const std::optional<std::u16string> original = argument.original(c.name);
        if (c.original.empty()) {
            EXPECT_FALSE(original.has_value());
        } else {
            EXPECT_EQ(original, c.original);
        }
    }
    EXPECT_FALSE(CommandLineName().original("").has_value());
}

}  // namespace
}  // namespace quenlo::test
