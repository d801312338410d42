// SPDX-License-Identifier: MIT
// Whole runs in this process: on a file system of the test's choice (the host's own, its
// system calls scripted on POSIX) and the fakes of the terminal's roles.
#pragma once

#include <string>
#include <string_view>

#include "host/file_system.h"
#include "support/fake_terminal.h"
#include "support/test_support.h"

namespace quenlo::test {

// Makes `directory` the current directory for the lifetime of the guard.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& directory);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::string previous_;
};

// A whole run in this process, in `directory`, on `files` and `terminal`: the exit status and
// what went to standard output.
RunResult runInProcess(FileSystem& files, FakeTerminal& terminal, const std::string& directory,
                       std::string_view commandLine);

}  // namespace quenlo::test
