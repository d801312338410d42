// The files of a real run on a POSIX host.
#pragma once

#include "host/file_system.h"
#include "host/name_lookup.h"

namespace quenlo {

class PosixFileSystem : public FileSystem {
  public:
    PosixFileSystem() = default;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;

    OpenResult openForReading(const HostPath& path) override;
    OpenResult openForWriting(const HostPath& path,
                              const std::function<bool(const FileId&)>& isOpenAlready) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostFailure truncate(FileHandle handle) override;
    HostFailure close(FileHandle handle) override;
    FileId identity(FileHandle handle) override;

  private:
    NameLookup lookup_;
};

}  // namespace quenlo
