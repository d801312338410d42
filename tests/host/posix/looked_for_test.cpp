// SPDX-License-Identifier: MIT
#include "host/posix/looked_for.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace quenlo {
namespace {

// The path looked for, and what is said of the drive, for each way a name starts.
TEST(LookedFor, NamesThePathFromWhereTheLookupStartedAndWhatMapsTheDrive) {
    // The start of the lookup is handed in as plain values, so a row can name directories such as
    // /bbs/c that need not exist on the host.
    struct Case {
        const char* what;
        HostPath path;
        LookupStart start;  // mapped directory, whether it is one, current directory
        std::string reason;
    };
    // A drive letter and a trailing separator are left out of a row that has none. A mapping takes
    // the place of the current directory, even for a relative name: DIR.LST on C: becomes
    // /bbs/c/DIR.LST. A relative mapping is itself put after the current directory, so bbs/c gives
    // /home/op/bbs/c/PCB. The QUENLO_DRIVE_ hint comes only with a drive letter that has no
    // mapping or whose directory is missing.
    const Case cases[] = {
        {"from the root",
         {true, {"PCB", "DIR.LST"}},
         {"", true, "/home/op"},
         "E (looked for '/PCB/DIR.LST')"},
        {"from the current directory",
         {false, {"sub", "q.cfg"}},
         {"", true, "/home/op"},
         "E (looked for '/home/op/sub/q.cfg')"},
        {"from the current directory when it is the root",
         {false, {"q.cfg"}},
         {"", true, "/"},
         "E (looked for '/q.cfg')"},
        {"relative, the current directory unknown",
         {false, {"q.cfg"}},
         {"", true, ""},
         "E (looked for 'q.cfg')"},
        {"a drive without a mapping",
         {true, {"PCB", "DIR.LST"}, 'C'},
         {"", true, "/home/op"},
         "E (looked for '/PCB/DIR.LST'; QUENLO_DRIVE_C=DIR maps drive C: to DIR)"},
        {"a relative name on a drive without a mapping",
         {false, {"DIR.LST"}, 'D'},
         {"", true, "/home/op"},
         "E (looked for '/home/op/DIR.LST'; QUENLO_DRIVE_D=DIR maps drive D: to DIR)"},
        {"a mapped drive",
         {true, {"PCB", "DIR.LST"}, 'C'},
         {"/bbs/c", true, "/home/op"},
         "E (looked for '/bbs/c/PCB/DIR.LST')"},
        {"a mapped drive, the name relative",
         {false, {"DIR.LST"}, 'C'},
         {"/bbs/c", true, "/home/op"},
         "E (looked for '/bbs/c/DIR.LST')"},
        {"a mapping that ends in a slash",
         {true, {"PCB"}, 'C'},
         {"/bbs/c/", true, "/home/op"},
         "E (looked for '/bbs/c/PCB')"},
        {"a mapping from the current directory",
         {true, {"PCB"}, 'C'},
         {"bbs/c", true, "/home/op"},
         "E (looked for '/home/op/bbs/c/PCB')"},
        {"a mapping to a missing directory",
         {true, {"PCB", "DIR.LST"}, 'C'},
         {"/gone", false, "/home/op"},
         "E (looked for '/gone/PCB/DIR.LST'; QUENLO_DRIVE_C='/gone': no such directory)"},
        {"a name that ends in a separator",
         {false, {"DIR.LST"}, 0, true},
         {"", true, "/home/op"},
         "E (looked for '/home/op/DIR.LST/')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole text is compared, so a doubled slash, as from the mapping /bbs/c/, or a hint
        // that does not belong fails the row.
        EXPECT_EQ(notFoundReason("E", c.path, c.start), c.reason);
    }
}

// From the host: the drive map is asked only for a name with a drive letter, and a mapping is
// missing when the host has no directory of that name.
TEST(LookedFor, TakesTheMappingOfTheNamesOwnDriveAndLooksWhetherItIsThere) {
    test::TempDir dir;
    // Only named, never created, so the host has no such directory inside the temporary one.
    const std::string missing = dir / "missing";
    // Every letter but C gets the missing directory, and so would a name without a drive: were the
    // map asked for it, the first row would show that directory instead of /PCB.
    const DriveMap drives = [&](char drive) { return drive == 'C' ? dir.path() : missing; };
    struct Case {
        const char* what;
        HostPath path;
        std::string reason;
    };
    // PCB is not created under either directory. The row for C expects no hint all the same,
    // because the hint depends on the mapped directory and not on the name below it.
    const Case cases[] = {
        {"no drive: the map is not asked", {true, {"PCB"}}, "E (looked for '/PCB')"},
        {"a drive mapped onto a directory",
         {true, {"PCB"}, 'C'},
         "E (looked for '" + dir.path() + "/PCB')"},
        {"a drive mapped onto a missing directory",
         {true, {"PCB"}, 'D'},
         "E (looked for '" + missing + "/PCB'; QUENLO_DRIVE_D='" + missing +
             "': no such directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This overload is given the system calls and the drive map, and works out from them what
        // the first test passes in ready made.
        EXPECT_EQ(notFoundReason(systemCalls(), "E", c.path, drives), c.reason);
    }
}

// A name too long for the host: the limit of a name part when one is longer, else the one of
// a path.
TEST(LookedFor, ANameTooLongSaysWhichLimitItBreaks) {
    // Stops just before the number, so that each row adds the length of its own long part and the
    // closing parenthesis.
    const std::string part =
        " (a name part has at most 255 bytes here, and this name holds one of ";
    const std::string path = " (a path has at most 4095 bytes here)";
    struct Case {
        const char* what;
        HostPath name;
        std::string reason;
    };
    // 256 is the first length over the limit and 255 the last within it. The long part counts
    // wherever it stands, last in one row and first in the next. Two parts of 255 make only 511
    // bytes with their separator, yet the path limit is named: the text follows from the parts
    // alone, and the path is not measured against 4095.
    const Case cases[] = {
        {"a part longer", {false, {"sub", std::string(256, 'x')}}, "E" + part + "256)"},
        {"the first part longer", {true, {std::string(300, 'x'), "q.cfg"}}, "E" + part + "300)"},
        {"parts that are not", {false, {std::string(255, 'x'), std::string(255, 'y')}}, "E" + path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tooLongReason("E", c.name), c.reason);
    }
}

}  // namespace
}  // namespace quenlo
