// SPDX-License-Identifier: MIT
#include "files/failure_codes.h"

namespace quenlo {

ErrorCode failureCode(FileOperation operation, HostFailure failure) {
    using F = HostFailure;
    using Op = FileOperation;
    // The same in every operation: a lock or a write-protected medium is 70; a drive that is
    // gone, not ready or cannot read its medium is 68, 71 or 72; a file that cannot be
    // positioned refuses the move before a read (63), and is a device failure elsewhere.
    switch (failure) {
        case F::None:
            return 0;
        case F::Locked:
        case F::WriteProtected:
            return codes::kPermissionDenied;
        case F::InvalidDrive:
            return codes::kDeviceUnavailable;
        case F::NotReady:
            return codes::kDiskNotReady;
        case F::MediaError:
            return codes::kDiskMediaError;
        case F::DiskFull:
            return codes::kDiskFull;
        case F::SeekRefused:
            return operation == Op::Read ? codes::kBadRecordNumber : codes::kDeviceIoError;
        case F::DeviceFailure:
            return codes::kDeviceIoError;
        default:
            break;
    }
    // On a file already open, any other refusal of the host is 75.
    if (operation == Op::Read || operation == Op::Store || operation == Op::Close)
        return codes::kPathFileAccessError;
    switch (failure) {
        case F::PathNotFound:
            return codes::kPathNotFound;
        case F::FileNotFound:
            return operation == Op::OpenOutput ? codes::kPathNotFound : codes::kFileNotFound;
        case F::AccessDenied:
        case F::IsDirectory:
        case F::SymbolicLink:
            return codes::kPathFileAccessError;
        case F::NameTooLong:
        case F::BadName:
            return codes::kBadFileName;
        case F::NoHandle:
            if (operation == Op::OpenInput) return codes::kFileNotFound;
            if (operation == Op::OpenRandom) return codes::kPathFileAccessError;
            return codes::kTooManyFiles;
        case F::DirectoryFull:
            return codes::kTooManyFiles;
        default:
            return codes::kDeviceIoError;
    }
}

}  // namespace quenlo
