// SPDX-License-Identifier: MIT
// Loaded into the built program with LD_PRELOAD by the terminal and stream tests, so that a
// whole run meets failures a real host seldom gives:
//   QUENLO_FAIL_CLOSE=NAME   closing a file named NAME fails with EIO (the file is closed all
//                            the same, as on a real host);
//   QUENLO_FAIL_WRITE=NAME   the first write to a file named NAME fails with EIO, or with
//                            the error number QUENLO_FAIL_WRITE_ERRNO holds (28 for a full
//                            disk).
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether descriptor `fd` is open on a file whose last name component is the value of the
// environment variable `variable`.
bool names(int fd, const char* variable) {
    const char* name = std::getenv(variable);
    if (name == nullptr || name[0] == '\0') return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    const char* base = std::strrchr(target, '/');
    return base != nullptr && std::strcmp(base + 1, name) == 0;
}

std::atomic<bool> writeFailed{false};

int writeErrno() {
    const char* number = std::getenv("QUENLO_FAIL_WRITE_ERRNO");
    return number != nullptr && number[0] != '\0' ? std::atoi(number) : EIO;
}

}  // namespace

extern "C" int close(int fd) {
    using CloseFunction = int (*)(int);
    static const auto realClose = reinterpret_cast<CloseFunction>(::dlsym(RTLD_NEXT, "close"));
    const bool fail = names(fd, "QUENLO_FAIL_CLOSE");
    const int closed = realClose(fd);
    if (!fail) return closed;
    errno = EIO;
    return -1;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    using WriteFunction = ssize_t (*)(int, const void*, size_t);
    static const auto realWrite = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
    if (!writeFailed.load() && names(fd, "QUENLO_FAIL_WRITE") && !writeFailed.exchange(true)) {
        errno = writeErrno();
        return -1;
    }
    return realWrite(fd, bytes, count);
}
