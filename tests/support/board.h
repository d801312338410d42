// SPDX-License-Identifier: MIT
// A board to convert: a work folder of its own, the configuration file q.cfg in it and the
// DIR.LST its first line names. Every test that converts a board sets it up here, whether it
// runs the program as a whole (Board::convert, ConversionTest) or in this process on the POSIX
// host (InProcessConversion).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/posix/file_system.h"
#include "support/in_process.h"
#include "support/scripted_calls.h"
#include "support/test_support.h"

namespace quenlo::test {

class Board {
  public:
    // The name of the configuration file in the work folder, as the runs are given it.
    static constexpr std::string_view kConfiguration = "q.cfg";

    // An empty work folder: no configuration, no list.
    Board() = default;

    const std::string& path() const { return work_.path(); }
    std::string operator/(const std::string& name) const { return work_ / name; }

    // q.cfg with `lines`, each ended by CR LF.
    void configure(const std::vector<std::string>& lines) const {
        configureBytes(configFile(lines));
    }
    // q.cfg with exactly `bytes`.
    void configureBytes(const std::string& bytes) const {
        writeFile(work_ / std::string(kConfiguration), bytes);
    }
    // DIR.LST with exactly `bytes`.
    void writeList(const std::string& bytes) const { writeFile(work_ / "DIR.LST", bytes); }
    // The sample board: the sample configuration naming DIR.LST (with `line2`) and a list of
    // `records` sample records.
    void writeSample(int records, const std::string& line2 = "two") const {
        configure(sample::configuration("DIR.LST", line2));
        writeList(sample::list(records));
    }

    // The built program run on q.cfg in the work folder, with `env` entries added (see
    // runQuenlo). Whole runs are started by the test program built for Linux only.
    RunResult convert(const std::vector<std::string>& env = {}) const {
        return runQuenlo({std::string(kConfiguration)}, path(), env);
    }

  private:
    TempDir work_;
};

// The fixture of the whole runs that convert a board.
class ConversionTest : public ::testing::Test {
  protected:
    Board board_;
};

// A board converted in this process, on the POSIX host's own files with the system calls a
// test scripts (no drive is mapped), and the fakes of the terminal's roles.
struct InProcessConversion {
    Board board;
    ScriptedCalls calls;
    PosixFileSystem files{[](char) { return std::string(); }, calls.table()};
    FakeTerminal terminal;

    RunResult run(std::string_view commandLine = Board::kConfiguration) {
        return runInProcess(files, terminal, board.path(), commandLine);
    }
};

}  // namespace quenlo::test
