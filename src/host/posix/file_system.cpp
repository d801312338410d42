// SPDX-License-Identifier: MIT
#include "host/posix/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "host/posix/failure.h"
#include "host/posix/looked_for.h"

namespace quenlo {

namespace {
int descriptor(FileHandle handle) {
    return static_cast<int>(handle.value);
}

HostStatus lastStatus() {
    return statusFromErrno(errno);
}

OpenResult failed(HostStatus status) {
    return OpenResult::failed(std::move(status));
}

// A FIFO named as a data file is written only to a program that reads it: without one the
// opening is refused at once (a device failure, 57) rather than waiting for a reader.
constexpr const char* kFifoWithoutReaderReason =
    "a FIFO that no program reads: a data file is written to a FIFO only while a program reads "
    "it";

// A long name (\\?\...) is a name of Windows alone: here its "?" is a wild card, which no
// name may hold.
bool isLongName(const HostPath& path) {
    return path.form == NameForm::Long;
}

OpenResult longNameRefused() {
    return failed({HostFailure::BadName,
                   "a name that begins with \\\\?\\ is a long name of Windows; here its '?' is a "
                   "wild card, which no name holds"});
}

FileId identityOf(const struct stat& st) {
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

PosixFileSystem::PosixFileSystem() : PosixFileSystem(environmentDrive) {}

PosixFileSystem::PosixFileSystem(DriveMap drives, const PosixCalls& calls)
    : calls_(calls), lookup_(std::move(drives), calls) {}

PosixFileSystem::~PosixFileSystem() = default;

// Opens an existing file for writing, never through a symbolic link, and tells which file the
// name leads to, a link followed, also when the opening is refused: a file open already is
// caught as that file whatever the opening would answer. `known` is the file's status when
// the caller has just taken it.
OpenResult PosixFileSystem::openExisting(const std::string& path, const struct stat* known) {
    struct stat st {};
    const bool looked = known != nullptr || calls_.stat(path.c_str(), &st) == 0;
    if (known != nullptr) st = *known;
    if (looked && S_ISDIR(st.st_mode)) return failed(statusFromErrno(EISDIR));
    const std::optional<FileId> leadsTo =
        looked ? std::optional<FileId>(identityOf(st)) : std::nullopt;
    // A FIFO is opened without waiting for a reader: without one the opening is refused at
    // once. With one, the descriptor stays non-blocking and a write waits for the reader in
    // poll, where an interrupt is recorded as in any write and a second one ends the run.
    const bool fifo = looked && S_ISFIFO(st.st_mode);
    const int fd = openRetrying(calls_, path, O_WRONLY | O_NOFOLLOW | (fifo ? O_NONBLOCK : 0));
    if (fd < 0) {
        const int error = errno;
        if (fifo && error == ENXIO) {
            return OpenResult::failed({HostFailure::DeviceFailure, kFifoWithoutReaderReason},
                                      leadsTo);
        }
        struct stat link {};
        if (error == ELOOP && calls_.lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return OpenResult::failed({HostFailure::SymbolicLink, kLinkNotWrittenReason}, leadsTo);
        }
        return OpenResult::failed(statusFromErrno(error), leadsTo);
    }
    // Only a regular file has a length to cut the new content to.
    const bool regular = looked && S_ISREG(st.st_mode);
    return OpenResult::opened(FileHandle{fd}, regular ? static_cast<std::uint64_t>(st.st_size) : 0,
                              leadsTo);
}

OpenResult PosixFileSystem::openForReading(const HostPath& path) {
    OpenResult opened = openResolved(path);
    // A name not found says where it was looked for, and what maps its drive; one too long,
    // which limit it breaks.
    if (opened.status.failure == HostFailure::FileNotFound ||
        opened.status.failure == HostFailure::PathNotFound) {
        opened.status.reason = notFoundReason(calls_, opened.status.reason, path, lookup_.drives());
    }
    if (opened.status.failure == HostFailure::NameTooLong) {
        opened.status.reason = tooLongReason(opened.status.reason, path);
    }
    return opened;
}

OpenResult PosixFileSystem::openResolved(const HostPath& path) {
    if (isLongName(path)) return longNameRefused();
    const ResolvedPath resolved = lookup_.resolve(path);
    if (resolved.failure != HostFailure::None) return failed({resolved.failure, resolved.reason});
    if (!resolved.exists) return failed(statusFromErrno(ENOENT));
    std::string full = resolved.full();
    // As the host sees it: a name ending in a separator names a directory.
    if (path.endsWithSeparator) full.push_back('/');
    Descriptor fd(openRetrying(calls_, full, O_RDONLY), {&calls_});
    if (!fd) return failed(lastStatus());
    // POSIX lets a program open a directory for reading; the program wants a file.
    struct stat st {};
    if (calls_.fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode))
        return failed(statusFromErrno(EISDIR));
    return OpenResult::opened(FileHandle{fd.release()});
}

OpenResult PosixFileSystem::openForWriting(const HostPath& path) {
    if (isLongName(path)) return longNameRefused();
    const ResolvedPath resolved = lookup_.resolveForCreation(path);
    if (resolved.failure != HostFailure::None) return failed({resolved.failure, resolved.reason});
    const std::string full = resolved.full();
    if (resolved.exists) return openExisting(full, resolved.status ? &*resolved.status : nullptr);
    // After a file that was there already, the next one most likely is too (a run over the
    // files of an earlier one): it is looked at first, rather than tried to be created.
    if (expectExisting_) {
        struct stat st {};
        if (calls_.stat(full.c_str(), &st) == 0) return openExisting(full, &st);
        if (errno != ENOENT) return openExisting(full);
        expectExisting_ = false;
    }
    // Exclusively: a file of that name that appeared since is opened the careful way.
    const int fd = openRetrying(calls_, full, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        return OpenResult::opened(FileHandle{fd});
    }
    if (errno != EEXIST) return failed(lastStatus());
    expectExisting_ = true;
    return openExisting(full);
}

IoResult PosixFileSystem::readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got =
            calls_.pread(descriptor(handle), buffer.data() + done, buffer.size() - done,
                         static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return {lastStatus(), done};
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return {{}, done};
}

IoResult PosixFileSystem::read(FileHandle handle, std::span<char> buffer) {
    for (;;) {
        const ssize_t got = calls_.read(descriptor(handle), buffer.data(), buffer.size());
        if (got >= 0) return {{}, static_cast<std::size_t>(got)};
        if (errno != EINTR) return {lastStatus(), 0};
    }
}

IoResult PosixFileSystem::write(FileHandle handle, std::span<const char> bytes) {
    // Bytes the medium took before it filled are counted with the failure.
    const WriteOutcome put = writeAll(calls_, descriptor(handle), bytes.data(), bytes.size());
    return {statusFromErrno(put.error), put.count};
}

HostStatus PosixFileSystem::truncate(FileHandle handle, std::uint64_t length) {
    while (calls_.ftruncate(descriptor(handle), static_cast<off_t>(length)) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        // A FIFO or a device has no content to cut: it is written as it is.
        struct stat st {};
        if (error == EINVAL && calls_.fstat(descriptor(handle), &st) == 0 && !S_ISREG(st.st_mode)) {
            return {};
        }
        return statusFromErrno(error);
    }
    return {};
}

HostStatus PosixFileSystem::close(FileHandle handle) {
    // The descriptor is released even when close reports a failure; never retry it.
    if (calls_.close(descriptor(handle)) != 0 && errno != EINTR) return lastStatus();
    return {};
}

FileId PosixFileSystem::identity(FileHandle handle) {
    struct stat st {};
    if (calls_.fstat(descriptor(handle), &st) != 0) return {};
    return identityOf(st);
}

HostStatus PosixFileSystem::lockWorkingDirectory() {
    if (lock_) return {};  // held already, until this object goes
    // Without the directory open there is no lock to take: the run goes on without one.
    Descriptor directory(openRetrying(calls_, ".", O_RDONLY | O_DIRECTORY), {&calls_});
    if (!directory) return {};
    while (calls_.flock(directory.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Another process holds it; any other refusal (no locks here) means no lock.
        if (errno == EWOULDBLOCK) return {HostFailure::Locked, kDirectoryHeldReason};
        return {};
    }
    lock_ = std::move(directory);
    return {};
}

}  // namespace quenlo
