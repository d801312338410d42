// SPDX-License-Identifier: MIT
// How the POSIX error numbers become failure conditions.
#include "host/posix/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quenlo::test {
namespace {

TEST(HostFailureMapping, ErrorNumbersMapOntoTheConditions) {
    using F = HostFailure;
    // A list of pairs, not a switch, because EAGAIN and EWOULDBLOCK may be the same number, which
    // a switch would reject as a duplicate case.
    const std::pair<int, HostFailure> cases[] = {
        {0, F::None},
        {ENOENT, F::FileNotFound},
        {ENOTDIR, F::PathNotFound},
        {EACCES, F::AccessDenied},
        {EPERM, F::AccessDenied},
        {EROFS, F::WriteProtected},
        {EAGAIN, F::Locked},
        {EWOULDBLOCK, F::Locked},
        {EBUSY, F::Locked},
        {ETXTBSY, F::Locked},
        {EMFILE, F::NoHandle},
        {ENFILE, F::NoHandle},
        {EMLINK, F::DirectoryFull},
        {ENOSPC, F::DiskFull},
        {EDQUOT, F::DiskFull},
        {EFBIG, F::DiskFull},
        {EISDIR, F::IsDirectory},
        {ENAMETOOLONG, F::NameTooLong},
        {ESPIPE, F::SeekRefused},
        {EIO, F::DeviceFailure},
        {ELOOP, F::DeviceFailure},
        {EINVAL, F::DeviceFailure},
        {ENXIO, F::DeviceFailure},
    };
    for (const auto& [error, failure] : cases) {
        // The number is printed on a mismatch, since the loop gives every pair the same source
        // line.
        EXPECT_EQ(failureFromErrno(error), failure) << "errno " << error;
    }
}

TEST(HostFailureMapping, TheHostsTextComesWithTheCondition) {
    // A status carries both the condition and the system's own words, so errors that share a
    // condition, such as ENOSPC and EDQUOT, can still be told apart by their reason.
    const HostStatus missing = statusFromErrno(ENOENT);
    EXPECT_EQ(missing.failure, HostFailure::FileNotFound);
    EXPECT_EQ(missing.reason, std::strerror(ENOENT));
    EXPECT_EQ(statusFromErrno(ENOSPC).reason, std::strerror(ENOSPC));
    // Zero is no error: the reason stays empty instead of taking strerror's text for 0.
    const HostStatus none = statusFromErrno(0);
    EXPECT_EQ(none.failure, HostFailure::None);
    EXPECT_EQ(none.reason, "");
}

}  // namespace
}  // namespace quenlo::test
