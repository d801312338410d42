// The system calls whose answers the POSIX host retries or takes in parts (an interrupted
// call, a short read or write, a descriptor that would block), behind one table, so that a
// test can script what the system answers and see what the host does with it. The program's
// own table holds the system's functions: a call through it costs one indirect call.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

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

}  // namespace quenlo
