#include "host/posix_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

}  // namespace quenlo
