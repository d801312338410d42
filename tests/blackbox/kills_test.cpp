// SPDX-License-Identifier: MIT
// Runs of the built program killed with SIGKILL at random moments over the data files of an
// earlier run: the kill cannot be met, so what it leaves is whatever order the program
// writes in. No data file may be left shorter than its new lines: each is its old content, or
// its new lines with at most a tail of the old content after them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/program_under_test.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

using namespace std::chrono_literals;
using sample::dataName;
using sample::expectedDataFile;

constexpr int kRecords = 3000;

// Old data files of three lengths: shorter than the new content, as long, and longer.
std::string oldDataFile(int n) {
    const std::size_t length = expectedDataFile(n).size();
    switch (n % 3) {
        case 0:
            return std::string(length / 2, 'o');
        case 1:
            return std::string(length, 'o');
        default:
            return std::string(length + 200, 'o');
    }
}

// The program started in `directory` on q.cfg, standard output into /dev/null.
pid_t startRun(const std::string& directory) {
    std::vector<std::string> words = programWords();
    words.emplace_back("q.cfg");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Every data file is its old content, or its new lines with at most an old tail after them.
::testing::AssertionResult everyDataFileWhole(const Board& board, int& replaced) {
    replaced = 0;
    for (int n = 1; n <= kRecords; ++n) {
        const std::string now = readFile(board / dataName(n));
        const std::string old = oldDataFile(n);
        if (now == old) continue;
        const std::string fresh = expectedDataFile(n);
        const bool whole = now.size() >= fresh.size() && now.compare(0, fresh.size(), fresh) == 0;
        const std::string tail = now.substr(std::min(now.size(), fresh.size()));
        if (!whole || (!tail.empty() && old.substr(std::min(old.size(), fresh.size())) != tail)) {
            return ::testing::AssertionFailure()
                   << dataName(n) << " is neither old nor new: " << now.size() << " bytes";
        }
        ++replaced;
    }
    return ::testing::AssertionSuccess();
}

TEST(BlackboxKills, AKillAtAnyMomentLeavesEveryDataFileOldOrWhollyNew) {
    QUENLO_SKIP_UNDER_WINE("Wine ends a program killed with SIGKILL by its own means");
    std::random_device seeds;
    const unsigned seed = seeds();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, kRecords - 1);
    for (int attempt = 0; attempt < 12; ++attempt) {
        const Board board;
        board.writeList(sample::list(kRecords));
        board.configure(sample::configuration("DIR.LST"));
        for (int n = 1; n <= kRecords; ++n) writeFile(board / dataName(n), oldDataFile(n));
        // Killed once the data file of a random record has been written: somewhere in the
        // middle of the walk, wherever the program is then.
        const int after = moment(random);
        SCOPED_TRACE(::testing::Message() << "killed after " << dataName(after));
        const pid_t pid = startRun(board.path());
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        bool ended = false;
        while (readFile(board / dataName(after)) != expectedDataFile(after)) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no progress";
        }
        if (!ended) {
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
        }
        int replaced = 0;
        EXPECT_TRUE(everyDataFileWhole(board, replaced));
        EXPECT_GE(replaced, after);
    }
}

}  // namespace
}  // namespace quenlo::test
