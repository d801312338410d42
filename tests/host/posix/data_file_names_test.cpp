// SPDX-License-Identifier: MIT
// Which names are a data file's, and the spellings a directory has of them.
#include "host/posix/data_file_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quenlo {
namespace {

using test::TempDir;
using test::writeFile;

// Checks how data files whose names are not in the exact lower-case spelling are recognised, in
// three steps: one name is parsed to its number, a set of numbers is filled and queried, and a
// real directory is read and asked about its numbers. The parser and the directory reader agree
// that an exact spelling such as 5.dat does not count.
TEST(DataFileSpellings, OnlyADataFileNameSpeltOtherwiseCounts) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> number;
    };
    // A number has no leading zero, is not 0 and fits 32 bits: 4294967295 is the largest accepted,
    // and one more must be refused rather than wrap to 0.
    const Case cases[] = {
        {"12.DAT", 12},
        {"12.Dat", 12},
        {"7.daT", 7},
        {"12.dat", std::nullopt},  // the exact spelling
        {"012.DAT", std::nullopt},
        {"0.DAT", std::nullopt},
        {".DAT", std::nullopt},
        {"x1.DAT", std::nullopt},
        {"1x.DAT", std::nullopt},
        {"12.DATA", std::nullopt},
        {"12.DBT", std::nullopt},
        {"4294967295.DAT", 4294967295u},
        {"4294967296.DAT", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(otherDataFileSpelling(c.name), c.number) << c.name;
    }
}

// Numbers up to 2^23 are bits, those beyond a sorted list: both sides of the edge, and the
// list given out of order, are known.
TEST(NumberSet, NumbersOnBothSidesOfTheBitsAreKnown) {
    NumberSet set;
    for (const std::uint32_t n : {4000000000u, 9000000u, 8388609u, 8388608u, 8388607u}) {
        set.add(n);
    }
    // Comes after the last add and before the first lookup.
    set.finish();
    for (const std::uint32_t n : {8388607u, 8388608u, 8388609u, 9000000u, 4000000000u}) {
        EXPECT_TRUE(set.has(n)) << n;
    }
    // Mostly direct neighbours of stored numbers, such as 8388606 and 8388610 around the edge, so
    // a lookup that is off by one shows.
    for (const std::uint32_t n : {0u, 8388606u, 8388610u, 8999999u, 4294967295u}) {
        EXPECT_FALSE(set.has(n)) << n;
    }
}

TEST(DataFileSpellings, DenseAndSparseNumbersAreKnown) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::uint32_t> known, unknown;
    };
    const Case cases[] = {
        {"a copy from a DOS disk",
         {"1.DAT", "2.DAT", "3.DAT", "4.DAT", "64.DAT", "65.DAT", "5.dat", "Q.CFG"},
         {1, 2, 3, 4, 64, 65},
         {0, 5, 6, 63, 66, 1000}},
        {"a few, far apart",
         {"7.Dat", "4000000000.DAT", "README.TXT"},
         {7, 4000000000u},
         {6, 8, 3999999999u, 4294967295u}},
        {"none", {"1.dat", "2.dat", "LIST.DAT"}, {}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& name : c.names) writeFile(dir / name, "x");
        const std::optional<DataFileSpellings> spellings =
            DataFileSpellings::read(systemCalls(), dir.path());
        // Must hold before the dereferences below, also for the last case: a directory without
        // other spellings gives an empty result, not nullopt.
        ASSERT_TRUE(spellings.has_value());
        for (std::uint32_t n : c.known) EXPECT_TRUE(spellings->has(n)) << n;
        for (std::uint32_t n : c.unknown) EXPECT_FALSE(spellings->has(n)) << n;
    }
    // A directory that cannot be read gives no value, which keeps it distinct from one with
    // nothing to report.
    EXPECT_FALSE(DataFileSpellings::read(systemCalls(), "/nonexistent/directory").has_value());
}

}  // namespace
}  // namespace quenlo
