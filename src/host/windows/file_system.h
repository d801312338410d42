// SPDX-License-Identifier: MIT
// The files of a real run on Windows: wide-character calls, names converted from code page
// 437 (the command line's name taken as the system gave it). The system itself finds names
// whatever their case, and its drive letters are its real drives. Network names are handed
// to the system to resolve, long names (\\?\C:\...) as they stand; the device namespace
// (\\.\) and the names of devices (CON, AUX, ...) are refused before anything is read.
#pragma once

#include <string>

#include "host/command_line.h"
#include "host/file_system.h"
#include "host/windows/io.h"

namespace quenlo {

class WindowsFileSystem : public FileSystem {
  public:
    // `argument`: the command line's name, which is opened by the system's own text. It is
    // the configuration's, the first file a run opens: only the first name asked for is
    // looked for in it. Every later one (the list, the data files) is a name of code page
    // 437, also when it is spelled as the argument is shown.
    explicit WindowsFileSystem(CommandLineName argument = {});
    ~WindowsFileSystem() override;  // releases the lock on the current directory
    WindowsFileSystem(const WindowsFileSystem&) = delete;
    WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

    OpenResult openForReading(const HostPath& path) override;
    OpenResult openForWriting(const HostPath& path) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostStatus truncate(FileHandle handle, std::uint64_t length) override;
    HostStatus close(FileHandle handle) override;
    // The volume's serial number and the file's index on it.
    FileId identity(FileHandle handle) override;
    // The current directory opened for adding files, sharing that access with nobody: a
    // second run's open of it is refused with a sharing violation (Locked), while listing it,
    // reading and creating files in it and every other use stay open to everyone. No file is
    // created for it. Under Wine the share modes hold between the programs of one Wine prefix.
    HostStatus lockWorkingDirectory() override;

  private:
    // The name the system is given for `path`, or the refusal of a name the system would
    // not refuse alike on Windows and under Wine, or not refuse before reading.
    struct SystemName {
        std::wstring name;
        HostStatus refusal;  // None: `name` is the system's
    };
    SystemName systemName(const HostPath& path);

    CommandLineName argument_;
    OwnedHandle lock_;  // the locked directory
};

}  // namespace quenlo
