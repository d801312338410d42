// The files of the operating system, behind one interface, so that tests can run a whole
// conversion in-process and inject the failures a real system rarely gives.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quenlo {

// The conditions the system tells apart when the host refuses or fails an operation.
enum class HostFailure {
    None,
    FileNotFound,    // the file itself does not exist
    PathNotFound,    // a directory on the path does not exist, or is not a directory
    AccessDenied,    // refused for a reason other than a lock
    Locked,          // locked or in use by another process
    WriteProtected,  // read-only medium
    NoHandle,        // no file handle left
    DirectoryFull,   // the directory cannot take another entry
    DiskFull,        // the medium is full
    IsDirectory,     // a directory named where a file is needed
    NameTooLong,     // a name or path the host rejects as too long
    BadName,         // a name that leads nowhere: a ".." above the root
    AlreadyOpen,     // the file is one this run already has open
    DeviceFailure,   // an input/output error and everything else
};

// A name after intake: components in order; `absolute` when it starts at the root.
struct HostPath {
    bool absolute = false;
    std::vector<std::string> components;
};

// Identifies a file on the host: two names for one file compare equal.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// An open file of the host: a descriptor on POSIX, a handle on Windows. A type of its own, so
// that it cannot be mixed up with the numbers and positions passed beside it.
struct FileHandle {
    std::intptr_t value = -1;
    auto operator<=>(const FileHandle&) const = default;
};

struct OpenResult {
    HostFailure failure = HostFailure::None;
    FileHandle handle{};
    bool created = false;  // the file did not exist and was created empty
};

struct IoResult {
    HostFailure failure = HostFailure::None;
    std::size_t count = 0;  // bytes transferred
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Names are looked up case-insensitively, component by component.
    virtual OpenResult openForReading(const HostPath& path) = 0;
    // Opens for writing without discarding the old content; creates the file when missing.
    // `isOpenAlready` is asked with the identity of an existing file before it is opened;
    // when it answers true the open is refused with AlreadyOpen.
    virtual OpenResult openForWriting(const HostPath& path,
                                      const std::function<bool(const FileId&)>& isOpenAlready) = 0;
    virtual IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) = 0;
    virtual IoResult read(FileHandle handle, std::span<char> buffer) = 0;
    virtual IoResult write(FileHandle handle, std::span<const char> bytes) = 0;
    virtual HostFailure truncate(FileHandle handle) = 0;
    virtual HostFailure close(FileHandle handle) = 0;
    virtual FileId identity(FileHandle handle) = 0;
};

}  // namespace quenlo
