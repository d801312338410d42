// SPDX-License-Identifier: MIT
// Name intake: a user's file name (drive letter, back-slashes or slashes) checked and split.
#include "files/name_intake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/raised_code.h"

namespace quenlo::test {
namespace {

TEST(NameIntake, SplitsDrivesSeparatorsAndDots) {
    struct Case {
        std::string name;
        bool absolute;
        std::vector<std::string> components;
    };
    const Case cases[] = {
        {"Quenlo.CFG", false, {"Quenlo.CFG"}},
        {"C:\\PCB\\DIR.LST", true, {"PCB", "DIR.LST"}},
        {"c:/pcb/dir.lst", true, {"pcb", "dir.lst"}},
        {"C:DIR.LST", false, {"DIR.LST"}},
        {"Z:", false, {}},
        {"\\", true, {}},
        {"a/b\\c", false, {"a", "b", "c"}},
        {"a\\\\b//c\\", false, {"a", "b", "c"}},
        {".\\a\\.\\b", false, {"a", "b"}},
        {"a\\x\\..\\b", false, {"a", "b"}},
        {"\\a\\..\\b", true, {"b"}},
        {"..\\..\\a", false, {"..", "..", "a"}},
        {"a\\..\\..\\b", false, {"..", "b"}},
        // The old file system's shaping is not applied: the host takes these names as given.
        {"averylongname.extension", false, {"averylongname.extension"}},
        {"a.b.c", false, {"a.b.c"}},
        {".hidden", false, {".hidden"}},
        {"...", false, {"..."}},
        {"with blank ", false, {"with blank "}},
        {"caf\x82.txt", false, {"caf\x82.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostPath path = intakeName(c.name);
        EXPECT_EQ(path.absolute, c.absolute);
        EXPECT_EQ(path.components, c.components);
    }
}

TEST(NameIntake, KeepsTheDriveAndASeparatorAtTheEnd) {
    struct Case {
        std::string name;
        char drive;
        bool endsWithSeparator;
    };
    const Case cases[] = {
        {"DIR.LST", 0, false},     {"C:\\PCB\\DIR.LST", 'C', false},
        {"c:dir.lst", 'C', false}, {"Z:", 'Z', false},
        {"x:a/", 'X', true},       {"DIR.LST\\", 0, true},
        {"Q.CFG/", 0, true},       {"sub/.", 0, true},
        {"sub//", 0, true},        {"\\", 0, false},
        {"a\\..\\", 0, false},     {"./", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostPath path = intakeName(c.name);
        EXPECT_EQ(path.drive, c.drive);
        EXPECT_EQ(path.endsWithSeparator, c.endsWithSeparator);
    }
}

// The forms by which Windows names more than a drive's files. The POSIX host reads all but
// the long form as names from the root, as it always has: their components are the same.
TEST(NameIntake, TellsNetworkLongAndDeviceNamesByTheirFirstCharacters) {
    struct Case {
        std::string name;
        NameForm form;
        bool absolute;
        std::vector<std::string> components;
    };
    const Case cases[] = {
        {"\\\\server\\share\\DIR.LST", NameForm::Network, true, {"server", "share", "DIR.LST"}},
        {"//server/share/dir.lst", NameForm::Network, true, {"server", "share", "dir.lst"}},
        {"\\\\server", NameForm::Network, true, {"server"}},
        {"\\\\", NameForm::Network, true, {}},
        {"\\/s\\..\\x", NameForm::Network, true, {"x"}},
        {"\\\\.x\\y", NameForm::Network, true, {".x", "y"}},
        {"\\\\?\\C:\\BBS\\DIR.LST", NameForm::Long, true, {}},
        {"\\\\?\\UNC\\server\\share\\q.cfg", NameForm::Long, true, {}},
        {"\\\\.\\C:", NameForm::Device, true, {"C:"}},
        {"\\\\.\\x", NameForm::Device, true, {"x"}},
        {"//./x", NameForm::Device, true, {"x"}},
        {"\\\\.", NameForm::Device, true, {}},
        {"C:\\PCB\\DIR.LST", NameForm::Local, true, {"PCB", "DIR.LST"}},
        {"\\PCB\\DIR.LST", NameForm::Local, true, {"PCB", "DIR.LST"}},
        {"C:\\\\server\\share", NameForm::Local, true, {"server", "share"}},
        {"DIR.LST", NameForm::Local, false, {"DIR.LST"}},
        {".\\\\x", NameForm::Local, false, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = raisedFailure([&] {
            const HostPath path = intakeName(c.name);
            EXPECT_EQ(path.form, c.form);
            EXPECT_EQ(path.absolute, c.absolute);
            EXPECT_EQ(path.components, c.components);
            EXPECT_EQ(path.given, c.name);
        });
        if (c.form == NameForm::Device && c.name.find(':') != std::string::npos) {
            ASSERT_TRUE(failure.has_value());  // "C:" is no name part, as before
            EXPECT_EQ(failure->code(), 64);
        } else {
            EXPECT_FALSE(failure.has_value());
        }
    }
    // Two separators, then "." or "?" alone: the device namespace, unless exactly \\?\.
    for (const char* name : {"\\\\?/x", "//?/x", "/\\?\\x", "\\\\?"}) {
        EXPECT_EQ(nameForm(name), NameForm::Device) << name;
    }
    // A long name is taken as it stands: its "?", its colons and its dots are the host's to
    // judge.
    const HostPath longName = intakeName("\\\\?\\C:\\a\\..\\b:c*");
    EXPECT_EQ(longName.form, NameForm::Long);
    EXPECT_EQ(longName.given, "\\\\?\\C:\\a\\..\\b:c*");
    EXPECT_EQ(longName.drive, 0);
}

TEST(NameIntake, RefusesEmptyAndBrokenNames) {
    struct Case {
        std::string name;
        ErrorCode code;
    };
    std::vector<Case> cases = {
        {"", 52},
        {"*", 64},
        {"*.*", 64},
        {"a?", 64},
        {"dir\\?\\x", 64},
        {"\\..", 64},
        {"\\a\\..\\..", 64},
        {"C:\\..\\x", 64},
        {"/..", 64},
        {"a:b:c", 64},
        {"1:x", 68},
        // Two separators first are a name from the root all the same: no ".." above it.
        {"\\\\s\\..\\..", 64},
        {"//?/x", 64},
    };
    for (const char c : std::string("\"+,:;<=>[]|")) cases.push_back({std::string("ab") + c, 64});
    for (int c = 1; c < 32; ++c) cases.push_back({"a" + std::string(1, static_cast<char>(c)), 64});
    cases.push_back({std::string("a\0b", 3), 64});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        const auto failure = raisedFailure([&] { intakeName(c.name); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), c.code);
        EXPECT_EQ(failure->subject(), "'" + c.name + "'");  // the name as given, quoted
    }
    // An empty name and a drive that is no letter say so: nothing else on their line would.
    EXPECT_EQ(raisedFailure([] { intakeName(""); })->reason(), "the name is empty");
    EXPECT_EQ(raisedFailure([] { intakeName("1:x"); })->reason(),
              "a drive is named by a letter from A to Z");
}

// A name that begins with a byte order mark is the first line of a configuration saved with
// one: what is wrong and how to mend it follow the failure's own reason.
TEST(NameIntake, ANameThatBeginsWithAByteOrderMarkSaysHowToMendIt) {
    const std::string utf16 =
        "the configuration file is UTF-16 text (it starts with the byte "
        "order mark ";
    struct Case {
        std::string name;
        std::string reason;
        std::string noted;
    };
    const Case cases[] = {
        {"\xFF\xFE"
         "DIR.LST",
         "E", "E; " + utf16 + "FF FE): save it as plain text"},
        {"\xFE\xFF"
         "DIR.LST",
         "", utf16 + "FE FF): save it as plain text"},
        {"\xEF\xBB\xBF", "",
         "the configuration file starts with a UTF-8 byte order mark (bytes EF BB BF, shown as "
         "\xEF\xBB\xBF): save it as plain text"},
        {"\xEF\xBB"
         "DIR.LST",
         "E", "E"},
        {"DIR\xEF\xBB\xBF.LST", "E", "E"},
        {"\xFF\xFF"
         "DIR.LST",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        EXPECT_EQ(withByteOrderMarkNote(c.reason, c.name), c.noted);
    }
}

}  // namespace
}  // namespace quenlo::test
