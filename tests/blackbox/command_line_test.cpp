// Runs of the built program with the arguments that ask for its help or its version instead
// of naming a configuration file, and with names that only look like them.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/expected_screen.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

// A directory a run would convert: the configuration file `configName` names DIR.LST, which
// holds one record. A run that takes its argument for that file writes 1.dat.
void prepareRun(const TempDir& dir, const std::string& configName) {
    writeFile(dir / "DIR.LST", sample::list(1));
    writeFile(dir / configName, configFile(sample::configuration("DIR.LST")));
}

// The run with standard output and standard error into one pipe.
RunResult runWithErrors(const std::vector<std::string>& args, const std::string& directory) {
    std::vector<std::string> words = programWords();
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(words, directory, currentEnvironment(programEnvironment()), true);
}

// A usage text: it opens with the synopsis, names both options in both spellings, and is
// plain ASCII in whole lines of at most 80 columns.
::testing::AssertionResult isUsageText(const std::string& text) {
    if (!text.starts_with("Usage: quenlo CONFIGFILE\n")) {
        return ::testing::AssertionFailure() << "no synopsis first: " << text;
    }
    for (const char* option : {"-h", "--help", "-V", "--version"}) {
        if (text.find(option) == std::string::npos) {
            return ::testing::AssertionFailure() << "does not name " << option;
        }
    }
    if (!text.ends_with('\n')) return ::testing::AssertionFailure() << "no line end at the end";
    for (const char c : text) {
        if (c != '\n' && (c < ' ' || c > '~')) {
            return ::testing::AssertionFailure() << "byte " << int(c) << " is not plain text";
        }
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 80) return ::testing::AssertionFailure() << "too long: " << line;
    }
    return ::testing::AssertionSuccess();
}

struct InformationCase {
    const char* name;
    std::string argument;
    bool help;  // the usage text; otherwise the version line
};

void PrintTo(const InformationCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxInformation : public ::testing::TestWithParam<InformationCase> {};

// The directory holds a configuration file of the argument's own name: taking the argument
// for a file name would convert and write 1.dat.
TEST_P(BlackboxInformation, PrintsOnlyTheTextAndTouchesNoFile) {
    const InformationCase& c = GetParam();
    TempDir dir;
    prepareRun(dir, c.argument);

    const RunResult run = runQuenlo({c.argument}, dir.path());
    EXPECT_EQ(run.status, 0);
    if (c.help) {
        EXPECT_TRUE(isUsageText(run.output));
    } else {
        EXPECT_EQ(run.output, "quenlo 2.0R\n");
    }
    // Standard error in the same pipe adds nothing to it.
    const RunResult both = runWithErrors({c.argument}, dir.path());
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.output, run.output);

    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{c.argument, "DIR.LST"}));
    EXPECT_EQ(readFile(dir / c.argument), configFile(sample::configuration("DIR.LST")));
}

INSTANTIATE_TEST_SUITE_P(Arguments, BlackboxInformation,
                         ::testing::Values(InformationCase{"ShortHelp", "-h", true},
                                           InformationCase{"LongHelp", "--help", true},
                                           InformationCase{"ShortVersion", "-V", false},
                                           InformationCase{"LongVersion", "--version", false}),
                         [](const ::testing::TestParamInfo<InformationCase>& info) {
                             return info.param.name;
                         });

TEST(BlackboxInformationText, BothHelpSpellingsGiveTheSameText) {
    TempDir dir;
    EXPECT_EQ(runQuenlo({"-h"}, dir.path()).output, runQuenlo({"--help"}, dir.path()).output);
}

// The text that could not be written is a failure, not status 0.
TEST(BlackboxInformationText, AFullStandardOutputIsNotSuccess) {
    TempDir dir;
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        std::vector<std::string> words{"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
        for (const std::string& word : programWords()) words.push_back(word);
        words.push_back(argument);
        const RunResult run =
            runProgram(words, dir.path(), currentEnvironment(programEnvironment()), true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
    }
}

struct FileNameCase {
    const char* name;
    std::vector<std::string> args;
    std::string fileOnDisk;  // the configuration file the arguments reach
};

void PrintTo(const FileNameCase& c, std::ostream* os) {
    *os << c.name;
}

class BlackboxOptionLikeName : public ::testing::TestWithParam<FileNameCase> {};

// Only the whole argument text asks a question; anything else is a configuration file's
// name, found as any other.
TEST_P(BlackboxOptionLikeName, IsAConfigurationFile) {
    const FileNameCase& c = GetParam();
    TempDir dir;
    prepareRun(dir, c.fileOnDisk);

    const RunResult run = runQuenlo(c.args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir / "1.dat"), sample::expectedDataFile(1));
    ExpectedScreen screen;
    screen.panel("DIR.LST");
    screen.record(sample::directoryPath(1), sample::diskPath(1), sample::description(1), 1);
    EXPECT_TRUE(showsScreen(run, screen));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BlackboxOptionLikeName,
    ::testing::Values(FileNameCase{"HelpReachedAsDotSlash", {"./--help"}, "--help"},
                      FileNameCase{"VersionReachedAsDotSlash", {"./-V"}, "-V"},
                      FileNameCase{"HelpWithAnotherWord", {"--help", "x"}, "--help x"},
                      FileNameCase{"VersionWithAnotherWord", {"-V", "x"}, "-V x"},
                      FileNameCase{"HelpInCapitals", {"--HELP"}, "--help"},
                      FileNameCase{"SmallV", {"-v"}, "-v"},
                      FileNameCase{"LeadingEmptyWord", {"", "-h"}, "-h"}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quenlo::test
