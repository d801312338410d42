// SPDX-License-Identifier: MIT
// The files of the operating system, behind one interface, so that tests can run a whole
// conversion in-process and inject the failures a real system rarely gives.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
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
    BadName,         // a name the host cannot use: a ".." above the root, a forbidden character
    SeekRefused,     // the file cannot be positioned (a pipe)
    SymbolicLink,    // a symbolic link where a file is to be written
    InvalidDrive,    // the name's drive does not exist
    NotReady,        // the drive is not ready (no medium in it)
    MediaError,      // the medium cannot be read: a data (CRC) error, a sector not found
    DeviceFailure,   // an input/output error and everything else
};

// How a name begins beyond a drive letter: the forms by which Windows names more than the
// files of its drives. The POSIX host reads every form but the long one as a name from the
// root (two separators first are the root there).
enum class NameForm {
    Local,    // on a drive, or relative
    Network,  // two separators first: \\server\share\...
    Long,     // \\?\ first, exactly so: the name is taken as given, nothing resolved
    Device,   // the device namespace: \\.\ first (and //./, //?/ or \\?/)
};

// A name after intake: components in order; `absolute` when it starts at the root.
struct HostPath {
    bool absolute = false;
    std::vector<std::string> components;
    // The drive letter the name began with ('A' to 'Z'), or 0. A drive the host maps onto a
    // directory starts the name there; any other names the one file tree of the host.
    char drive = 0;
    // The name ended in a separator: its last component must be a directory.
    bool endsWithSeparator = false;
    NameForm form = NameForm::Local;
    // The name as it was given, for a host that hands a network or long name to its system
    // to resolve. A long name has no components.
    std::string given = {};
};

// What the host answered: the condition the program tells apart and, for a failure, the
// host's own words for it (strerror on POSIX, FormatMessage on Windows; empty when the host
// gave none, as for a failure the program finds itself).
struct HostStatus {
    HostFailure failure = HostFailure::None;
    std::string reason;
};

// The reasons of two refusals that are the program's own rules, the same on every host,
// where the system's words would name something else.
inline constexpr const char* kLinkNotWrittenReason =
    "a symbolic link: data files are never written through a link";
inline constexpr const char* kDirectoryHeldReason =
    "another run holds this directory: one run at a time writes the data files of a directory";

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

// What an opening came to: the host's status and, when it opened the file, its handle.
struct OpenResult {
    HostStatus status;
    FileHandle handle{};
    std::uint64_t length = 0;  // opened for writing: the bytes the file held
    // Opened for writing: the file the name leads to, a symbolic link followed, when it
    // existed before and the host could tell, also when it refused the opening (a link it does
    // not write through, a file it may not write); none for a file the opening created, which
    // nothing else can have open.
    std::optional<FileId> leadsTo = std::nullopt;

    // An opening the host refused, for `status`'s reason.
    static OpenResult failed(HostStatus status, std::optional<FileId> leadsTo = std::nullopt) {
        return OpenResult{std::move(status), FileHandle{}, 0, leadsTo};
    }
    // A file opened under `handle`.
    static OpenResult opened(FileHandle handle, std::uint64_t length = 0,
                             std::optional<FileId> leadsTo = std::nullopt) {
        return OpenResult{HostStatus{}, handle, length, leadsTo};
    }
};

// A read or write: the bytes transferred, also when the host failed after some of them.
struct IoResult : HostStatus {
    std::size_t count = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Names are looked up case-insensitively, component by component: exactly first, then
    // the first name in byte order that differs only by case.
    virtual OpenResult openForReading(const HostPath& path) = 0;
    // Opens for writing without discarding the old content, at its first byte; creates the
    // file when missing. An existing file's length and identity come with it (`leadsTo`), so
    // that the caller can tell a file it has open already. A symbolic link is never written
    // through: SymbolicLink, with the identity of the file it leads to.
    virtual OpenResult openForWriting(const HostPath& path) = 0;
    // Reads up to the buffer's size from `offset`; fewer bytes only at the end of the file or
    // with a failure, which then comes with the bytes read before it.
    virtual IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) = 0;
    virtual IoResult read(FileHandle handle, std::span<char> buffer) = 0;
    // Writes all the bytes; fewer only with a failure (DiskFull when the medium filled).
    virtual IoResult write(FileHandle handle, std::span<const char> bytes) = 0;
    // Cuts the file to its first `length` bytes. A file without content to cut (a FIFO, a
    // device) is left as it is.
    virtual HostStatus truncate(FileHandle handle, std::uint64_t length) = 0;
    // Releases the handle, also when the host reports a failure.
    virtual HostStatus close(FileHandle handle) = 0;
    virtual FileId identity(FileHandle handle) = 0;
    // Takes an exclusive lock on the current directory, held as long as this object lives
    // (asked again, it keeps the lock it has), so that a second run there cannot write the
    // same data files: Locked when another process holds it. Where the directory cannot be
    // opened or locked (no permission, no locks on that file system) the answer is None and
    // there is no lock.
    virtual HostStatus lockWorkingDirectory() = 0;
};

}  // namespace quenlo
