/*
 * Opens, reads, writes and closes host files through direct POSIX calls, turning errno values into
 * HostFailure results. Both opens first send the HostPath through lookup_, then pass the resolved
 * name to openFile, whose descriptor travels back inside a FileHandle. The later operations work
 * on that handle alone and keep no state here, so the caller must close it. Calls interrupted by a
 * signal are repeated, except close.
 */
#include "host/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_failure.h"

namespace quenlo {

namespace {
int descriptor(FileHandle handle) {
    return static_cast<int>(handle.value);
}

// Call this straight after the failing call, since any later library call may overwrite errno.
HostFailure lastFailure() {
    return failureFromErrno(errno);
}

// Opens `path` and refuses a directory, which POSIX lets a program open for reading. An
// open for writing fails on a directory by itself (EISDIR), so only a read needs the look.
OpenResult openFile(const std::string& path, int flags, mode_t mode = 0) {
    OpenResult result;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.failure = lastFailure();
        return result;
    }
    struct stat st {};
    // Checking the open descriptor, not the path, means the answer concerns the very file that was
    // opened. If fstat itself fails, the open still succeeds.
    if ((flags & O_ACCMODE) == O_RDONLY && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.failure = HostFailure::IsDirectory;
        return result;
    }
    result.handle = FileHandle{fd};
    return result;
}
}  // namespace

OpenResult PosixFileSystem::openForReading(const HostPath& path) {
    const ResolvedPath resolved = lookup_.resolve(path);
    if (resolved.failure != HostFailure::None) return {resolved.failure};
    if (!resolved.exists) return {HostFailure::FileNotFound};
    return openFile(resolved.full(), O_RDONLY);
}

OpenResult PosixFileSystem::openForWriting(
    const HostPath& path, const std::function<bool(const FileId&)>& isOpenAlready) {
    ResolvedPath resolved = lookup_.resolveForCreation(path);
    if (resolved.failure != HostFailure::None) return {resolved.failure};
    if (!resolved.exists) {
        // O_EXCL makes creation fail if the name has appeared since the lookup, so `created` is
        // set only for a file this call really made.
        OpenResult created = openFile(resolved.full(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (created.failure == HostFailure::None) {
            created.created = true;
            lookup_.noteCreated(resolved);
            return created;
        }
        // EEXIST means another process created the file first: look it up again and treat it as an
        // existing one.
        if (errno != EEXIST) return created;
        resolved = lookup_.resolve(path);
        if (resolved.failure != HostFailure::None) return {resolved.failure};
    }
    const std::string full = resolved.full();
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {HostFailure::IsDirectory};
        // Device and inode identify the file itself, so a second name for it, such as a hard link,
        // is recognised too.
        if (isOpenAlready(FileId{static_cast<std::uint64_t>(st.st_dev),
                                 static_cast<std::uint64_t>(st.st_ino)})) {
            return {HostFailure::AlreadyOpen};
        }
    }
    // Without O_TRUNC the old contents survive the open; emptying the file is left to truncate.
    return openFile(full, O_WRONLY);
}

// Fills the buffer unless the file ends first, without moving the file position. With 10 bytes
// wanted and 6 left, the first pread gives 6, the next 0, and the result is 6 with no failure.
IoResult PosixFileSystem::readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(descriptor(handle), buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return {lastFailure(), done};
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return {HostFailure::None, done};
}

// Makes one successful read and returns what it gave, so a short count does not mean the end of
// input.
IoResult PosixFileSystem::read(FileHandle handle, std::span<char> buffer) {
    for (;;) {
        const ssize_t got = ::read(descriptor(handle), buffer.data(), buffer.size());
        if (got >= 0) return {HostFailure::None, static_cast<std::size_t>(got)};
        if (errno != EINTR) return {lastFailure(), 0};
    }
}

// A full medium is reported as a failure only if nothing was written: if 60 of 100 bytes fit
// before ENOSPC, the result is 60 with no failure, so callers must compare counts.
IoResult PosixFileSystem::write(FileHandle handle, std::span<const char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor(handle), bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            // Bytes the medium took before it filled count as a short write.
            if (done > 0 && (errno == ENOSPC || errno == EDQUOT)) break;
            return {lastFailure(), done};
        }
        if (put == 0) break;
        done += static_cast<std::size_t>(put);
    }
    return {HostFailure::None, done};
}

// The file position stays where it was, so a write after truncating at position 50 would leave 50
// zero bytes in front.
HostFailure PosixFileSystem::truncate(FileHandle handle) {
    while (::ftruncate(descriptor(handle), 0) != 0) {
        if (errno != EINTR) return lastFailure();
    }
    return HostFailure::None;
}

HostFailure PosixFileSystem::close(FileHandle handle) {
    // The descriptor is released even when close reports a failure; never retry it.
    if (::close(descriptor(handle)) != 0 && errno != EINTR) return lastFailure();
    return HostFailure::None;
}

FileId PosixFileSystem::identity(FileHandle handle) {
    struct stat st {};
    // A failed fstat gives a default FileId, not an error.
    if (::fstat(descriptor(handle), &st) != 0) return {};
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace quenlo
