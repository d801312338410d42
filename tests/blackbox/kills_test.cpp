// SPDX-License-Identifier: MIT
// Runs of the built program killed with SIGKILL at random moments over the data files of an
// earlier run: the kill cannot be met, so what it leaves is whatever order the program
// writes in. Each data file is its old content; or its new lines with at most a tail of the
// old content after them; or, for a data file of more than one 512-byte block, its first
// blocks of new bytes with the old bytes after them.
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
std::string oldDataFile(int n, const std::string& line2) {
    const std::size_t length = expectedDataFile(n, line2).size();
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

// What a kill may leave of a data file, as the README says: its old content; its first blocks
// of 512 new bytes (a file of more than one block, between two of its stores) with the old
// bytes after them; or its whole new lines with at most an old tail after them.
bool leftByAKill(const std::string& now, const std::string& old, const std::string& fresh) {
    if (now == old) return true;
    const auto newBytesThenOld = [&](std::size_t stored, bool whole) {
        if (now.size() < stored || now.compare(0, stored, fresh, 0, stored) != 0) return false;
        const std::string rest = now.substr(stored);
        const std::string oldRest = old.substr(std::min(old.size(), stored));
        // Before its cut the file holds every old byte past the new ones; after it, none.
        return rest == oldRest || (whole && rest.empty());
    };
    if (newBytesThenOld(fresh.size(), true)) return true;
    for (std::size_t blocks = 512; blocks < fresh.size(); blocks += 512) {
        if (newBytesThenOld(blocks, false)) return true;
    }
    return false;
}

::testing::AssertionResult everyDataFileLeftAsDocumented(const Board& board,
                                                         const std::string& line2, int& replaced) {
    replaced = 0;
    for (int n = 1; n <= kRecords; ++n) {
        const std::string now = readFile(board / dataName(n));
        const std::string old = oldDataFile(n, line2);
        if (now == old) continue;
        if (!leftByAKill(now, old, expectedDataFile(n, line2))) {
            return ::testing::AssertionFailure()
                   << dataName(n) << " is none of what a kill leaves: " << now.size() << " bytes";
        }
        ++replaced;
    }
    return ::testing::AssertionSuccess();
}

// The check itself, on the states a kill can and cannot leave.
TEST(BlackboxKills, TheStatesAKillCanLeaveAreTheDocumentedOnes) {
    const std::string fresh = std::string(600, 'n') + std::string(400, 'm');
    struct Case {
        const char* what;
        std::string old, now;
        bool allowed;
    };
    const Case cases[] = {
        {"the old content", "old", "old", true},
        {"whole, no old tail", "old", fresh, true},
        {"whole with the old tail", std::string(1100, 'o'), fresh + std::string(100, 'o'), true},
        {"one block over a shorter file", "old", fresh.substr(0, 512), true},
        {"one block, the old bytes after it", std::string(1100, 'o'),
         fresh.substr(0, 512) + std::string(588, 'o'), true},
        {"cut inside a block", "old", fresh.substr(0, 300), false},
        {"one block, a tail that is not the old one", std::string(1100, 'o'),
         fresh.substr(0, 512) + std::string(588, 'x'), false},
        {"empty over an old file", "old", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leftByAKill(c.now, c.old, fresh), c.allowed) << c.what;
    }
}

// Small data files (one block each), and data files of two blocks, which a kill can find
// between their stores.
TEST(BlackboxKills, AKillAtAnyMomentLeavesEveryDataFileAsDocumented) {
    QUENLO_SKIP_UNDER_WINE("Wine ends a program killed with SIGKILL by its own means");
    std::random_device seeds;
    const unsigned seed = seeds();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, kRecords - 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string line2 = attempt % 2 == 0 ? "two" : std::string(600, 'L');
        SCOPED_TRACE(::testing::Message()
                     << "data files of " << expectedDataFile(1, line2).size() << " bytes and more");
        const Board board;
        board.writeList(sample::list(kRecords));
        board.configure(sample::configuration("DIR.LST", line2));
        for (int n = 1; n <= kRecords; ++n) {
            writeFile(board / dataName(n), oldDataFile(n, line2));
        }
        // Killed once the data file of a random record has been written: somewhere in the
        // middle of the walk, wherever the program is then.
        const int after = moment(random);
        SCOPED_TRACE(::testing::Message() << "killed after " << dataName(after));
        const pid_t pid = startRun(board.path());
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        bool ended = false;
        while (readFile(board / dataName(after)) != expectedDataFile(after, line2)) {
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
        EXPECT_TRUE(everyDataFileLeftAsDocumented(board, line2, replaced));
        EXPECT_GE(replaced, after);
    }
}

}  // namespace
}  // namespace quenlo::test
