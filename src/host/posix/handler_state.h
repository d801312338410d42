// SPDX-License-Identifier: MIT
// Everything the signal handlers share with the rest of the POSIX host, in one place: what
// the run asked of the interrupts and the events the handlers recorded for it, the terminal
// modes to put back, the bytes that hand the terminal back, and the state of the live output
// a handler must not write into. The code that works on each part is in the file of its
// subject (signals, terminal_modes, job_control, live_output, key_wait).
//
// The signals are process-wide, and so is this. The handlers use only async-signal-safe calls
// and lock-free atomics; the code outside them blocks the handled signals (BlockedSignals)
// while it changes what a handler reads.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>

#include "host/posix/calls.h"
#include "host/terminal.h"

namespace quenlo {

// The restore bytes are a few short sequences; anything past this is dropped.
inline constexpr std::size_t kRestoreCapacity = 512;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<const PosixCalls*>::is_always_lock_free);

// Modes the program wants on one descriptor's terminal, and what to put back.
struct ModeChange {
    const int fd;
    struct termios original {};
    std::atomic<bool> wanted{false};   // the run wants its own modes there
    std::atomic<bool> applied{false};  // they are in force now
};

struct HandlerState {
    // ---- Signals: how the run meets interrupts, and what the handlers recorded for it.
    std::atomic<int> handling{static_cast<int>(InterruptHandling::EndAtOnce)};
    std::atomic<int> interruptStatus{0};
    // When the first interrupt came, on the monotonic clock: the interrupt handler's only (it
    // blocks every interrupt while it runs, and the writer's thread blocks them all).
    long long firstInterruptMillis = 0;
    std::atomic<bool> resized{false};
    std::atomic<bool> resumed{false};
    bool installed = false;  // the run's thread only
    // The calls the handlers make: those of the host that last installed them.
    std::atomic<const PosixCalls*> calls{nullptr};

    // ---- Terminal modes: live drawing changes the modes of standard output's terminal (the
    // keyboard that types into it echoes there); the key wait those of standard input, when
    // they still echo.
    ModeChange liveModes{STDOUT_FILENO};
    ModeChange keyModes{STDIN_FILENO};

    // ---- Live output: frames go to a descriptor of the terminal's own, opened without
    // blocking, so that no wait for a held terminal is without end and the shell's descriptor
    // keeps its flags. A handler that writes the restore bytes first holds output and waits
    // until no write is under way, so its bytes never land inside a frame. A stop counts up
    // `stops`: a write that began before it is given up.
    std::atomic<bool> live{false};
    std::atomic<int> liveFd{-1};
    std::atomic<bool> writing{false};
    std::atomic<bool> outputHeld{false};
    std::atomic<unsigned> stops{0};
    std::atomic<bool> lastWriteWithheld{false};  // the last live write was given up
    std::atomic<bool> waitForHeldOutput{false};  // at the end: a held terminal is waited for

    // ---- Job control: the run's own look at the foreground, for a return to it that no
    // SIGCONT tells of.
    std::atomic<bool> wasForeground{false};
    long long lastForegroundLook = 0;  // the run's thread only

    // ---- The restore bytes, under a sequence count that is odd while they change: a handler
    // copies them and uses the copy when the count was even and the same before and after.
    std::atomic<unsigned> restoreSequence{0};
    std::atomic<std::size_t> restoreLength{0};
    std::atomic<char> restoreBytes[kRestoreCapacity] = {};
    std::mutex restoreUpdate;  // one update at a time (never taken by a handler)
};

// The one state of the process.
extern constinit HandlerState handlerState;

// The calls the handlers make, also for the code they share with the run's thread.
const PosixCalls& handlerCalls();

}  // namespace quenlo
