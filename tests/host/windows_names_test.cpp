// The rules of Windows names that need no call of Windows, tested on every system: how a
// name after intake is written for the system, how deep a full name lies below its root, and
// what the system would not tell.
#include "host/windows_names.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlo {
namespace {

TEST(WindowsPath, NamesAreWrittenAsWindowsReadsThem) {
    struct Case {
        HostPath path;
        std::u16string name;
    };
    const Case cases[] = {
        {{true, {"BBS", "M\x9aLL", "DIR.LST"}, 'C', false}, u"C:\\BBS\\MÜLL\\DIR.LST"},
        {{false, {"DIR.LST"}, 'D', false}, u"D:DIR.LST"},
        {{false, {"..", "pcb", "dir.lst"}, 0, false}, u"..\\pcb\\dir.lst"},
        {{true, {"\xc9\xcd\xbb"}, 0, false}, u"\\╔═╗"},
        {{false, {"DIR.LST"}, 0, true}, u"DIR.LST\\"},
        {{true, {}, 'C', false}, u"C:\\"},
        {{false, {}, 0, false}, u"."},
        {{false, {}, 'Q', false}, u"Q:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsPath(c.path), c.name) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(WindowsPath, TheDepthBelowTheRootCountsTheDirectoriesOfADriveOrAShare) {
    struct Case {
        std::u16string full;
        std::size_t depth;
    };
    const Case cases[] = {
        {u"C:\\", 0},
        {u"C:\\a", 1},
        {u"C:\\a\\b", 2},
        {u"C:\\a\\b\\", 2},
        {u"C:\\a//b", 2},
        {u"\\\\server\\share", 0},
        {u"\\\\server\\share\\a", 1},
        {u"\\\\server\\share\\a\\b", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(depthBelowRoot(c.full), c.depth) << std::string(c.full.begin(), c.full.end());
    }
}

TEST(WindowsPath, OverlongComponentsAndClimbsAreFoundWithoutTheSystem) {
    const std::string longest(kLongestWindowsComponent, 'n');
    EXPECT_FALSE(hasOverlongComponent({true, {"BBS", longest}, 'C', false}));
    EXPECT_TRUE(hasOverlongComponent({true, {"BBS", longest + "n"}, 'C', false}));
    EXPECT_EQ(climbsAboveStart({false, {"..", "..", "DIR.LST"}, 0, false}), 2u);
    EXPECT_EQ(climbsAboveStart({false, {"DIR.LST"}, 'C', false}), 0u);
    EXPECT_EQ(climbsAboveStart({true, {"..", "DIR.LST"}, 0, false}), 0u);
}

}  // namespace
}  // namespace quenlo
