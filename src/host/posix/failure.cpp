// SPDX-License-Identifier: MIT
#include "host/posix/failure.h"

#include <cerrno>
#include <cstring>

namespace quenlo {

bool isFullDeviceError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

HostFailure failureFromErrno(int error) {
    // Full-device errors are sorted out first and have no case below. EFBIG, the file size limit,
    // thus becomes DiskFull instead of falling to the default.
    if (isFullDeviceError(error)) return HostFailure::DiskFull;
    switch (error) {
        case 0:
            return HostFailure::None;
        case ENOENT:
            return HostFailure::FileNotFound;
        case ENOTDIR:
            return HostFailure::PathNotFound;
        case EACCES:
        case EPERM:
            return HostFailure::AccessDenied;
        case EROFS:
            return HostFailure::WriteProtected;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two numbers differ, since two case labels of one value are an
        // error.
        case EWOULDBLOCK:
#endif
        case EBUSY:
        case ETXTBSY:
            return HostFailure::Locked;
        case EMFILE:
        case ENFILE:
            return HostFailure::NoHandle;
        case EMLINK:
            return HostFailure::DirectoryFull;
        case EISDIR:
            return HostFailure::IsDirectory;
        case ENAMETOOLONG:
            return HostFailure::NameTooLong;
        case ESPIPE:
            return HostFailure::SeekRefused;
        default:
            // Any number not listed ends here, such as the EIO that writeAll reports for a write
            // that took nothing.
            return HostFailure::DeviceFailure;
    }
}

HostStatus statusFromErrno(int error) {
    // strerror has a text for 0 too, so success leaves early and carries no reason.
    if (error == 0) return {};
    return {failureFromErrno(error), std::strerror(error)};
}

}  // namespace quenlo
