/*
 * Resolves paths against real files in a temporary directory and checks which spelling on disk
 * each one reaches. absolutePath turns the directory's path and some further names into a
 * HostPath, and a NameLookup turns that into a ResolvedPath. Its failure tells whether the
 * directories could be walked, exists whether the last name was found. One lookup serves a whole
 * test, so later calls can meet a listing it has already read.
 */
#include "host/name_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace quenlo {
namespace {

using test::TempDir;
using test::writeFile;

HostPath absolutePath(const std::string& base, std::vector<std::string> rest) {
    HostPath path{true, {}};
    std::string component;
    // The first character is dropped and a slash added, so the last component is flushed too:
    // "/tmp/ab" becomes "tmp/ab/" and gives "tmp", "ab". An empty base would throw.
    for (char c : base.substr(1) + "/") {
        if (c == '/') {
            if (!component.empty()) path.components.push_back(component);
            component.clear();
        } else {
            component += c;
        }
    }
    for (auto& r : rest) path.components.push_back(r);
    return path;
}

TEST(NameLookup, FindsComponentsExactlyFirstThenByCase) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "pcb").c_str(), 0755), 0);
    writeFile(dir / "pcb/dir.lst", "x");
    writeFile(dir / "pcb/Both", "upper");
    // Needs a case-sensitive file system; elsewhere this would overwrite "Both".
    writeFile(dir / "pcb/both", "lower");
    NameLookup lookup;
    const ResolvedPath found = lookup.resolve(absolutePath(dir.path(), {"PCB", "DIR.LST"}));
    EXPECT_EQ(found.failure, HostFailure::None);
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.full(), dir / "pcb/dir.lst");
    // Exact spelling wins; otherwise the first name in byte order ("Both" < "both").
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"pcb", "both"})).name, "both");
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"pcb", "BOTH"})).name, "Both");
}

TEST(NameLookup, MissingDirectoryAndMissingFileDiffer) {
    TempDir dir;
    writeFile(dir / "file", "x");
    NameLookup lookup;
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"nodir", "x"})).failure,
              HostFailure::PathNotFound);
    // "FILE" does match "file" by case, but a plain file cannot hold "x".
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"FILE", "x"})).failure,
              HostFailure::PathNotFound);
    const ResolvedPath missing = lookup.resolve(absolutePath(dir.path(), {"New.Dat"}));
    EXPECT_EQ(missing.failure, HostFailure::None);
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.name, "New.Dat");
}

TEST(NameLookup, SeesFilesCreatedAfterTheListingWasRead) {
    TempDir dir;
    writeFile(dir / "seed", "x");
    NameLookup lookup;
    ASSERT_FALSE(lookup.resolve(absolutePath(dir.path(), {"SEED2"})).exists);  // listing read
    writeFile(dir / "1.dat", "x");  // a lower-case name, as the data files have
    writeFile(dir / "Mixed", "x");
    // Only "Mixed" is announced; "1.dat" must be found without any notice.
    lookup.noteCreated(ResolvedPath{.directory = dir.path(), .name = "Mixed"});
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"1.DAT"})).name, "1.dat");
    EXPECT_EQ(lookup.resolve(absolutePath(dir.path(), {"MIXED"})).name, "Mixed");
}

}  // namespace
}  // namespace quenlo
