// SPDX-License-Identifier: MIT
#include "host/posix/calls.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quenlo {

const PosixCalls& systemCalls() {
    // open, fcntl and ioctl take their last argument only as a variadic one: they cannot be
    // taken by address.
    static constexpr PosixCalls kSystem = {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::read,
        ::pread,
        ::write,
        ::ftruncate,
        ::close,
        ::flock,
        ::poll,
        // The system's own order of arguments.
        // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
        [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
        ::dup2,
        ::stat,
        ::lstat,
        ::fstat,
        ::getcwd,
        ::opendir,
        ::readdir,
        ::closedir,
        ::isatty,
        ::ttyname_r,
        [](int fd, unsigned long request, void* argument) {
            return ::ioctl(fd, request, argument);
        },
        ::tcgetattr,
        ::tcsetattr,
        ::tcflush,
        ::tcgetpgrp,
        ::getpgrp,
        ::sigaction,
        ::pthread_sigmask,
        ::sigpending,
        ::raise,
        ::_exit,
        ::clock_gettime,
        ::nanosleep,
    };
    return kSystem;
}

int openRetrying(const PosixCalls& calls, const std::string& path, int flags, mode_t mode) {
    int fd;
    do {
        fd = calls.open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t readRetrying(const PosixCalls& calls, int fd, void* buffer, std::size_t count) {
    ssize_t got;
    do {
        got = calls.read(fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    return got;
}

long long monotonicMillis(const PosixCalls& calls) {
    struct timespec now {};
    calls.clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMillis(const PosixCalls& calls, int millis) {
    struct timespec left = {millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    while (calls.nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

WriteOutcome writeAll(const PosixCalls& calls, int fd, const char* bytes, std::size_t length,
                      long long deadlineMillis, const WriteWatch* watch) {
    WriteOutcome outcome;
    // The clock is read only where a wait has an end.
    long long lastProgress = watch != nullptr ? monotonicMillis(calls) : 0;
    // Poll called the descriptor ready, and it has refused since: from when, or -1.
    bool refusedWhenReady = false;
    long long refusedSince = -1;
    while (outcome.count < length) {
        if (watch != nullptr && (outcome.withheld = watch->beforeWrite()) != nullptr) break;
        const ssize_t written = calls.write(fd, bytes + outcome.count, length - outcome.count);
        if (written > 0) {
            outcome.count += static_cast<std::size_t>(written);
            if (watch != nullptr) lastProgress = monotonicMillis(calls);
            refusedWhenReady = false;
            refusedSince = -1;
            continue;
        }
        if (written == 0) {
            outcome.error = EIO;
            break;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            outcome.error = error;
            break;
        }
        // The descriptor takes nothing now: a wait until it takes more, in short steps where
        // the wait has an end, so that a wait the system does not end itself ends in time.
        int timeout = -1;
        if (watch != nullptr) {
            const long long stalled = monotonicMillis(calls) - lastProgress;
            if ((outcome.withheld = watch->whileStalled(stalled)) != nullptr) break;
            timeout = kPollStepMillis;
        }
        if (deadlineMillis != kNoDeadline) {
            const long long left = deadlineMillis - monotonicMillis(calls);
            if (left <= 0) {
                outcome.error = EAGAIN;
                break;
            }
            timeout = static_cast<int>(std::min<long long>(left, kPollStepMillis));
        }
        if (refusedWhenReady) {
            // Poll does not wait on this descriptor: the wait is a sleep, in steps, and one
            // without a deadline ends after kReadyRefusalMillis.
            if (deadlineMillis == kNoDeadline) {
                const long long now = monotonicMillis(calls);
                if (refusedSince < 0) refusedSince = now;
                if (now - refusedSince >= kReadyRefusalMillis) {
                    outcome.error = EAGAIN;
                    break;
                }
            }
            sleepMillis(calls, timeout < 0 ? kPollStepMillis : timeout);
            continue;
        }
        struct pollfd ready = {fd, POLLOUT, 0};
        refusedWhenReady = calls.poll(&ready, 1, timeout) > 0 && (ready.revents & POLLOUT) != 0;
    }
    return outcome;
}

}  // namespace quenlo
