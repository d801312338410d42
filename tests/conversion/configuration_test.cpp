// SPDX-License-Identifier: MIT
#include "conversion/configuration.h"

#include <gtest/gtest.h>

#include "conversion/data_file_writer.h"

namespace quenlo {
namespace {

TEST(TypedArgument, SkipsLeadingBlanksAndKeepsTheRestAsTyped) {
    // Only leading blanks go: "  my cfg  " keeps its two trailing ones, and a tab stops the
    // skipping, so "\tx" stays whole.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"    ", ""},
        {"quenlo.cfg", "quenlo.cfg"},
        {"  my cfg  ", "my cfg  "},
        {"\t", "\t"},
        {"\tx", "\tx"},
        {"c:\\pcb\\\x84t\xe9.cfg", "c:\\pcb\\\x84t\xe9.cfg"},
    };
    for (const auto& [raw, expected] : cases) EXPECT_EQ(typedArgument(raw), expected) << raw;
}

TEST(DataFileNames, TheNumberWithItsExtension) {
    EXPECT_EQ(dataFileName(1), "1.dat");
    EXPECT_EQ(dataFileName(12), "12.dat");
    EXPECT_EQ(pageName(12), "12.htm");
    // Eight digits pass through with no padding or cutting.
    EXPECT_EQ(dataFileName(10000000), "10000000.dat");
    EXPECT_EQ(diskPathUrl(""), "file:///");
    // Backslashes and the drive colon follow the prefix unescaped; an empty path leaves the bare
    // prefix.
    EXPECT_EQ(diskPathUrl("D:\\FILES\\X"), "file:///D:\\FILES\\X");
}

}  // namespace
}  // namespace quenlo
