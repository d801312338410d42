// SPDX-License-Identifier: MIT
#include "host/windows/failure.h"

#include <windows.h>

#include "base/code_page_437.h"

namespace quenlo {

namespace {
// ERROR_DISK_QUOTA_EXCEEDED, which the mingw-w64 headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;
}  // namespace

// Many codes fold into one condition, and a code not listed becomes DeviceFailure, so None comes
// back for ERROR_SUCCESS alone.
HostFailure failureFromWindowsError(std::uint32_t error) {
    switch (error) {
        case ERROR_SUCCESS:
            return HostFailure::None;
        case ERROR_FILE_NOT_FOUND:
            return HostFailure::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
        // A server or share that is not there, or not to be reached.
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NO_NET_OR_BAD_PATH:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_HOST_UNREACHABLE:
            return HostFailure::PathNotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_LOGON_FAILURE:  // a share that takes no guest
            return HostFailure::AccessDenied;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return HostFailure::Locked;
        case ERROR_WRITE_PROTECT:
            return HostFailure::WriteProtected;
        case ERROR_TOO_MANY_OPEN_FILES:
            return HostFailure::NoHandle;
        case ERROR_CANNOT_MAKE:  // the old file systems' full root directory
            return HostFailure::DirectoryFull;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        // A quota used up or a file too large counts as a full disk, though the volume itself may
        // have room left.
        case kDiskQuotaExceeded:
        case ERROR_FILE_TOO_LARGE:
            return HostFailure::DiskFull;
        case ERROR_INVALID_DRIVE:
            return HostFailure::InvalidDrive;
        case ERROR_NOT_READY:
            return HostFailure::NotReady;
        case ERROR_CRC:
        case ERROR_SECTOR_NOT_FOUND:
            return HostFailure::MediaError;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return HostFailure::BadName;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return HostFailure::NameTooLong;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK_ON_DEVICE:
            return HostFailure::SeekRefused;
        default:
            return HostFailure::DeviceFailure;
    }
}

std::string windowsErrorText(std::uint32_t error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and stores its address
    // through `text`, hence the cast of a pointer to a pointer; LocalFree has to release it.
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they stand, since no
    // arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return {};
    // One line: each run of line ends and blanks inside is one blank, none at the ends.
    std::u16string line;
    // For "Disk full.\r\n" the \r adds one blank, the \n adds none because the line already ends
    // in one, and the loop after LocalFree takes that blank off.
    for (DWORD i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const bool blank = c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
        if (!blank) {
            line += c;
        } else if (!line.empty() && line.back() != u' ') {
            line += u' ';
        }
    }
    ::LocalFree(text);
    while (!line.empty() && line.back() == u' ') line.pop_back();
    return utf16ToCodePage437(line);
}

// WindowsFileSystem::write passes its error here even when it is ERROR_SUCCESS. That case returns
// early because the system has a message for code 0 too, which would otherwise travel with a
// status that reports no failure.
HostStatus statusFromWindowsError(std::uint32_t error) {
    if (error == ERROR_SUCCESS) return {};
    return {failureFromWindowsError(error), windowsErrorText(error)};
}

}  // namespace quenlo
