/*
 * Runs the program once on a two-record list and checks the exit status, the second record's data
 * file, that no third one appears and that the screen output has 25 rows.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quenlo::test {
namespace {

TEST(Walk, SampleRunWritesOneFilePerRecord) {
    TempDir dir;
    writeFile(dir / "DIR.LST", record("C:\\PCB\\DIR1", "D:\\FILES", "First area") +
                                   record("C:\\PCB\\DIR2", "", "Second area"));
    writeFile(dir / "q.cfg", configFile({"DIR.LST", "a", "b", "c", "d", "e", "f"}));
    const RunResult run = runQuenlo({"q.cfg"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir / "2.dat"),
              dataFile({"C:\\PCB\\DIR2", "Second area", "a", "b", "2.htm", "file:///", "d", "e",
                        "f"}));
    EXPECT_FALSE(fileExists(dir / "3.dat"));
    ASSERT_EQ(run.rows().size(), 25u);
}

}  // namespace
}  // namespace quenlo::test
