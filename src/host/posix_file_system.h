// The files of a real run on a POSIX host.
#pragma once

#include "host/file_system.h"
#include "host/name_lookup.h"

namespace quenlo {

class PosixFileSystem : public FileSystem {
  public:
    // Drive letters mapped as the environment says: QUENLO_DRIVE_C=/some/dir (the letter in
    // either case) maps drive C onto that directory.
    PosixFileSystem();
    explicit PosixFileSystem(DriveMap drives);
    ~PosixFileSystem() override;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;

    OpenResult openForReading(const HostPath& path) override;
    OpenResult openForWriting(const HostPath& path,
                              const std::function<bool(const FileId&)>& isOpenAlready) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostStatus truncate(FileHandle handle) override;
    HostStatus close(FileHandle handle) override;
    FileId identity(FileHandle handle) override;
    HostStatus lockWorkingDirectory() override;

  private:
    NameLookup lookup_;
    int lockDescriptor_ = -1;      // the current directory, locked
    bool expectExisting_ = false;  // the last data file to be created was there already
};

// The directory the environment maps `drive` ('A' to 'Z') onto, or empty.
std::string environmentDrive(char drive);

}  // namespace quenlo
