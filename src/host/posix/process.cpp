// SPDX-License-Identifier: MIT
#include "host/posix/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/signals.h"

namespace quenlo {

void preparePosixProcess(const PosixCalls& calls) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (calls.fcntl(fd, F_GETFD, 0) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, and the ones below this one are open by now.
        const int opened = calls.open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        if (opened >= 0 && opened != fd) {
            calls.dup2(opened, fd);
            calls.close(opened);
        }
    }
    ignoreWriteSignals(calls);
}

}  // namespace quenlo
