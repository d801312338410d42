// SPDX-License-Identifier: MIT
// Live drawing on standard output's terminal: its size, the span of live drawing (the modes
// taken over and given back, a descriptor of the terminal's own for the frames), the writes of
// the frames, the output queued for the terminal, and the restore bytes a handler writes to
// hand the terminal back.
//
// The display never waits for the terminal: a live write gives up (Withheld) when the terminal
// takes nothing for kTerminalStallMillis, when the process is stopped or the terminal handed
// back meanwhile, and while the process is in the background. At the end of the run
// (waitForHeldOutput) a terminal that takes nothing is waited for as long as it takes. Every wait
// for a terminal that takes no bytes on the way out (a stop, an interrupt, a fault, the restore)
// gives up after about a quarter of a second too.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

// How long a wait for a terminal that takes no bytes may last before it gives up.
inline constexpr int kTerminalStallMillis = 250;

// Opens the terminal on `fd` once more: a descriptor of the program's own, for writing, that
// never blocks (and so leaves the flags of the shell's descriptor alone). -1 when it cannot.
int openTerminalOf(const PosixCalls& calls, int fd);

// Live drawing is on: standard output goes through writeLive.
bool liveDrawing();

// A write to the terminal drawn on live, from the writer's thread; see above.
OutputResult writeLive(const PosixCalls& calls, std::string_view bytes);

// From a handler that hands the terminal back: output held, and a wait until no live write is
// under way (at most kTerminalStallMillis; a write to a terminal that takes nothing gives up
// sooner while output is held). Async-signal-safe.
void holdOutput(const PosixCalls& calls);

// The restore bytes written to the terminal, from a handler or at the end of live drawing. A
// terminal that takes nothing (output stopped with Ctrl-S) may still hold frames the program
// sent it: they are thrown away, so that the restore bytes are what it shows when its output
// goes on. Async-signal-safe.
void writeRestoreBytes(const PosixCalls& calls);

// The live roles of the terminal standard output shows: the display's (size, the span of live
// drawing) and the frame writer's (the restore bytes, its thread, the queued output).
class PosixLiveTerminal : public LiveDrawing, public FrameDelivery, public OutputQueue {
  public:
    // `calls` is the system's own table but in tests that script the system's answers.
    explicit PosixLiveTerminal(const PosixCalls& calls) : calls_(calls) {}

    TerminalSize size() override;
    // Typed keys not echoed and no line editing from now on (once in the foreground, if not
    // yet), the modes found put back by endLive and by every handler that hands the terminal
    // back. Nothing happens when standard output is no terminal.
    void beginLive() override;
    void endLive() override;
    // As many of the bytes as fit in the handlers' buffer.
    void setRestore(std::string_view bytes) override;
    // The thread starts with every handled signal blocked, so they are met on the run's
    // thread.
    std::thread startThread(std::function<void()> body) override;
    void waitForHeldOutput() override;
    // While drawing live on a terminal that is the process's own and no handler holds output:
    // throws away what was written to it and has not been sent yet (tcflush).
    bool discard() override;

  private:
    const PosixCalls& calls_;
};

}  // namespace quenlo
