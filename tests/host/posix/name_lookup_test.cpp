// SPDX-License-Identifier: MIT
#include "host/posix/name_lookup.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "support/scripted_calls.h"
#include "support/test_support.h"

namespace quenlo {
namespace {

using test::TempDir;
using test::writeFile;

// Splits the base at its slashes and puts the further names behind it: /tmp/t with PCB gives tmp,
// t, PCB. The base must start with a slash, since its first character is dropped unseen, and an
// empty base would make substr throw.
HostPath absolutePath(const std::string& base, std::vector<std::string> rest) {
    HostPath path{true, {}};
    std::string component;
    // The slash added at the end closes the last component, which would otherwise be lost.
    for (char c : base.substr(1) + "/") {
        if (c == '/') {
            // Two slashes in a row leave an empty component, which is skipped.
            if (!component.empty()) path.components.push_back(component);
            component.clear();
        } else {
            component += c;
        }
    }
    // These are taken as they are, without splitting, so each entry must be a single component.
    for (auto& r : rest) path.components.push_back(r);
    return path;
}

TEST(NameLookup, FindsComponentsExactlyFirstThenByCase) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "pcb").c_str(), 0755), 0);
    writeFile(dir / "pcb/dir.lst", "x");
    writeFile(dir / "pcb/Both", "upper");
    writeFile(dir / "pcb/zone.z", "z");
    writeFile(dir / "pcb/both", "lower");
    test::ScriptedCalls calls;
    NameLookup lookup({}, calls.table());
    const ResolvedPath found = lookup.resolve(absolutePath(dir.path(), {"PCB", "DIR.LST"}));
    EXPECT_EQ(found.failure, HostFailure::None);
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.full(), dir / "pcb/dir.lst");
    // Exact spelling wins; otherwise the first name in byte order ("Both" < "both").
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"pcb", "both"})).name, "both");
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"pcb", "BOTH"})).name, "Both");
    // Every letter folds, A and Z included.
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"PCB", "ZONE.Z"})).name, "zone.z");
    // Each directory read is closed through the table it was opened by.
    EXPECT_GT(calls.count(test::Call::Opendir), 0);
    EXPECT_EQ(calls.count(test::Call::Closedir), calls.count(test::Call::Opendir));
}

// Directory offsets past 2^31, as ext4, NFS, btrfs and XFS give them (a hash of the name), which
// a 32-bit system (armhf) reads only with 64-bit file offsets: the directory is read whole, and
// every name in it is found in another case.
TEST(NameLookup, ADirectoryWithOffsetsPast31BitsIsReadWhole) {
    TempDir dir;
    constexpr int kNames = 40;
    for (int i = 0; i < kNames; ++i) writeFile(dir / ("area" + std::to_string(i) + ".lst"), "x");
    int read = 0;
    bool pastThe31Bits = false;
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.path().c_str()), ::closedir);
        ASSERT_NE(stream, nullptr) << std::strerror(errno);
        errno = 0;
        while (const dirent* entry = ::readdir(stream.get())) {
            ++read;
            pastThe31Bits = pastThe31Bits || entry->d_off > INT32_MAX;
            errno = 0;
        }
        ASSERT_EQ(errno, 0) << "the directory could not be read: " << std::strerror(errno);
    }
    EXPECT_EQ(read, kNames + 2);  // with . and ..
    if (!pastThe31Bits) GTEST_SKIP() << "this file system's directory offsets are all below 2^31";
    NameLookup lookup;
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "area" + std::to_string(i) + ".lst";
        const ResolvedPath found =
            lookup.resolve(absolutePath(dir.path(), {"AREA" + name.substr(4)}));
        EXPECT_EQ(found.failure, HostFailure::None) << name;
        EXPECT_EQ(found.name, name);
    }
}

// A directory found once is found again by its path, component by component: two paths whose
// names run together alike (AB/C and A/BC) are two directories.
TEST(NameLookup, DirectoriesFoundBeforeAreKnownByTheirWholePath) {
    TempDir dir;
    std::filesystem::create_directories(dir / "ab/c");
    std::filesystem::create_directories(dir / "a/bc");
    writeFile(dir / "ab/c/x", "first");
    writeFile(dir / "a/bc/x", "second");
    // One lookup serves both calls, since the second must meet what the first one left behind.
    // Were directories remembered by their names run together, both would be abc and the second
    // call would give ab/c/x.
    NameLookup lookup;
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"AB", "C", "X"})).full(), dir / "ab/c/x");
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"A", "BC", "X"})).full(), dir / "a/bc/x");
}

// A directory missing on the way is a failure, but a missing last component is not: it comes back
// with exists false and the name as it was given, upper and lower case kept.
TEST(NameLookup, MissingDirectoryAndMissingFileDiffer) {
    TempDir dir;
    writeFile(dir / "file", "x");
    NameLookup lookup;
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"nodir", "x"})).failure,
              HostFailure::PathNotFound);
    // FILE matches the plain file by case, but a file cannot be passed through as a directory, so
    // the answer is the same as for a name that is not there.
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"FILE", "x"})).failure,
              HostFailure::PathNotFound);
    const ResolvedPath missing = lookup.resolve(absolutePath(dir.path(), {"New.Dat"}));
    EXPECT_EQ(missing.failure, HostFailure::None);
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.name, "New.Dat");
}

// Nothing of a directory's names is kept between looks: a name created since is found.
TEST(NameLookup, SeesFilesCreatedAfterAnEarlierLook) {
    TempDir dir;
    writeFile(dir / "seed", "x");
    NameLookup lookup;
    // This look has to come before the files are written and through the same lookup; otherwise
    // there would be no earlier look whose names could be stale.
    ASSERT_FALSE(lookup.resolve(absolutePath(dir.path(), {"SEED2"})).exists);
    writeFile(dir / "1.dat", "x");  // a lower-case name, as the data files have
    writeFile(dir / "Mixed", "x");
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"1.DAT"})).name, "1.dat");
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"MIXED"})).name, "Mixed");
}

// A data file is found as it is spelt: exactly first, then the first other spelling in byte
// order; without one it is missing, for the caller to create.
TEST(NameLookup, ADataFileIsFoundInItsSpellingOrIsMissing) {
    TempDir dir;
    for (const char* name : {"3.DAT", "5.dat", "5.DAT", "7.Dat", "7.DAT", "8.dat", "Q.CFG"}) {
        writeFile(dir / name, name);
    }
    // The names below are relative and are looked for in the current directory. Declared after
    // dir, this ends before the directory does.
    const test::ScopedCwd cwd(dir.path());
    NameLookup lookup;
    struct Case {
        const char* given;
        bool exists;
        const char* name;
    };
    // 5.dat and 8.dat are both there exactly, yet only 5.dat, with 5.DAT beside it, is reported as
    // existing. So exists being false does not prove that the exact name is free. For 7.dat the
    // choice falls on 7.DAT, since A sorts before a.
    const Case cases[] = {
        {"3.dat", true, "3.DAT"},
        {"5.dat", true, "5.dat"},
        {"7.dat", true, "7.DAT"},
        {"9.dat", false, "9.dat"},
        {"q.cfg", true, "Q.CFG"},
        // Found exactly by the caller's exclusive creation, which fails on it.
        {"8.dat", false, "8.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const ResolvedPath found = lookup.resolveForCreation({false, {c.given}});
        EXPECT_EQ(found.failure, HostFailure::None);
        EXPECT_EQ(found.exists, c.exists);
        EXPECT_EQ(found.name, c.name);
    }
}

// Each of the seven other spellings of a data file's extension is found alone.
TEST(NameLookup, EveryOtherSpellingOfADataFileIsFound) {
    // Three letters in two cases give eight spellings, and the exact one is left out.
    const char* const spellings[] = {".DAT", ".DAt", ".DaT", ".Dat", ".dAT", ".dAt", ".daT"};
    TempDir dir;
    int n = 0;
    // Each spelling gets a number of its own, as in 1.DAT and 2.DAt, so no file can stand in for
    // another.
    for (const char* spelling : spellings) writeFile(dir / (std::to_string(++n) + spelling), "x");
    const test::ScopedCwd cwd(dir.path());
    NameLookup lookup;
    // Counting starts again so that each number meets the spelling it was written with.
    n = 0;
    for (const char* spelling : spellings) {
        const std::string given = std::to_string(++n) + ".dat";
        const ResolvedPath found = lookup.resolveForCreation({false, {given}});
        EXPECT_TRUE(found.exists) << spelling;
        EXPECT_EQ(found.name, std::to_string(n) + spelling);
    }
}

TEST(NameLookup, TheFirstInByteOrderWinsAmongSpellingsOfOneName) {
    TempDir dir;
    for (const char* name : {"ab.txt", "aB.txt", "Ab.txt", "only.txt", "Mixed.Txt", "mixed.txt"})
        writeFile(dir / name, name);
    NameLookup lookup;
    // Gives the name alone, which for a missing file is just the name asked for. That is why the
    // last check looks at exists instead.
    auto found = [&](const std::string& name) {
        return lookup.resolve(absolutePath(dir.path(), {name})).name;
    };
    // Upper-case letters sort before lower-case ones, so the order is Ab.txt, aB.txt, ab.txt.
    EXPECT_EQ(found("AB.TXT"), "Ab.txt");
    EXPECT_EQ(found("aB.txt"), "aB.txt");  // exactly
    EXPECT_EQ(found("ONLY.TXT"), "only.txt");
    EXPECT_EQ(found("MIXED.TXT"), "Mixed.Txt");
    EXPECT_EQ(found("mixed.txt"), "mixed.txt");
    EXPECT_FALSE(lookup.resolve(absolutePath(dir.path(), {"NONE.TXT"})).exists);
}

TEST(NameLookup, AMappedDriveStartsAtItsDirectory) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "c").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "c/pcb").c_str(), 0755), 0);
    writeFile(dir / "c/pcb/dir.lst", "x");
    // The current directory is the parent of the mapped one, so a path that starts at the wrong
    // place differs by the c component.
    const test::ScopedCwd cwd(dir.path());
    // An empty string means that the drive has no mapping.
    NameLookup lookup([&](char drive) { return drive == 'C' ? dir / "c" : std::string(); });
    struct Case {
        const char* what;
        HostPath path;
        HostFailure failure;
        std::string full;
    };
    // With no component left, the drive alone gives the directory itself, written with a dot as
    // its last name. A leading .. is refused even where the next component would lead back into
    // the mapped directory. Drive D has no mapping, so its relative name starts at the current
    // directory.
    const Case cases[] = {
        {"absolute", {true, {"PCB", "DIR.LST"}, 'C'}, HostFailure::None, dir / "c/pcb/dir.lst"},
        {"relative", {false, {"pcb", "Dir.Lst"}, 'C'}, HostFailure::None, dir / "c/pcb/dir.lst"},
        {"the drive alone", {true, {}, 'C'}, HostFailure::None, dir / "c/."},
        {"above its directory",
         {false, {"..", "c", "pcb", "dir.lst"}, 'C'},
         HostFailure::BadName,
         ""},
        {"above it, last", {false, {".."}, 'C'}, HostFailure::BadName, ""},
        {"a drive not mapped",
         {false, {"c", "pcb", "dir.lst"}, 'D'},
         HostFailure::None,
         "./c/pcb/dir.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResolvedPath found = lookup.resolve(c.path);
        EXPECT_EQ(found.failure, c.failure);
        // The refused rows leave the path empty, and for them only the failure is compared.
        if (!c.full.empty()) {
            EXPECT_EQ(found.full(), c.full);
        }
    }
}

}  // namespace
}  // namespace quenlo
