// The host of a real run: POSIX files, the process's standard streams and terminal.
#pragma once

#include <string>

#include "host/host.h"
#include "host/name_lookup.h"

namespace quenlo {

// Joins file access, the standard streams, terminal control and a clock in one object used through
// the Host interface. An open hands back its FileHandle in an OpenResult, and the other file
// methods take that handle until it is closed. Copying is disabled.
class PosixHost : public Host {
  public:
    PosixHost();
    ~PosixHost() override;
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

    // Files (posix_host.cpp).
    OpenResult openForReading(const HostPath& path) override;
    // The callback receives a FileId instead of a path, so it can judge the file whatever name led
    // to it.
    OpenResult openForWriting(const HostPath& path,
                              const std::function<bool(const FileId&)>& isOpenAlready) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostFailure truncate(FileHandle handle) override;
    HostFailure close(FileHandle handle) override;
    FileId identity(FileHandle handle) override;

    // Standard streams, terminal, signals and clock (posix_terminal.cpp).
    bool stdoutIsTerminal() override;
    bool stdinIsTerminal() override;
    void writeStdout(std::string_view bytes) override;
    TerminalSize terminalSize() override;
    void waitForKey() override;
    void setInterruptRestore(std::string_view bytes) override;
    std::uint64_t monotonicMillis() override;
    bool colorWanted() override;

  private:
    // The only data member: open files are not recorded here, so callers must keep their handles.
    NameLookup lookup_;
};

}  // namespace quenlo
