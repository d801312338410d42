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
            return 70;
        case F::InvalidDrive:
            return 68;
        case F::NotReady:
            return 71;
        case F::MediaError:
            return 72;
        case F::DiskFull:
            return 61;
        case F::SeekRefused:
            return operation == Op::Read ? 63 : 57;
        case F::DeviceFailure:
            return 57;
        default:
            break;
    }
    // On a file already open, any other refusal of the host is 75.
    if (operation == Op::Read || operation == Op::Store || operation == Op::Close) return 75;
    switch (failure) {
        case F::PathNotFound:
            return 76;
        case F::FileNotFound:
            return operation == Op::OpenOutput ? 76 : 53;
        case F::AccessDenied:
        case F::IsDirectory:
        case F::SymbolicLink:
            return 75;
        case F::NameTooLong:
        case F::BadName:
            return 64;
        case F::NoHandle:
            if (operation == Op::OpenInput) return 53;
            if (operation == Op::OpenRandom) return 75;
            return 67;
        case F::DirectoryFull:
            return 67;
        default:
            return 57;
    }
}

}  // namespace quenlo
