// SPDX-License-Identifier: MIT
// What the tests of the POSIX host run their cases in: a forked child with the host's
// terminal, a pseudo-terminal, a reader that takes what a terminal is sent, and standard
// output on a pipe for the test's own process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/posix/host.h"

namespace quenlo::test {

// How long a test waits for a child before it fails.
inline constexpr auto kChildPatience = std::chrono::seconds(60);

// A forked child in a process group of its own (so that a stop signal does stop it), whose
// standard output is a pipe the test reads, or `stdoutFd`.
class Child {
  public:
    explicit Child(const std::function<void(PosixTerminal&)>& body, int stdoutFd = -1) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(stdoutFd >= 0 ? stdoutFd : fds[1], STDOUT_FILENO);
            report_ = ::dup(fds[1]);
            ::close(fds[0]);
            ::close(fds[1]);
            try {
                PosixTerminal host;
                body(host);
            } catch (const std::exception& e) {
                // Never back into the test program's own code from here.
                tell(e.what());
                ::_exit(97);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        read_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (read_ >= 0) ::close(read_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // In the child: a descriptor on the test's pipe, whatever standard output is. A report the
    // pipe does not take has nowhere else to go: the test then reads too little and fails.
    static void tell(std::string_view text) {
        [[maybe_unused]] const ssize_t written = ::write(report_, text.data(), text.size());
    }

    // What the child wrote to the pipe until it has `length` bytes or 60 s have passed.
    std::string read(std::size_t length) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + kChildPatience;
        while (got.size() < length && std::chrono::steady_clock::now() < deadline) {
            struct pollfd ready = {read_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(read_, buffer, std::min(sizeof buffer, length - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Everything up to the end of the pipe, or what came within 60 s: a child that runs on
    // for ever (a retry loop that never ends) fails its test, and is ended with the test.
    std::string readAll() {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + kChildPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            struct pollfd ready = {read_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The child's next change of state within 60 s: the raw waitpid status, or nullopt.
    std::optional<int> wait() {
        const auto deadline = std::chrono::steady_clock::now() + kChildPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t got = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
            if (got == pid_) {
                if (!WIFSTOPPED(status)) ended_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int read_ = -1;
    bool ended_ = false;
    static inline int report_ = -1;
};

inline int exitStatus(std::optional<int> status) {
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// A pseudo-terminal; the test keeps both ends.
struct Pty {
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    struct termios modes() const {
        struct termios now {};
        ::tcgetattr(slave, &now);
        return now;
    }
    // What the terminal received so far (waits a little for more).
    std::string drain() const {
        std::string got;
        for (;;) {
            struct pollfd ready = {master, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) return got;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int master = -1;
    int slave = -1;
};

inline bool sameModes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The restore bytes the tests hand their host: the cursor to 13;1, auto-wrap and the cursor on.
inline constexpr std::string_view kRestore = "\x1b[0m\x1b[13;1H\x1b[?7h\x1b[?25h";

// Reads a terminal all the time, as a terminal does, until it goes.
class TerminalReader {
  public:
    explicit TerminalReader(int master)
        : thread_([this, master] {
              char buffer[65536];
              while (reading_.load()) {
                  struct pollfd ready = {master, POLLIN, 0};
                  if (::poll(&ready, 1, 20) <= 0) continue;
                  const ssize_t n = ::read(master, buffer, sizeof buffer);
                  if (n <= 0) continue;
                  const std::lock_guard<std::mutex> lock(mutex_);
                  received_.append(buffer, static_cast<std::size_t>(n));
              }
          }) {}
    ~TerminalReader() { stop(); }
    TerminalReader(const TerminalReader&) = delete;
    TerminalReader& operator=(const TerminalReader&) = delete;
    // Everything read, once reading has stopped.
    const std::string& stop() {
        reading_.store(false);
        if (thread_.joinable()) thread_.join();
        return received_;
    }
    // What was read so far.
    std::string received() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    std::atomic<bool> reading_{true};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// Standard output on a pipe while it lives; `taken` puts standard output back and gives what
// arrived on the pipe.
class StdoutOnPipe {
  public:
    StdoutOnPipe() {
        std::fflush(stdout);
        int fds[2];
        if (::pipe(fds) != 0) return;
        read_ = fds[0];
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
    }
    ~StdoutOnPipe() {
        putBack();
        if (read_ >= 0) ::close(read_);
    }
    StdoutOnPipe(const StdoutOnPipe&) = delete;
    StdoutOnPipe& operator=(const StdoutOnPipe&) = delete;

    std::string taken() {
        putBack();
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    void putBack() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int read_ = -1;
    int saved_ = -1;
};

}  // namespace quenlo::test
