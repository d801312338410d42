// The built program failing as a user meets it: wrong names, missing files, refusals, a full
// or read-only medium. Each run is checked for its exit status, the code in the error box and
// the files it leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/privileges.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using ::testing::HasSubstr;

using sample::dataName;
using sample::expectedDataFile;

void expectShown(const RunResult& result, ErrorCode code) {
    EXPECT_EQ(result.status, code);
    const std::vector<std::string> rows = result.rows();
    ASSERT_EQ(rows.size(), 25u) << result.output;
    EXPECT_THAT(rows[14], HasSubstr("[ " + std::to_string(code) + " ]"));
}

TEST(BlackBoxFailures, ConfigurationAndListNamesThatFail) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string listPath;  // configuration line 1 of q.cfg
        ErrorCode code;
    };
    const Case cases[] = {
        {"configuration file missing", {"missing.cfg"}, "DIR.LST", 53},
        {"its directory missing", {"nodir\\q.cfg"}, "DIR.LST", 76},
        {"its directory missing, slash", {"nodir/q.cfg"}, "DIR.LST", 76},
        {"a file on its path", {"DIR.LST\\q.cfg"}, "DIR.LST", 76},
        {"wild card *", {"q*.cfg"}, "DIR.LST", 64},
        {"wild card ?", {"q?.cfg"}, "DIR.LST", 64},
        {"a tab alone", {"\t"}, "DIR.LST", 64},
        {"a tab inside", {"q\t.cfg"}, "DIR.LST", 64},
        {"a directory as configuration", {"sub"}, "DIR.LST", 75},
        {"empty line 1", {"q.cfg"}, "", 52},
        {"list missing", {"q.cfg"}, "NOLIST.LST", 53},
        {"list directory missing", {"q.cfg"}, "C:\\NODIR\\DIR.LST", 76},
        {"list name with a wild card", {"q.cfg"}, "DIR*.LST", 64},
        {"list is a directory", {"q.cfg"}, "sub", 75},
        {"list climbs above the root", {"q.cfg"}, "\\..\\DIR.LST", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir / "sub");
        writeFile(dir / "DIR.LST", sample::list(2));
        writeFile(dir / "q.cfg", configFile(sample::configuration(c.listPath)));
        const RunResult result = runQuenlo(c.args, dir.path());
        expectShown(result, c.code);
        EXPECT_FALSE(fileExists(dir / "1.dat"));
        EXPECT_FALSE(fileExists(dir / "NOLIST.LST"));
        EXPECT_FALSE(fileExists(dir / "nolist.lst"));
    }
}

TEST(BlackBoxFailures, AConfigurationOfSixLinesIs62) {
    TempDir dir;
    writeFile(dir / "DIR.LST", sample::list(1));
    writeFile(dir / "q.cfg", configFile({"DIR.LST", "2", "3", "4", "5", "6"}));
    const RunResult result = runQuenlo({"q.cfg"}, dir.path());
    expectShown(result, 62);
    EXPECT_FALSE(fileExists(dir / "1.dat"));
}

TEST(BlackBoxFailures, ADataFileThatIsTheOpenListIs55AndTheListStaysAsItWas) {
    struct Case {
        const char* what;
        std::string listName;  // the list's name on disk, also configuration line 1
        std::string link;      // "hard" or "symbolic": 1.dat a link to the list
    };
    const Case cases[] = {
        {"the list named 1.dat", "1.dat", ""},
        {"the list named 1.DAT", "1.DAT", ""},
        {"1.dat a hard link to the list", "DIR.LST", "hard"},
        {"1.dat a symbolic link to the list", "DIR.LST", "symbolic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string list = sample::list(3);
        writeFile(dir / c.listName, list);
        if (c.link == "hard") std::filesystem::create_hard_link(dir / c.listName, dir / "1.dat");
        if (c.link == "symbolic") std::filesystem::create_symlink(c.listName, dir / "1.dat");
        writeFile(dir / "q.cfg", configFile(sample::configuration(c.listName)));
        const RunResult result = runQuenlo({"q.cfg"}, dir.path());
        expectShown(result, 55);
        EXPECT_EQ(readFile(dir / c.listName), list);
        EXPECT_FALSE(fileExists(dir / "2.dat"));
    }
}

class UnprivilegedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = whyNoUnprivilegedRun(); !why.empty()) GTEST_SKIP() << why;
        openToEveryone(dir.path());
    }
    TempDir dir;
};

TEST_F(UnprivilegedRun, AReadOnlyListIsReadNormally) {
    const std::string list = sample::list(2);
    writeFile(dir / "DIR.LST", list);
    ::chmod((dir / "DIR.LST").c_str(), 0444);
    writeFile(dir / "q.cfg", configFile(sample::configuration("DIR.LST")));
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readFile(dir / "1.dat"), expectedDataFile(1));
    EXPECT_EQ(readFile(dir / "2.dat"), expectedDataFile(2));
    EXPECT_FALSE(fileExists(dir / "3.dat"));
    EXPECT_EQ(readFile(dir / "DIR.LST"), list);
}

TEST_F(UnprivilegedRun, AReadOnlyDataFileIs75AndTheFilesBeforeItStay) {
    writeFile(dir / "DIR.LST", sample::list(3));
    writeFile(dir / "q.cfg", configFile(sample::configuration("DIR.LST")));
    writeFile(dir / "2.dat", "old\r\n");
    ::chmod((dir / "2.dat").c_str(), 0444);
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, dir.path());
    expectShown(result, 75);
    EXPECT_EQ(readFile(dir / "1.dat"), expectedDataFile(1));
    EXPECT_EQ(readFile(dir / "2.dat"), "old\r\n");
    EXPECT_FALSE(fileExists(dir / "3.dat"));
}

TEST_F(UnprivilegedRun, AnUnreadableConfigurationIs75) {
    writeFile(dir / "DIR.LST", sample::list(1));
    writeFile(dir / "q.cfg", configFile(sample::configuration("DIR.LST")));
    ::chmod((dir / "q.cfg").c_str(), 0);
    const RunResult result = runQuenloUnprivileged({"q.cfg"}, dir.path());
    expectShown(result, 75);
    EXPECT_FALSE(fileExists(dir / "1.dat"));
}

TEST(BlackBoxFailures, AFullMediumIs61WithTheEarlierDataFilesComplete) {
    TempDir dir;
    // Data files of about 6 KiB, two pages each, on a medium of an odd number of pages: the
    // failing file gets a page of its lines before the medium is full.
    const std::string line2(6000, 'L');
    const int records = 40;
    writeFile(dir / "DIR.LST", sample::list(records));
    writeFile(dir / "q.cfg", configFile(sample::configuration(dir / "DIR.LST", line2)));
    const TmpfsMount medium(dir / "medium", "size=36k,mode=0755");
    if (!medium.failure().empty()) GTEST_SKIP() << medium.failure();
    const std::string cwd = dir / "medium";
    const RunResult result = runQuenlo({dir / "q.cfg"}, cwd);
    expectShown(result, 61);
    EXPECT_THAT(result.rows()[15], HasSubstr("Meaning : Your disk is full"));
    auto at = [&](int n) { return cwd + "/" + dataName(n); };
    int complete = 0;
    while (complete < records && fileExists(at(complete + 1)) &&
           readFile(at(complete + 1)) == expectedDataFile(complete + 1, line2)) {
        ++complete;
    }
    EXPECT_GE(complete, 1);
    EXPECT_LT(complete, records);
    ASSERT_TRUE(fileExists(at(complete + 1)));
    const std::string part = readFile(at(complete + 1));
    const std::string full = expectedDataFile(complete + 1, line2);
    EXPECT_LT(part.size(), full.size());
    EXPECT_EQ(full.substr(0, part.size()), part);
    EXPECT_FALSE(fileExists(at(complete + 2)));
    RecordProperty("complete_data_files", complete);
    RecordProperty("failing_file_bytes", static_cast<int>(part.size()));
}

TEST(BlackBoxFailures, AReadOnlyMediumIs70) {
    QUENLO_SKIP_UNDER_WINE(
        "Wine reports a read-only mount as access denied (75), not as write-protected");
    TempDir dir;
    writeFile(dir / "DIR.LST", sample::list(2));
    writeFile(dir / "q.cfg", configFile(sample::configuration(dir / "DIR.LST")));
    const TmpfsMount medium(dir / "medium", "size=64k", /*readOnly=*/true);
    if (!medium.failure().empty()) GTEST_SKIP() << medium.failure();
    const RunResult result = runQuenlo({dir / "q.cfg"}, dir / "medium");
    expectShown(result, 70);
    EXPECT_FALSE(fileExists(dir / "medium/1.dat"));
}

}  // namespace
}  // namespace quenlo::test
