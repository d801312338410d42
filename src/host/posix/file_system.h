// SPDX-License-Identifier: MIT
// The files of a real run on a POSIX host.
#pragma once

#include <sys/stat.h>

#include "host/file_system.h"
#include "host/posix/calls.h"
#include "host/posix/drives.h"
#include "host/posix/name_lookup.h"

namespace quenlo {

class PosixFileSystem : public FileSystem {
  public:
    // Drive letters mapped as the environment says: QUENLO_DRIVE_C=/some/dir (the letter in
    // either case) maps drive C onto that directory.
    PosixFileSystem();
    // `calls` is the system's own table but in tests that script the system's answers.
    explicit PosixFileSystem(DriveMap drives, const PosixCalls& calls = systemCalls());
    ~PosixFileSystem() override;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;

    OpenResult openForReading(const HostPath& path) override;
    OpenResult openForWriting(const HostPath& path) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostStatus truncate(FileHandle handle, std::uint64_t length) override;
    HostStatus close(FileHandle handle) override;
    FileId identity(FileHandle handle) override;
    HostStatus lockWorkingDirectory() override;

  private:
    // Opens the file `path` resolves to for reading.
    OpenResult openResolved(const HostPath& path);
    OpenResult openExisting(const std::string& path, const struct stat* known = nullptr);

    const PosixCalls& calls_;
    NameLookup lookup_;
    Descriptor lock_;              // the current directory, locked
    bool expectExisting_ = false;  // the last data file to be created was there already
};

}  // namespace quenlo
