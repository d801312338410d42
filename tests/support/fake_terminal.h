// SPDX-License-Identifier: MIT
// One fake for each role of the terminal (host/terminal.h), for the display's tests and for
// whole runs in this process, and FakeTerminal, which gives a run one of each:
//
// - FakeStreams: standard output and standard error recorded, the streams terminals or not as
//   the test says; a write can be held (as by Ctrl-S), withheld, or fail;
// - FakeEvents: an interrupt that arrives once a condition holds, how interrupts were met
//   then, the key waits counted;
// - FakeLiveDrawing: the terminal's size as the test sets it, live drawing counted;
// - FakeDelivery: the restore bytes recorded, threads started (or none to be had);
// - FakeOutputQueue: queued output thrown away, recorded;
// - FakeCellConsole: a console of cells, what it was given logged in order with the writes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/terminal.h"

namespace quenlo::test {

// What reached a console of cells, in order: its cells, its cursor and the writes to it.
class ConsoleLog {
  public:
    void add(std::string entry);
    std::vector<std::string> entries() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Live, the display's writer thread writes: everything is kept under a lock, and a test can
// wait for the writes it expects.
class FakeStreams : public StandardStreams {
  public:
    void setTerminals(bool stdinIsTerminal, bool stdoutIsTerminal, bool stderrIsTerminal = false);
    // TERM unset or "dumb": a standard output that is a terminal is not drawn on.
    void withoutUsableTerm();
    // Standard output takes nothing until let go, as a terminal after Ctrl-S.
    void hold(bool held);
    // The writes of these numbers (counted from 1) are given up, as by a terminal that took
    // too little of them for a while; they are kept apart from the writes taken.
    void withhold(std::set<std::size_t> attempts);
    // From the `nth` write taken on (counted from 1), every write fails so.
    void failFrom(std::size_t nth, OutputResult failure);
    // Standard output takes `bytes` more bytes, then every write fails with `outcome`.
    void failAfterBytes(std::size_t bytes, OutputOutcome outcome, std::string reason);
    // The writes to standard output are logged there too.
    void logTo(ConsoleLog* log);

    // The writes standard output took, in order, and all of them together.
    std::vector<std::string> writes() const;
    std::string output() const;
    std::vector<std::string> withheld() const;
    std::string errors() const;
    // Standard error was written only after the last byte of standard output.
    bool errorsAfterOutput() const;
    // Writes tried after one had failed.
    int writesAfterFailure() const;

    // Waits until `count` writes arrived.
    ::testing::AssertionResult waitForWrites(std::size_t count);
    // Waits until `count` writes have begun, held or not.
    ::testing::AssertionResult waitForWritesBegun(std::size_t count);
    // Waits until a write after the first one starts with `prefix`.
    ::testing::AssertionResult waitForWriteStartingWith(const std::string& prefix);

    bool stdoutIsDrawable() override;
    bool stdoutIsConsole() override;
    bool stdinIsTerminal() override;
    bool stderrIsTerminal() override;
    OutputResult writeStdout(std::string_view bytes) override;
    void writeStderr(std::string_view bytes) override;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stdinTerminal_ = false;
    bool stdoutTerminal_ = false;
    bool termUsable_ = true;
    bool stderrTerminal_ = false;
    std::vector<std::string> writes_;
    std::size_t outputBytes_ = 0;
    std::size_t writesBegun_ = 0;
    std::size_t attempts_ = 0;  // writes asked for, taken or withheld
    bool held_ = false;
    std::set<std::size_t> withheldWrites_;
    std::vector<std::string> withheld_;
    std::optional<std::size_t> failFrom_;
    std::optional<std::size_t> bytesLeft_;
    OutputResult failure_;
    bool failed_ = false;
    int writesAfterFailure_ = 0;
    std::string errors_;
    std::size_t firstErrorAt_ = 0;  // the bytes of standard output before the first error
    ConsoleLog* log_ = nullptr;
};

class FakeEvents : public ProcessEvents {
  public:
    // An interrupt asking for `status` arrives once `when` holds (asked at every look at the
    // events), and stays.
    void interruptWhen(std::function<bool()> when, int status);
    int keyWaits() const { return keyWaits_; }
    // How interrupts were met when the interrupt arrived (none arrived: nothing): only one
    // that arrives while they are recorded leaves the run to complete its data file.
    std::optional<InterruptHandling> handlingAtInterrupt() const { return handlingAtInterrupt_; }

    void setInterruptHandling(InterruptHandling mode) override { handling_ = mode; }
    TerminalEvents takeEvents() override;
    void waitForKey() override { ++keyWaits_; }

  private:
    std::function<bool()> interruptWhen_;
    bool interrupted_ = false;
    int interruptStatus_ = 0;
    InterruptHandling handling_ = InterruptHandling::EndAtOnce;
    std::optional<InterruptHandling> handlingAtInterrupt_;
    int keyWaits_ = 0;
};

class FakeLiveDrawing : public LiveDrawing {
  public:
    TerminalSize area{};
    int begun = 0;
    int ended = 0;

    TerminalSize size() override { return area; }
    void beginLive() override { ++begun; }
    void endLive() override { ++ended; }
};

class FakeDelivery : public FrameDelivery {
  public:
    bool noThreads = false;  // starting a thread fails, as when the system has none left

    std::vector<std::string> restores() const;

    void setRestore(std::string_view bytes) override;
    std::thread startThread(std::function<void()> body) override;
    void waitForHeldOutput() override { heldOutputWaited.store(true); }

    std::atomic<bool> heldOutputWaited{false};

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> restores_;
};

class FakeOutputQueue : public OutputQueue {
  public:
    explicit FakeOutputQueue(const FakeStreams& streams) : streams_(streams) {}

    // Queued output can be thrown away, as on a POSIX terminal drawn on live.
    bool discardable = true;
    // For each time queued output was thrown away: how many writes had been taken then.
    std::vector<std::size_t> discards() const;

    bool discard() override;

  private:
    const FakeStreams& streams_;
    mutable std::mutex mutex_;
    std::vector<std::size_t> discards_;
};

class FakeCellConsole : public CellConsole {
  public:
    explicit FakeCellConsole(ConsoleLog& log) : log_(log) {}

    // The characters of the cells shown last, row by row, and their attributes.
    std::string shownCells() const;
    std::vector<std::uint8_t> shownAttributes() const;

    void showCells(std::span<const ConsoleCell> cells) override;
    void placeCursor(CellPlace at, std::uint8_t attribute) override;

  private:
    ConsoleLog& log_;
    mutable std::mutex mutex_;
    std::string shownCells_;
    std::vector<std::uint8_t> shownAttributes_;
};

// One fake of each role, given to a run or a display as one Terminal.
struct FakeTerminal {
    FakeStreams streams;
    FakeEvents events;
    FakeLiveDrawing live;
    FakeDelivery delivery;
    FakeOutputQueue queue{streams};
    ConsoleLog consoleLog;
    FakeCellConsole cells{consoleLog};

    bool colour = false;
    bool hasQueue = true;    // the terminal has output on its way (POSIX's), or none (a console)
    bool cellsOnly = false;  // standard output a console that shows cells only
    // The clock: `now`, moved on by `tick` at every look.
    std::uint64_t now = 0;
    std::uint64_t tick = 0;

    Terminal terminal();
};

}  // namespace quenlo::test
