// SPDX-License-Identifier: MIT
// Files that live in memory and a terminal whose standard output is a string: a fuzz target
// can run file operations and whole conversions on arbitrary bytes without touching a disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/file_system.h"
#include "host/terminal.h"

namespace quenlo::fuzz {

class MemoryFileSystem : public FileSystem {
  public:
    // Files by name: the components joined with '/', with a leading '/' when absolute.
    std::map<std::string, std::string> files;

    static std::string key(const HostPath& path);

    OpenResult openForReading(const HostPath& path) override;
    OpenResult openForWriting(const HostPath& path) override;
    IoResult readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) override;
    IoResult read(FileHandle handle, std::span<char> buffer) override;
    IoResult write(FileHandle handle, std::span<const char> bytes) override;
    HostStatus truncate(FileHandle handle, std::uint64_t length) override;
    HostStatus close(FileHandle handle) override;
    FileId identity(FileHandle handle) override;
    // Memory holds no directory to lock.
    HostStatus lockWorkingDirectory() override { return {}; }

    // Handles still open: a run must have closed them all when it ends.
    std::size_t openHandles() const;

  private:
    struct Handle {
        std::string name;
        std::size_t position = 0;
        bool open = false;
    };
    Handle* find(FileHandle handle);
    FileId idOf(const std::string& name);
    FileHandle add(const std::string& name);

    std::vector<Handle> handles_;
    std::map<std::string, std::uint64_t> inodes_;  // a fixed number for each name seen
};

// A terminal whose standard output is a string: it plays every role a run is given but the
// queue of output and the console of cells, which it has not.
class MemoryTerminal : public StandardStreams,
                       public ProcessEvents,
                       public LiveDrawing,
                       public FrameDelivery {
  public:
    // What a run is given: this terminal's roles, and the clock.
    Terminal terminal() {
        return Terminal{*this,   *this,   *this,  *this,
                        nullptr, nullptr, colour, [this] { return tick(); }};
    }

    bool isTerminal = false;
    bool colour = true;
    TerminalSize area{};
    std::string output;  // everything written to standard output
    std::string errors;  // everything written to standard error
    std::string interruptRestore;

    bool stdoutIsDrawable() override { return isTerminal; }
    bool stdoutIsConsole() override { return isTerminal; }
    bool stdinIsTerminal() override { return false; }
    bool stderrIsTerminal() override { return false; }
    // Live, the display's writer thread writes; the run reads only after it has ended.
    OutputResult writeStdout(std::string_view bytes) override {
        output.append(bytes);
        return {};
    }
    void writeStderr(std::string_view bytes) override { errors.append(bytes); }
    void setInterruptHandling(InterruptHandling) override {}
    TerminalEvents takeEvents() override { return {}; }
    void waitForKey() override {}
    TerminalSize size() override { return area; }
    void beginLive() override {}
    void endLive() override {}
    void setRestore(std::string_view bytes) override { interruptRestore = bytes; }
    void waitForHeldOutput() override {}  // nothing is ever held here
    std::thread startThread(std::function<void()> body) override {
        return std::thread(std::move(body));
    }

  private:
    // Moves on by 20 ms at every look, so that a live run sends frames now and then.
    std::uint64_t tick() { return clock_ += 20; }

    std::uint64_t clock_ = 0;
};

}  // namespace quenlo::fuzz
