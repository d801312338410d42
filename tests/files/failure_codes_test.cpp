// How the host's error numbers become failure conditions, and which code each condition
// raises in each file operation.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "files/file_table.h"
#include "host/host_failure.h"

namespace quenlo::test {
namespace {

TEST(HostFailureMapping, ErrorNumbersMapOntoTheConditions) {
    using F = HostFailure;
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
        EXPECT_EQ(failureFromErrno(error), failure) << "errno " << error;
    }
}

TEST(HostFailureMapping, TheHostsTextComesWithTheCondition) {
    const HostStatus missing = statusFromErrno(ENOENT);
    EXPECT_EQ(missing.failure, HostFailure::FileNotFound);
    EXPECT_EQ(missing.reason, std::strerror(ENOENT));
    EXPECT_EQ(statusFromErrno(ENOSPC).reason, std::strerror(ENOSPC));
    const HostStatus none = statusFromErrno(0);
    EXPECT_EQ(none.failure, HostFailure::None);
    EXPECT_EQ(none.reason, "");
}

TEST(FailureCode, ALockHeldElsewhereIs70) {
    EXPECT_EQ(failureCode(FileOperation::Lock, HostFailure::None), 0);
    EXPECT_EQ(failureCode(FileOperation::Lock, HostFailure::Locked), 70);
}

TEST(FailureCode, EachConditionRaisesTheCodeOfItsOperation) {
    using F = HostFailure;
    constexpr int kCannotHappen = -1;  // the host never reports it for that operation
    constexpr int X = kCannotHappen;
    struct Row {
        HostFailure failure;
        int openInput, openOutput, openRandom, read, store, close;
    };
    const Row rows[] = {
        {F::None, 0, 0, 0, 0, 0, 0},
        {F::FileNotFound, 53, 76, 53, 75, 75, 75},
        {F::PathNotFound, 76, 76, 76, X, X, X},
        {F::AccessDenied, 75, 75, 75, 75, 75, 75},
        {F::Locked, 70, 70, 70, 70, 70, 70},
        {F::WriteProtected, 70, 70, 70, 70, 70, 70},
        {F::NoHandle, 53, 67, 75, 75, 75, 75},
        {F::DirectoryFull, X, 67, X, X, X, X},
        {F::DiskFull, X, 61, X, X, 61, 61},
        {F::IsDirectory, 75, 75, 75, 75, 75, 75},
        {F::NameTooLong, 64, 64, 64, X, X, X},
        {F::BadName, 64, 64, 64, X, X, X},
        {F::AlreadyOpen, X, 55, X, X, X, X},
        {F::SeekRefused, X, X, X, 63, X, X},
        {F::SymbolicLink, X, 75, X, X, X, X},
        {F::DeviceFailure, 57, 57, 57, 57, 57, 57},
    };
    using Op = FileOperation;
    for (const Row& row : rows) {
        const std::pair<Op, int> expected[] = {
            {Op::OpenInput, row.openInput},   {Op::OpenOutput, row.openOutput},
            {Op::OpenRandom, row.openRandom}, {Op::Read, row.read},
            {Op::Store, row.store},           {Op::Close, row.close},
        };
        for (const auto& [operation, code] : expected) {
            if (code == kCannotHappen) continue;
            EXPECT_EQ(failureCode(operation, row.failure), code)
                << "failure " << static_cast<int>(row.failure) << ", operation "
                << static_cast<int>(operation);
        }
    }
}

}  // namespace
}  // namespace quenlo::test
