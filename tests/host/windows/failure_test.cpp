// SPDX-License-Identifier: MIT
// How the error codes of Windows become failure conditions, and the codes they raise.
#include "host/windows/failure.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "files/failure_codes.h"

namespace quenlo::test {
namespace {

// Checks two steps in a row: the Windows error becomes a condition, then the condition and the
// kind of open give a code. ERROR_FILE_NOT_FOUND becomes FileNotFound, which gives 53 when opening
// for input and 76 for output.
TEST(WindowsFailureMapping, ErrorCodesMapOntoTheConditionsAndTheirCodes) {
    using F = HostFailure;
    struct Row {
        DWORD error;
        HostFailure failure;
        // The two differ only for FileNotFound and NoHandle; in the other rows the direction of
        // the open makes no difference.
        int reading, writing;  // the codes of opening a list and a data file
    };
    // Several errors may share one condition, such as the network path errors under PathNotFound,
    // and then they must share its codes too.
    const Row rows[] = {
        {ERROR_SUCCESS, F::None, 0, 0},
        {ERROR_FILE_NOT_FOUND, F::FileNotFound, 53, 76},
        {ERROR_PATH_NOT_FOUND, F::PathNotFound, 76, 76},
        {ERROR_BAD_NETPATH, F::PathNotFound, 76, 76},
        {ERROR_BAD_NET_NAME, F::PathNotFound, 76, 76},
        {ERROR_NO_NET_OR_BAD_PATH, F::PathNotFound, 76, 76},
        {ERROR_NETWORK_UNREACHABLE, F::PathNotFound, 76, 76},
        {ERROR_HOST_UNREACHABLE, F::PathNotFound, 76, 76},
        {ERROR_NETWORK_ACCESS_DENIED, F::AccessDenied, 75, 75},
        {ERROR_LOGON_FAILURE, F::AccessDenied, 75, 75},
        {ERROR_DIRECTORY, F::PathNotFound, 76, 76},
        {ERROR_ACCESS_DENIED, F::AccessDenied, 75, 75},
        {ERROR_SHARING_VIOLATION, F::Locked, 70, 70},
        {ERROR_LOCK_VIOLATION, F::Locked, 70, 70},
        {ERROR_WRITE_PROTECT, F::WriteProtected, 70, 70},
        {ERROR_DISK_FULL, F::DiskFull, 61, 61},
        {ERROR_HANDLE_DISK_FULL, F::DiskFull, 61, 61},
        {ERROR_TOO_MANY_OPEN_FILES, F::NoHandle, 53, 67},
        {ERROR_CANNOT_MAKE, F::DirectoryFull, 67, 67},
        {ERROR_INVALID_DRIVE, F::InvalidDrive, 68, 68},
        {ERROR_INVALID_NAME, F::BadName, 64, 64},
        {ERROR_BAD_PATHNAME, F::BadName, 64, 64},
        {ERROR_FILENAME_EXCED_RANGE, F::NameTooLong, 64, 64},
        {ERROR_NOT_READY, F::NotReady, 71, 71},
        {ERROR_CRC, F::MediaError, 72, 72},
        {ERROR_SECTOR_NOT_FOUND, F::MediaError, 72, 72},
        {ERROR_SEEK_ON_DEVICE, F::SeekRefused, 57, 57},
        {ERROR_GEN_FAILURE, F::DeviceFailure, 57, 57},
        {ERROR_INVALID_HANDLE, F::DeviceFailure, 57, 57},
        {ERROR_BROKEN_PIPE, F::DeviceFailure, 57, 57},
    };
    for (const Row& row : rows) {
        // Names the error in each failure message, since the checks below look alike for all rows.
        SCOPED_TRACE(::testing::Message() << "error " << row.error);
        const HostFailure failure = failureFromWindowsError(row.error);
        EXPECT_EQ(failure, row.failure);
        // Uses the condition just computed, not the expected one, so a wrong mapping can fail
        // these checks as well.
        EXPECT_EQ(failureCode(FileOperation::OpenInput, failure), row.reading);
        EXPECT_EQ(failureCode(FileOperation::OpenOutput, failure), row.writing);
    }
}

TEST(WindowsFailureMapping, TheSystemsTextComesWithTheConditionOnOneLine) {
    for (const DWORD error :
         {ERROR_FILE_NOT_FOUND, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL, ERROR_INVALID_DRIVE}) {
        const HostStatus status = statusFromWindowsError(error);
        // The status must agree with the two separate functions, so callers get the same condition
        // and text by either route.
        EXPECT_EQ(status.failure, failureFromWindowsError(error));
        EXPECT_EQ(status.reason, windowsErrorText(error));
        // Stops the test here because back() below is undefined on an empty string.
        ASSERT_FALSE(status.reason.empty()) << error;
        // Windows ends its message texts with a line break, and long ones may hold more, so the
        // text has to be cleaned before it fits on one line.
        EXPECT_EQ(status.reason.find_first_of("\r\n"), std::string::npos) << status.reason;
        EXPECT_NE(status.reason.back(), ' ');
    }
    // Success carries no reason, even though Windows has a message text for that code too.
    const HostStatus none = statusFromWindowsError(ERROR_SUCCESS);
    EXPECT_EQ(none.failure, HostFailure::None);
    EXPECT_EQ(none.reason, "");
    // A code the system has no text for gives none.
    EXPECT_EQ(windowsErrorText(0x2FFFFFFF), "");
}

}  // namespace
}  // namespace quenlo::test
