// SPDX-License-Identifier: MIT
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

// A network or long name goes to the system as it was given, for the system to resolve: its
// empty parts (the two back-slashes first) and its "." and ".." stay.
TEST(WindowsPath, NetworkAndLongNamesAreWrittenAsGiven) {
    HostPath network;
    network.absolute = true;
    network.components = {"server", "share", "DIR.LST"};
    network.form = NameForm::Network;
    network.given = "\\\\server\\share\\.\\M\x9aLL\\..\\DIR.LST";
    EXPECT_EQ(windowsPath(network), u"\\\\server\\share\\.\\MÜLL\\..\\DIR.LST");
    HostPath longName;
    longName.absolute = true;
    longName.form = NameForm::Long;
    longName.given = "\\\\?\\C:\\BBS\\\xc9.LST";
    EXPECT_EQ(windowsPath(longName), u"\\\\?\\C:\\BBS\\╔.LST");
    // Any other form is written from its components.
    network.form = NameForm::Local;
    EXPECT_EQ(windowsPath(network), u"\\server\\share\\DIR.LST");
}

TEST(WindowsPath, TheNamesOfDevicesAreKnownWhereverTheyStand) {
    const std::u16string devices[] = {
        u"CON", u"con", u"Prn", u"AUX", u"COM1", u"com9", u"LPT1", u"lpt9", u"COM\u00b9",
        u"LPT\u00b2", u"COM\u00b3", u"CONIN$", u"conout$",
        // With a directory, a drive, an extension, blanks or dots after them.
        u"C:\\BBS\\AUX.LST", u"C:CON", u"..\\con.cfg", u"a/b/PRN", u"CON.", u"CON  ", u"CON .txt",
        u"COM1.a.b", u"\\\\server\\share\\LPT3"};
    for (const std::u16string& name : devices) {
        EXPECT_TRUE(namesDevice(name)) << std::string(name.begin(), name.end());
    }
    const std::u16string files[] = {
        u"NUL", u"nul.dat", u"CONFIG", u"CONS", u"XCON", u" CON", u"COM", u"COM0", u"COM10", u"LPT",
        u"COMA", u"AUX1", u"CON\\x", u"C:\\CON\\DIR.LST", u"C:", u"", u"CONIN", u"COM\u00b4",
        u"DIR.LST", u"1.dat",
        // One letter off, the first too.
        u"DON", u"BUX", u"QRN", u"DOM1", u"KPT1", u"XONIN$", u"CONOUT%"};
    for (const std::u16string& name : files) {
        EXPECT_FALSE(namesDevice(name)) << std::string(name.begin(), name.end());
    }
}

TEST(WindowsPath, ALongNameNamesAFileOfADriveOrAShare) {
    for (const std::u16string name : {u"\\\\?\\C:\\BBS\\DIR.LST", u"\\\\?\\z:\\",
                                      u"\\\\?\\UNC\\server\\share\\q.cfg", u"\\\\?\\unc\\s"}) {
        EXPECT_TRUE(isLongNameOfADriveOrShare(name)) << std::string(name.begin(), name.end());
    }
    // A drive's letter and colon at the end of the name: no back-slash follows, whatever
    // stands after the name.
    const std::u16string_view driveAlone = std::u16string_view(u"\\\\?\\C:\\x").substr(0, 6);
    EXPECT_FALSE(isLongNameOfADriveOrShare(driveAlone));
    EXPECT_FALSE(isLongNameOfADriveOrShare(u"\\\\?\\XNC\\s"));
    for (const std::u16string name :
         {u"\\\\?\\C:", u"\\\\?\\C:DIR.LST", u"\\\\?\\CON", u"\\\\?\\GLOBALROOT\\Device\\x",
          u"\\\\?\\Volume{0}\\x", u"\\\\?\\UNC", u"\\\\?\\1:\\x", u"\\\\?\\", u"C:\\x",
          u"\\\\.\\C:\\x", u"\\\\?\\UNCX\\s", u"\\\\?\\UNC\\", u"\\\\?\\[:\\x", u"\\\\?\\_:\\x",
          u"\\\\?\\@:\\x"}) {
        EXPECT_FALSE(isLongNameOfADriveOrShare(name)) << std::string(name.begin(), name.end());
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
        // Names of more than one letter are one directory each.
        {u"C:\\BBS\\PCB\\DIR.LST", 3},
        {u"\\\\server\\share\\boards\\pcb\\", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(depthBelowRoot(c.full), c.depth) << std::string(c.full.begin(), c.full.end());
    }
}

TEST(WindowsPath, OverlongComponentsAndClimbsAreFoundWithoutTheSystem) {
    // The longest name part NTFS, FAT and exFAT take is 255 UTF-16 units.
    const std::string longest(255, 'n');
    EXPECT_FALSE(hasOverlongComponent({true, {"BBS", longest}, 'C', false}));
    EXPECT_TRUE(hasOverlongComponent({true, {"BBS", longest + "n"}, 'C', false}));
    EXPECT_EQ(climbsAboveStart({false, {"..", "..", "DIR.LST"}, 0, false}), 2u);
    EXPECT_EQ(climbsAboveStart({false, {"DIR.LST"}, 'C', false}), 0u);
    EXPECT_EQ(climbsAboveStart({true, {"..", "DIR.LST"}, 0, false}), 0u);
}

}  // namespace
}  // namespace quenlo
