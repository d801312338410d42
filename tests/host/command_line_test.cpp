// SPDX-License-Identifier: MIT
// The raw argument text from the command line Windows hands a program.
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quenlo::test {
namespace {

// The command line's characters below 128 as they are, the others as \u escapes.
std::string printable(std::u16string_view text) {
    std::string shown;
    for (const char16_t c : text) {
        if (c < 128) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\u" + std::to_string(static_cast<unsigned>(c));
        }
    }
    return shown;
}

// The words of a command line as the C runtime splits them, the program's name first.
TEST(WindowsCommandLine, IsSplitIntoWordsAsTheCRuntimeSplitsIt) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> words;
    };
    const Case cases[] = {
        {u"quenlo QUENLO.CFG", {u"quenlo", u"QUENLO.CFG"}},
        {u"quenlo", {u"quenlo"}},
        {u"", {u""}},
        // Blanks and tabs around the words belong to none: a batch file's trailing blank.
        {u"quenlo --help ", {u"quenlo", u"--help"}},
        {u"quenlo.exe\tq.cfg\t", {u"quenlo.exe", u"q.cfg"}},
        {u"quenlo \t  a  b.cfg  ", {u"quenlo", u"a", u"b.cfg"}},
        {u" q.cfg", {u"", u"q.cfg"}},
        // The program's name: between its quotes, back-slashes and all; the next word may
        // follow the closing quote at once. Without quotes first, up to a blank or tab.
        {u"\"C:\\Program Files\\Quenlo\\quenlo.exe\" q.cfg",
         {u"C:\\Program Files\\Quenlo\\quenlo.exe", u"q.cfg"}},
        {u"\"C:\\x\\quenlo.exe\"q.cfg", {u"C:\\x\\quenlo.exe", u"q.cfg"}},
        {u"\"C:\\x\\\"q.cfg", {u"C:\\x\\", u"q.cfg"}},
        {u"\"C:\\no end quote q.cfg", {u"C:\\no end quote q.cfg"}},
        {u"C:\\x\\ q.cfg", {u"C:\\x\\", u"q.cfg"}},
        {u"C:\\Pro\"gram Fi\"les\\q.cfg", {u"C:\\Pro\"gram", u"Files\\q.cfg"}},
        // Quoted parts hold blanks; a quote may stand anywhere in a word; "" inside a quoted
        // part is a quote, and the part goes on; an empty quoted part is an empty word.
        {u"quenlo \"my config.cfg\"", {u"quenlo", u"my config.cfg"}},
        {u"quenlo \"C:\\My Files\"\\q.cfg", {u"quenlo", u"C:\\My Files\\q.cfg"}},
        {u"quenlo \"\" \" \" q.cfg", {u"quenlo", u"", u" ", u"q.cfg"}},
        {u"quenlo \"a \"\"b\"\" c\" d", {u"quenlo", u"a \"b\" c", u"d"}},
        {u"quenlo \"ab\"c\"\"d\"e", {u"quenlo", u"abcde"}},
        {u"quenlo \"\"\"a b\"\"\"", {u"quenlo", u"\"a b\""}},
        {u"quenlo \"a\"\"", {u"quenlo", u"a\""}},
        {u"quenlo \"no end quote  x", {u"quenlo", u"no end quote  x"}},
        // Back-slashes before a quote: half of them, and an odd one makes the quote a quote.
        {u"quenlo a\\\\\\\"b \"c\\\\\" d\\\\\\\\\"e f\"",
         {u"quenlo", u"a\\\"b", u"c\\", u"d\\\\e f"}},
        {u"quenlo \"C:\\BBS\\\\\" q.cfg", {u"quenlo", u"C:\\BBS\\", u"q.cfg"}},
        {u"quenlo a\\b\\\\c \\\\\\\\", {u"quenlo", u"a\\b\\\\c", u"\\\\\\\\"}},
        // Characters outside ASCII, beyond the basic plane too, are kept as they are.
        {u"quenlo -- -\u0141x.cfg \U0001F600", {u"quenlo", u"--", u"-\u0141x.cfg", u"\U0001F600"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsWords(c.line), c.words) << printable(c.line);
    }
}

// The words after the program's name, joined with single blanks as on POSIX.
TEST(WindowsCommandLine, TheArgumentTextIsTheWordsAfterTheProgramsNameJoined) {
    struct Case {
        std::u16string line;
        std::u16string text;
    };
    const Case cases[] = {
        {u"quenlo", u""},
        {u"quenlo   ", u""},
        {u"\"C:\\x\\quenlo.exe\"q.cfg", u"q.cfg"},
        {u"quenlo --version\t", u"--version"},
        {u"quenlo  a  \"b  c\"\t d ", u"a b  c d"},
        {u"quenlo \"\" x", u" x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsArgumentText(c.line), c.text) << printable(c.line);
    }
}

// The run takes the argument text in code page 437, one byte for each character; the name it
// opens from there is the text's end, which the system's text gives.
TEST(WindowsCommandLine, TheNameTheTextEndsInHasTheSystemsText) {
    struct Case {
        const char* what;
        std::u16string arguments;
        std::string text;         // for the run
        std::string name;         // what the run opens
        std::u16string original;  // empty: the name is not the text's end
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
        {"the name after --", u"-- -\u0141x.cfg", "-- -\xfex.cfg", "-\xfex.cfg", u"-\u0141x.cfg"},
        {"after -- and a character beyond the basic plane", u"-- \U0001F600 \u03a9\u03bc.cfg",
         "-- \xfe \xea\xfe.cfg", "\xfe \xea\xfe.cfg", u"\U0001F600 \u03a9\u03bc.cfg"},
        {"characters before it beyond the basic plane", u"\U0001F600\U0001F600 \u4e2d.cfg",
         "\xfe\xfe \xfe.cfg", "\xfe.cfg", u"\u4e2d.cfg"},
        {"inner and trailing blanks kept", u"a \u20ac ", "a \xfe ", "a \xfe ", u"a \u20ac "},
        {"a name of code page 437", u"M\u00dcLL.CFG", "M\x9aLL.CFG", "M\x9aLL.CFG",
         u"M\u00dcLL.CFG"},
        {"another name", u"\u20ac.cfg", "\xfe.cfg", "DIR.LST", u""},
        {"a name the text does not end in", u"\u20ac.cfg x", "\xfe.cfg x", "\xfe.cfg", u""},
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
