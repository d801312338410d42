// SPDX-License-Identifier: MIT
#include "support/in_process.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/run.h"

namespace quenlo::test {

// Performs a whole run inside the test process: the current directory is switched for its length,
// and what the fake terminal collected is handed back with the exit status.
ScopedCwd::ScopedCwd(const std::string& directory) {
    previous_ = std::filesystem::current_path().string();
    std::error_code error;
    std::filesystem::current_path(directory, error);
    if (error) throw std::runtime_error("cannot enter " + directory);
}

ScopedCwd::~ScopedCwd() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    // A destructor must not throw, and going on would leave the process in the wrong directory.
    if (error) std::terminate();
}

RunResult runInProcess(FileSystem& files, FakeTerminal& terminal, const std::string& directory,
                       std::string_view commandLine) {
    RunResult result;
    {
        const ScopedCwd cwd(directory);
        result.status = quenlo::runQuenlo(commandLine, files, terminal.terminal());
    }
    result.output = terminal.streams.output();
    return result;
}

}  // namespace quenlo::test
