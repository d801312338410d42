#include "host/windows_file_system.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/code_page_437.h"
#include "host/windows_failure.h"

namespace quenlo {

namespace {

// Data files and lists are shared with everyone, as files are on POSIX: the one run per
// directory is made sure of by the directory's lock, not by the files' share modes.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The longest name part NTFS, FAT and exFAT take, in UTF-16 units.
constexpr std::size_t kLongestComponent = 255;

// One call reads or writes at most this much.
constexpr DWORD kMaxTransfer = 1U << 30;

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
    OpenResult result;
    static_cast<HostStatus&>(result) = std::move(status);
    return result;
}

// Windows reports a name on a drive that does not exist as a missing file or path: the drive
// is looked at to tell it apart.
HostStatus openFailure(const HostPath& path, DWORD error) {
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && path.drive != 0) {
        const wchar_t root[] = {static_cast<wchar_t>(path.drive), L':', L'\\', L'\0'};
        if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
            return {HostFailure::InvalidDrive, windowsErrorText(ERROR_INVALID_DRIVE)};
        }
    }
    return statusFromWindowsError(error);
}

FileId idOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file a name leads to, links followed; nothing when it cannot be opened.
bool targetIdentity(const std::wstring& name, FileId& id) {
    const HANDLE target = ::CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(target, &info) != 0;
    ::CloseHandle(target);
    if (known) id = idOf(info);
    return known;
}

// The number of directories between a full name and its root: 2 for C:\a\b, 0 for C:\ and
// 1 for a share's \\server\share\a.
std::size_t depthBelowRoot(const std::wstring& full) {
    std::size_t at = 0;
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') {
        // \\server\share: the root is the share.
        at = full.find(L'\\', 2);
        at = at == std::wstring::npos ? full.size() : full.find(L'\\', at + 1);
        if (at == std::wstring::npos) at = full.size();
    } else {
        at = full.find(L'\\');
        if (at == std::wstring::npos) at = full.size();
    }
    std::size_t depth = 0;
    bool inName = false;
    for (; at < full.size(); ++at) {
        const bool separator = full[at] == L'\\' || full[at] == L'/';
        if (!separator && !inName) ++depth;
        inName = !separator;
    }
    return depth;
}

// What the system would not tell, or not tell alike on Windows and under Wine: a name part
// longer than the file systems take, and a ".." that climbs above the root (Windows stops
// at the root instead). Leading ".." parts are the only ones left after name intake.
HostStatus checkName(const HostPath& path) {
    std::size_t climbs = 0;
    for (const std::string& component : path.components) {
        // Every byte is one UTF-16 unit.
        if (component.size() > kLongestComponent) {
            return {HostFailure::NameTooLong, windowsErrorText(ERROR_FILENAME_EXCED_RANGE)};
        }
        if (component == "..") ++climbs;
    }
    if (climbs == 0 || path.absolute) return {};
    std::wstring start(L".");
    if (path.drive != 0) start = std::wstring(1, static_cast<wchar_t>(path.drive)) + L":.";
    wchar_t full[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameW(start.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return {};
    if (climbs > depthBelowRoot(std::wstring(full, length))) return {HostFailure::BadName, {}};
    return {};
}

}  // namespace

std::u16string windowsPath(const HostPath& path) {
    std::u16string name;
    if (path.drive != 0) {
        name += static_cast<char16_t>(path.drive);
        name += u':';
    }
    if (path.absolute) name += u'\\';
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        if (i > 0) name += u'\\';
        name += codePage437ToUtf16(path.components[i]);
    }
    if (path.endsWithSeparator && !path.components.empty()) name += u'\\';
    if (name.empty()) name = u".";
    return name;
}

WindowsFileSystem::~WindowsFileSystem() {
    if (lock_ != nullptr) ::CloseHandle(lock_);
}

OpenResult WindowsFileSystem::openForReading(const HostPath& path) {
    if (HostStatus refused = checkName(path); refused.failure != HostFailure::None) {
        return failed(std::move(refused));
    }
    const std::wstring name = wide(windowsPath(path));
    // A directory cannot be opened this way: access denied, as for a directory named as a
    // file anywhere else.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(openFailure(path, ::GetLastError()));
    OpenResult result;
    result.handle = fileHandle(handle);
    return result;
}

OpenResult WindowsFileSystem::openForWriting(
    const HostPath& path, const std::function<bool(const FileId&)>& isOpenAlready) {
    if (HostStatus refused = checkName(path); refused.failure != HostFailure::None) {
        return failed(std::move(refused));
    }
    const std::wstring name = wide(windowsPath(path));
    // One call creates a missing file or opens an existing one without touching its content;
    // a link or other reparse point is opened itself, never what it points to.
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(openFailure(path, ::GetLastError()));
    OpenResult result;
    result.handle = fileHandle(handle);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        result.created = true;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0) {
        const DWORD error = ::GetLastError();
        // A device (NUL, a console) has no file information: it is written as it is.
        if (::GetFileType(handle) != FILE_TYPE_DISK) return result;
        ::CloseHandle(handle);
        return failed(statusFromWindowsError(error));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(handle);
        // As on POSIX, a link to a file open already is caught as that file first.
        FileId target;
        if (targetIdentity(name, target) && isOpenAlready(target)) {
            return failed({HostFailure::AlreadyOpen, {}});
        }
        return failed({HostFailure::SymbolicLink, {}});
    }
    if (isOpenAlready(idOf(info))) {
        ::CloseHandle(handle);
        return failed({HostFailure::AlreadyOpen, {}});
    }
    return result;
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
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD offered =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kMaxTransfer));
        DWORD put = 0;
        if (::WriteFile(handleOf(handle), bytes.data() + done, offered, &put, nullptr) == 0) {
            // Bytes the medium took before it filled are counted with the failure.
            return {statusFromWindowsError(::GetLastError()), done};
        }
        if (put == 0) break;
        done += put;
    }
    return {{}, done};
}

HostStatus WindowsFileSystem::truncate(FileHandle handle) {
    FILE_END_OF_FILE_INFO end{};
    if (::SetFileInformationByHandle(handleOf(handle), FileEndOfFileInfo, &end, sizeof end) != 0) {
        return {};
    }
    const DWORD error = ::GetLastError();
    // A device or a pipe has no content to discard: it is written as it is.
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
    if (lock_ != nullptr) return {};  // held already, until this object goes
    const HANDLE directory =
        ::CreateFileW(L".", FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Another process holds it; any other refusal (no right to add files, a file system
        // without share modes) means no lock, and the run goes on without one.
        if (error == ERROR_SHARING_VIOLATION) return statusFromWindowsError(error);
        return {};
    }
    lock_ = directory;
    return {};
}

}  // namespace quenlo
