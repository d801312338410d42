// SPDX-License-Identifier: MIT
// Every system call the POSIX host makes, in one table (the way SQLite's os_unix keeps its
// system calls in one overridable table), so that a test can script what the system answers
// and see what the host does with it: one way to test every fault of the system. No other file
// of the POSIX host calls the system; tools/check_layers.py checks that. The program's own
// table holds the system's functions: a call through it costs one indirect call.
//
// The loops that retry a call or take its answer in parts are here too, once each: every
// write of the host goes through writeAll, every open through openRetrying, every read of a
// descriptor that is not positioned through readRetrying.
//
// The signal handlers call through the table as well (the table the host that installed them
// was given), and only the functions of it that the system lets a handler call. The pure
// operations on signal sets (sigemptyset, sigaddset, sigismember) ask nothing of the system
// and are called directly.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "host/posix/wide_types.h"
#include "host/unique_handle.h"

namespace quenlo {

struct PosixCalls {
    // Files and descriptors.
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, std::size_t count);
    ssize_t (*pread)(int fd, void* buffer, std::size_t count, off_t offset);
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    int (*ftruncate)(int fd, off_t length);
    int (*close)(int fd);
    int (*flock)(int fd, int operation);
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMillis);
    int (*fcntl)(int fd, int command, int argument);  // the forms that take an int or nothing
    int (*dup2)(int fd, int target);
    int (*stat)(const char* path, struct stat* status);
    int (*lstat)(const char* path, struct stat* status);
    int (*fstat)(int fd, struct stat* status);
    char* (*getcwd)(char* buffer, std::size_t size);
    // Directories.
    DIR* (*opendir)(const char* path);
    dirent* (*readdir)(DIR* directory);
    int (*closedir)(DIR* directory);
    // Terminals.
    int (*isatty)(int fd);
    int (*ttyname_r)(int fd, char* buffer, std::size_t size);
    int (*ioctl)(int fd, unsigned long request, void* argument);  // the forms with a pointer
    int (*tcgetattr)(int fd, struct termios* modes);
    int (*tcsetattr)(int fd, int when, const struct termios* modes);
    int (*tcflush)(int fd, int queue);
    pid_t (*tcgetpgrp)(int fd);
    pid_t (*getpgrp)();
    // Signals and the process.
    int (*sigaction)(int signal, const struct sigaction* action, struct sigaction* previous);
    int (*pthread_sigmask)(int how, const sigset_t* set, sigset_t* previous);
    int (*sigpending)(sigset_t* set);
    int (*raise)(int signal);
    void (*_exit)(int status);
    // Time.
    int (*clock_gettime)(clockid_t clock, struct timespec* now);
    int (*nanosleep)(const struct timespec* wanted, struct timespec* left);
};

// The system's own calls.
const PosixCalls& systemCalls();

// Closes a descriptor through a table of calls (the system's own when none is given).
struct DescriptorCloser {
    using Value = int;
    const PosixCalls* calls = nullptr;
    static int empty() { return -1; }
    void operator()(int fd) const { (calls != nullptr ? *calls : systemCalls()).close(fd); }
};

// An open descriptor, closed when it goes.
using Descriptor = UniqueHandle<DescriptorCloser>;

// Closes a directory stream through a table of calls.
struct DirectoryCloser {
    using Value = DIR*;
    const PosixCalls* calls = nullptr;
    static DIR* empty() { return nullptr; }
    void operator()(DIR* directory) const {
        (calls != nullptr ? *calls : systemCalls()).closedir(directory);
    }
};

// An open directory stream, closed when it goes.
using DirectoryStream = UniqueHandle<DirectoryCloser>;

// Calls `each` with every name of the directory stream `directory`.
template <class Each>
void forEachName(const PosixCalls& calls, DIR* directory, Each&& each) {
    while (const dirent* item = calls.readdir(directory)) each(std::string_view(item->d_name));
}

// Opens `path` with O_CLOEXEC added, again when the call was interrupted: the descriptor, or
// -1 with errno set.
int openRetrying(const PosixCalls& calls, const std::string& path, int flags, mode_t mode = 0);

// Reads up to `count` bytes, again when the call was interrupted: the bytes read, or -1 with
// errno set.
ssize_t readRetrying(const PosixCalls& calls, int fd, void* buffer, std::size_t count);

// What a write of many bytes came to: the bytes taken, and 0 or the errno that stopped it; or
// the reason it gave up on, when a WriteWatch withheld the rest.
struct WriteOutcome {
    std::size_t count = 0;
    int error = 0;
    const char* withheld = nullptr;
};

// No deadline: writeAll waits as long as the descriptor takes.
inline constexpr long long kNoDeadline = -1;

// One wait of writeAll for a descriptor to take more, when the wait has an end.
inline constexpr int kPollStepMillis = 10;

// How long writeAll waits, from its last bytes taken, on a descriptor that poll calls ready
// and that still takes nothing (a regular file under a lock: poll never waits on one), when
// the wait has no deadline.
inline constexpr int kReadyRefusalMillis = 250;

// What a write of many bytes looks at besides its descriptor: for a write that gives up when
// something else happens meanwhile (a write to the terminal drawn on live). Async-signal-safe
// where writeAll is called from a handler.
class WriteWatch {
  public:
    // Before each write: a reason to give the rest up now, or null.
    virtual const char* beforeWrite() const = 0;
    // While the descriptor takes nothing, `stalledMillis` after it last took bytes: a reason
    // to give the rest up, or null.
    virtual const char* whileStalled(long long stalledMillis) const = 0;

  protected:
    ~WriteWatch() = default;
};

// Writes all of `bytes` to `fd`: again after an interrupted call or a short write, and on a
// descriptor that would block (left non-blocking by whoever started us), after waiting until
// it takes more: without end, until the monotonic clock reads `deadlineMillis`, or until
// `watch` gives up. A descriptor that poll calls ready and that refuses still is waited for in
// steps, and without a deadline for kReadyRefusalMillis. A write that takes nothing
// ends it with EIO, a wait past its end with EAGAIN. Async-signal-safe.
WriteOutcome writeAll(const PosixCalls& calls, int fd, const char* bytes, std::size_t length,
                      long long deadlineMillis = kNoDeadline, const WriteWatch* watch = nullptr);

// The monotonic clock in milliseconds. Async-signal-safe.
long long monotonicMillis(const PosixCalls& calls);

// Sleeps for `millis`, on after an interruption. Async-signal-safe.
void sleepMillis(const PosixCalls& calls, int millis);

}  // namespace quenlo
