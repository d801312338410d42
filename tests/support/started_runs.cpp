// SPDX-License-Identifier: MIT
#include "support/started_runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/program_under_test.h"

extern char** environ;

namespace quenlo::test {

StartGate::StartGate() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

StartGate::~StartGate() {
    for (int fd : fds_) {
        if (fd >= 0) ::close(fd);
    }
}

void StartGate::open() {
    // The waiting ends read the end of the pipe once its writing end is closed.
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
}

StartedRun::StartedRun(const std::vector<std::string>& args, const std::string& directory,
                       StartGate& gate)
    : gate_(gate) {
    // Everything the child needs is made before the fork: after it, until exec, the child
    // makes only system calls.
    std::vector<std::string> words = programWords();
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int waiting = gate.fds_[0];
    const int holding = gate.fds_[1];
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The gate opens when the test closes its end; this copy of it must not hold it.
        if (holding >= 0) ::close(holding);
        char byte;
        while (::read(waiting, &byte, 1) < 0 && errno == EINTR) {
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(out[1], 1) < 0 ||
            ::chdir(directory.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(out[1]);
    pid_ = pid;
    output_ = out[0];
}

StartedRun::~StartedRun() {
    if (pid_ > 0) finish();
}

RunResult StartedRun::finish() {
    gate_.open();
    RunResult result;
    char buffer[65536];
    for (ssize_t got; (got = ::read(output_, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output_);
    output_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace quenlo::test
