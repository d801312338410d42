// The POSIX files of a real run: the lock on the output directory.
#include "host/posix_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "support/fault_file_system.h"
#include "support/test_support.h"

namespace quenlo {
namespace {

// Expects the second object to be refused while the first lives, although both are in one process,
// so the lock must belong to the object and not to the process.
TEST(PosixFileSystem, TheDirectoryLockLastsAsLongAsTheFileSystemThatTookIt) {
    test::TempDir dir;
    const test::ScopedCwd cwd(dir.path());
    // Held by pointer so that reset() can end its life, and with it the lock, mid-test.
    auto first = std::make_unique<PosixFileSystem>();
    PosixFileSystem second;
    EXPECT_EQ(first->lockWorkingDirectory().failure, HostFailure::None);
    EXPECT_EQ(first->lockWorkingDirectory().failure, HostFailure::None);  // kept
    const HostStatus refused = second.lockWorkingDirectory();
    EXPECT_EQ(refused.failure, HostFailure::Locked);
    EXPECT_EQ(refused.reason, std::strerror(EWOULDBLOCK));
    first.reset();
    EXPECT_EQ(second.lockWorkingDirectory().failure, HostFailure::None);
}

}  // namespace
}  // namespace quenlo
