// SPDX-License-Identifier: MIT
#include "host/windows/file_system.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "host/windows/failure.h"
#include "host/windows/io.h"
#include "host/windows_names.h"

namespace quenlo {

namespace {

constexpr const char* kClimbsAboveTheRoot = "'..' climbs above the root";

// Data files and lists are shared with everyone, as files are on POSIX: the one run per
// directory is made sure of by the directory's lock, not by the files' share modes.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(FileHandle handle) {
    return reinterpret_cast<HANDLE>(handle.value);
}

FileHandle fileHandle(HANDLE handle) {
    return FileHandle{reinterpret_cast<std::intptr_t>(handle)};
}

std::wstring wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

OpenResult failed(HostStatus status) {
    return OpenResult::failed(std::move(status));
}

// Windows reports a name on a drive that does not exist as a missing file or path: the drive
// is looked at to tell it apart. A file's name with a separator after it is an invalid name
// to Windows, which says no more: the rule it breaks is said after the system's words.
HostStatus openFailure(const HostPath& path, DWORD error) {
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && path.drive != 0) {
        const wchar_t root[] = {static_cast<wchar_t>(path.drive), L':', L'\\', L'\0'};
        if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
            return {HostFailure::InvalidDrive, windowsErrorText(ERROR_INVALID_DRIVE)};
        }
    }
    HostStatus status = statusFromWindowsError(error);
    if (status.failure == HostFailure::BadName && path.endsWithSeparator) {
        status.reason += " (a name that ends in a separator names a directory)";
    }
    return status;
}

FileId idOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file a name leads to, links followed; none when it cannot be opened.
std::optional<FileId> targetIdentity(const std::wstring& name) {
    const OwnedHandle target(::CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!target) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(target.get(), &info) == 0) return std::nullopt;
    return idOf(info);
}

// What the system would not tell, or not tell alike on Windows and under Wine: a name part
// longer than the file systems take, and a ".." that climbs above the root (Windows stops
// at the root instead). Leading ".." parts are the only ones left after name intake.
HostStatus checkComponents(const HostPath& path) {
    if (hasOverlongComponent(path)) {
        return {HostFailure::NameTooLong,
                windowsErrorText(ERROR_FILENAME_EXCED_RANGE) + " (a name part has at most " +
                    std::to_string(kLongestWindowsComponent) + " characters)"};
    }
    const std::size_t climbs = climbsAboveStart(path);
    if (climbs == 0) return {};
    std::wstring start(L".");
    if (path.drive != 0) start = std::wstring(1, static_cast<wchar_t>(path.drive)) + L":.";
    wchar_t full[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameW(start.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return {};
    const std::u16string fullName(full, full + length);
    if (climbs > depthBelowRoot(fullName)) return {HostFailure::BadName, kClimbsAboveTheRoot};
    return {};
}

// A name that would reach a device rather than a file: the device namespace, a long name
// other than one of a drive or a share, and the names of devices. The rule it breaks, or
// nothing for a name of a file.
std::string deviceRule(const HostPath& path, std::u16string_view name) {
    switch (path.form) {
        case NameForm::Device:
            return "a name that begins with \\\\.\\ reaches a device, not a file";
        case NameForm::Long:
            if (isLongNameOfADriveOrShare(name)) return {};
            return "this \\\\?\\ name reaches a device, not a file of a drive (\\\\?\\C:\\...) or "
                   "a share (\\\\?\\UNC\\...)";
        case NameForm::Local:
        case NameForm::Network:
        default:
            if (!namesDevice(name)) return {};
            return "CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$ name devices on "
                   "Windows, with any directory or extension";
    }
}

}  // namespace

WindowsFileSystem::WindowsFileSystem(CommandLineName argument) : argument_(std::move(argument)) {}

WindowsFileSystem::~WindowsFileSystem() = default;

WindowsFileSystem::SystemName WindowsFileSystem::systemName(const HostPath& path) {
    const CommandLineName argument = std::exchange(argument_, CommandLineName());
    if (HostStatus refused = checkComponents(path); refused.failure != HostFailure::None) {
        return {{}, std::move(refused)};
    }
    const std::optional<std::u16string> original = argument.original(path.given);
    const std::u16string text = original ? *original : windowsPath(path);
    if (std::string rule = deviceRule(path, text); !rule.empty()) {
        return {{}, {HostFailure::BadName, std::move(rule)}};
    }
    return {wide(text), {}};
}

OpenResult WindowsFileSystem::openForReading(const HostPath& path) {
    const auto [name, refusal] = systemName(path);
    if (refusal.failure != HostFailure::None) return failed(refusal);
    // A directory cannot be opened this way: access denied, as for a directory named as a
    // file anywhere else.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(openFailure(path, ::GetLastError()));
    return OpenResult::opened(fileHandle(handle));
}

OpenResult WindowsFileSystem::openForWriting(const HostPath& path) {
    const auto [name, refusal] = systemName(path);
    if (refusal.failure != HostFailure::None) return failed(refusal);
    // One call creates a missing file or opens an existing one without touching its content;
    // a link or other reparse point is opened itself, never what it points to.
    OwnedHandle handle(::CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
    if (!handle) return failed(openFailure(path, ::GetLastError()));
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        return OpenResult::opened(fileHandle(handle.release()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle.get(), &info) == 0) {
        const DWORD error = ::GetLastError();
        // A device (NUL, a console) has no file information: it is written as it is.
        if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
            return OpenResult::opened(fileHandle(handle.release()));
        }
        return failed(statusFromWindowsError(error));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        handle.reset();
        // As on POSIX, the file a link leads to comes with the refusal, so that a link to a
        // file open already is caught as that file.
        return OpenResult::failed({HostFailure::SymbolicLink, kLinkNotWrittenReason},
                                  targetIdentity(name));
    }
    const std::uint64_t length =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return OpenResult::opened(fileHandle(handle.release()), length, idOf(info));
}

IoResult WindowsFileSystem::readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) {
    // A pipe has no positions: a read at one would take whatever comes next.
    if (::GetFileType(handleOf(handle)) == FILE_TYPE_PIPE) {
        return {statusFromWindowsError(ERROR_SEEK_ON_DEVICE), 0};
    }
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFU);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD wanted =
            static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, kMaxTransfer));
        DWORD got = 0;
        if (::ReadFile(handleOf(handle), buffer.data() + done, wanted, &got, &position) == 0) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            return {statusFromWindowsError(error), done};
        }
        if (got == 0) break;
        done += got;
    }
    return {{}, done};
}

IoResult WindowsFileSystem::read(FileHandle handle, std::span<char> buffer) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), kMaxTransfer));
    DWORD got = 0;
    if (::ReadFile(handleOf(handle), buffer.data(), wanted, &got, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        // The writer of a pipe has closed it: the end of the file.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {{}, 0};
        return {statusFromWindowsError(error), 0};
    }
    return {{}, got};
}

IoResult WindowsFileSystem::write(FileHandle handle, std::span<const char> bytes) {
    // Bytes the medium took before it filled are counted with the failure.
    const WriteOutcome put = writeAll(handleOf(handle), {bytes.data(), bytes.size()});
    return {statusFromWindowsError(put.error), put.count};
}

HostStatus WindowsFileSystem::truncate(FileHandle handle, std::uint64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (::SetFileInformationByHandle(handleOf(handle), FileEndOfFileInfo, &end, sizeof end) != 0) {
        return {};
    }
    const DWORD error = ::GetLastError();
    // A device or a pipe has no content to cut: it is written as it is.
    if (::GetFileType(handleOf(handle)) != FILE_TYPE_DISK) return {};
    return statusFromWindowsError(error);
}

HostStatus WindowsFileSystem::close(FileHandle handle) {
    if (::CloseHandle(handleOf(handle)) == 0) return statusFromWindowsError(::GetLastError());
    return {};
}

FileId WindowsFileSystem::identity(FileHandle handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handleOf(handle), &info) == 0) return {};
    return idOf(info);
}

HostStatus WindowsFileSystem::lockWorkingDirectory() {
    if (lock_) return {};  // held already, until this object goes
    OwnedHandle directory(::CreateFileW(L".", FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
    if (!directory) {
        const DWORD error = ::GetLastError();
        // Another process holds it; any other refusal (no right to add files, a file system
        // without share modes) means no lock, and the run goes on without one.
        if (error == ERROR_SHARING_VIOLATION) return {HostFailure::Locked, kDirectoryHeldReason};
        return {};
    }
    lock_ = std::move(directory);
    return {};
}

}  // namespace quenlo
