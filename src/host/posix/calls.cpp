// SPDX-License-Identifier: MIT
#include "host/posix/calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quenlo {

const PosixCalls& systemCalls() {
    static constexpr PosixCalls kSystem = {
        // open takes its mode only as a variadic argument: it cannot be taken by address.
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::read,
        ::pread,
        ::write,
        ::ftruncate,
        ::close,
        ::flock,
        ::poll,
    };
    return kSystem;
}

long long monotonicMillis() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// Waits until `fd` takes more bytes: 0, or EAGAIN once the deadline has passed.
int waitForRoom(const PosixCalls& calls, int fd, long long deadlineMillis) {
    int timeout = -1;
    if (deadlineMillis != kNoDeadline) {
        const long long left = deadlineMillis - monotonicMillis();
        if (left <= 0) return EAGAIN;
        // In short steps, so that a wait the system does not end itself still ends in time.
        timeout = static_cast<int>(std::min(left, 10LL));
    }
    struct pollfd ready = {fd, POLLOUT, 0};
    calls.poll(&ready, 1, timeout);
    return 0;
}

}  // namespace

WriteOutcome writeAll(const PosixCalls& calls, int fd, const char* bytes, std::size_t length,
                      long long deadlineMillis) {
    WriteOutcome outcome;
    while (outcome.count < length) {
        const ssize_t written = calls.write(fd, bytes + outcome.count, length - outcome.count);
        if (written > 0) {
            outcome.count += static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0) {
            outcome.error = EIO;
            break;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            outcome.error = waitForRoom(calls, fd, deadlineMillis);
            if (outcome.error == 0) continue;
            break;
        }
        outcome.error = error;
        break;
    }
    return outcome;
}

}  // namespace quenlo
