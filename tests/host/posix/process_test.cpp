// SPDX-License-Identifier: MIT
// What the process does before anything else.
#include "host/posix/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/forked_child.h"

namespace quenlo {
namespace {

using test::Child;
using test::exitStatus;

// Closes the three standard descriptors, runs the preparation, and reports what it finds as one
// string that the parent compares whole. This happens in a child because descriptors and signal
// actions belong to the whole process, the test runner included.
TEST(PosixTerminal, ClosedStandardDescriptorsAreOpenedOnDevNull) {
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    Child child([&null](PosixTerminal&) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        preparePosixProcess(systemCalls());
        std::string seen;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            // A terminal is a character device too, so the device number must match as well.
            const bool onNull =
                ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
            const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
            const bool rightWay = access == (fd == 0 ? O_RDONLY : O_WRONLY);
            seen += onNull && rightWay ? "null " : "other ";
        }
        // open takes the lowest free descriptor, so a number above 2 shows that none of the three
        // was left closed.
        const int next = ::open("/dev/null", O_RDONLY);
        seen += next > 2 ? "next>2 " : "next<=2 ";
        struct sigaction pipe {};
        struct sigaction size {};
        ::sigaction(SIGPIPE, nullptr, &pipe);
        ::sigaction(SIGXFSZ, nullptr, &size);
        // With both ignored, a write to a broken pipe or past the file size limit fails with an
        // error instead of ending the process.
        seen += pipe.sa_handler == SIG_IGN && size.sa_handler == SIG_IGN ? "ignored" : "handled";
        Child::tell(seen);
    });
    EXPECT_EQ(child.readAll(), "null null null next>2 ignored");
    EXPECT_EQ(exitStatus(child.wait()), 0);
}

}  // namespace
}  // namespace quenlo
