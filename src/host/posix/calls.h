// SPDX-License-Identifier: MIT
// The system calls whose answers the POSIX host retries or takes in parts (an interrupted
// call, a short read or write, a descriptor that would block), behind one table, so that a
// test can script what the system answers and see what the host does with it. The program's
// own table holds the system's functions: a call through it costs one indirect call.
//
// The loops that retry them are here too, once each: every write of the host goes through
// writeAll.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

#include "host/posix/wide_types.h"
#include "host/unique_handle.h"

namespace quenlo {

struct PosixCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, std::size_t count);
    ssize_t (*pread)(int fd, void* buffer, std::size_t count, off_t offset);
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    int (*ftruncate)(int fd, off_t length);
    int (*close)(int fd);
    int (*flock)(int fd, int operation);
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMillis);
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

// What a write of many bytes came to: the bytes taken, and 0 or the errno that stopped it.
struct WriteOutcome {
    std::size_t count = 0;
    int error = 0;
};

// No deadline: writeAll waits as long as the descriptor takes.
inline constexpr long long kNoDeadline = -1;

// Writes all of `bytes` to `fd`: again after an interrupted call or a short write, and on a
// descriptor that would block (left non-blocking by whoever started us), after waiting until
// it takes more: without end, or until the monotonic clock reads `deadlineMillis`. A write
// that takes nothing ends it with EIO, a wait past the deadline with EAGAIN.
// Async-signal-safe.
WriteOutcome writeAll(const PosixCalls& calls, int fd, const char* bytes, std::size_t length,
                      long long deadlineMillis = kNoDeadline);

// The monotonic clock in milliseconds. Async-signal-safe.
long long monotonicMillis();

}  // namespace quenlo
