// SPDX-License-Identifier: MIT
// Which code each failure condition of the host raises in each file operation.
#include "files/failure_codes.h"

#include <gtest/gtest.h>

namespace quenlo::test {
namespace {

// Lock has no column in the table of the next test, so its codes are checked here alone; 0 stands
// for no failure.
TEST(FailureCode, ALockHeldElsewhereIs70) {
    EXPECT_EQ(failureCode(FileOperation::Lock, HostFailure::None), 0);
    EXPECT_EQ(failureCode(FileOperation::Lock, HostFailure::Locked), 70);
}

TEST(FailureCode, EachConditionRaisesTheCodeOfItsOperation) {
    using F = HostFailure;
    // Negative so that it can't be mistaken for 0, which a row checks as success.
    constexpr int kCannotHappen = -1;  // the host never reports it for that operation
    constexpr int X = kCannotHappen;
    // The rows below fill these members by position, so the order here fixes what each number
    // means. A row one number short still compiles: its close becomes 0 and is then checked as
    // success.
    struct Row {
        HostFailure failure;
        int openInput, openOutput, openRandom, read, store, close;
    };
    // One failure can give several codes: NoHandle is 53 for an input opening, 67 for output and
    // 75 for random.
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
        {F::SeekRefused, X, X, X, 63, X, X},
        {F::SymbolicLink, X, 75, X, X, X, X},
        {F::InvalidDrive, 68, 68, 68, 68, 68, 68},
        {F::NotReady, 71, 71, 71, 71, 71, 71},
        {F::MediaError, 72, 72, 72, 72, 72, 72},
        {F::DeviceFailure, 57, 57, 57, 57, 57, 57},
    };
    using Op = FileOperation;
    for (const Row& row : rows) {
        // Ties each column to its operation; a column without a pair here would never be checked.
        const std::pair<Op, int> expected[] = {
            {Op::OpenInput, row.openInput},   {Op::OpenOutput, row.openOutput},
            {Op::OpenRandom, row.openRandom}, {Op::Read, row.read},
            {Op::Store, row.store},           {Op::Close, row.close},
        };
        for (const auto& [operation, code] : expected) {
            // Such a pair is left unchecked; failureCode is not expected to return -1 for it.
            if (code == kCannotHappen) continue;
            // A mismatch doesn't stop the loops, so one run reports every wrong pair.
            EXPECT_EQ(failureCode(operation, row.failure), code)
                << "failure " << static_cast<int>(row.failure) << ", operation "
                << static_cast<int>(operation);
        }
    }
}

}  // namespace
}  // namespace quenlo::test
