// The raw argument text from the command line Windows hands a program.
#include "host/command_line.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quenlo::test
