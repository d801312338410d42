// SPDX-License-Identifier: MIT
#include "host/windows/console_events.h"

#include <windows.h>

#include <chrono>
#include <mutex>

#include "host/windows/console_modes.h"
#include "host/windows/key_wait.h"
#include "host/windows/live_output.h"

namespace quenlo {

namespace {

// The exit statuses of the console's events, as the POSIX signals they stand for.
constexpr int kInterruptStatus = 130;   // Ctrl-C, Ctrl-Break: SIGINT
constexpr int kClosedStatus = 129;      // the console closed: SIGHUP
constexpr int kSessionEndStatus = 143;  // logoff, shutdown: SIGTERM

// How long an interrupt that ends the process waits for the piece of output under way.
constexpr auto kEndWait = std::chrono::milliseconds(250);
// How often the console window's size is looked at, at most.
constexpr ULONGLONG kSizeLookMillis = 100;

// Ends the process at once with `status`: the restore bytes written unless a write under way
// holds the output longer than a moment, the console handed back.
[[noreturn]] void endAtOnce(int status) {
    Console& c = console();
    c.ending.store(true);
    std::unique_lock<std::timed_mutex> lock(c.output, kEndWait);
    if (lock.owns_lock() && c.live) writeLive(c, c.restore, Yield::Never);
    handBack(c);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
    for (;;) ::Sleep(INFINITE);
}

// An event after the first interrupt, at `now`: whether it is the same request sent again (see
// kSameRequestMillis). Each event comes on a thread of its own: the first one's time may be
// a moment from being stored.
bool sameRequest(const Console& c, ULONGLONG now) {
    ULONGLONG first = 0;
    while ((first = c.firstInterruptMillis.load()) == 0) ::Sleep(1);
    return !asksAgain(static_cast<long long>(first), static_cast<long long>(now));
}

BOOL WINAPI onControlEvent(DWORD event) {
    return handleControlEvent(event) ? TRUE : FALSE;
}

}  // namespace

int interruptStatusOfControlEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return kInterruptStatus;
        case CTRL_CLOSE_EVENT:
            return kClosedStatus;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return kSessionEndStatus;
        default:
            return 0;
    }
}

bool handleControlEvent(unsigned long event) {
    const int status = interruptStatusOfControlEvent(event);
    if (status == 0) return false;
    Console& c = console();
    const ULONGLONG now = ::GetTickCount64();
    int earlier = 0;
    const bool first = c.interruptStatus.compare_exchange_strong(earlier, status);
    if (first) c.firstInterruptMillis.store(now);
    const bool recorded = first && c.handling.load() == static_cast<int>(InterruptHandling::Record);
    if (recorded || (!first && sameRequest(c, now))) {
        // Recorded for the run, which completes the data file and ends by itself. Returning
        // from a closing or ending event would end the process at once: this thread waits
        // instead, until the run's end ends it (or the system does, a few seconds on).
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
            for (;;) ::Sleep(INFINITE);
        }
        return true;
    }
    // The status the first interrupt asked for, also when a second one ends the process.
    endAtOnce(first ? status : earlier);
}

void installControlHandler(Console& c) {
    if (c.handlerInstalled) return;
    c.handlerInstalled = true;
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

void WindowsEvents::setInterruptHandling(InterruptHandling mode) {
    Console& c = console();
    installControlHandler(c);
    c.handling.store(static_cast<int>(mode));
}

TerminalEvents WindowsEvents::takeEvents() {
    Console& c = console();
    TerminalEvents events;
    events.interruptStatus = c.interruptStatus.load();
    if (c.outConsole) {
        const ULONGLONG now = ::GetTickCount64();
        if (now - c.sizeLooked >= kSizeLookMillis) {
            c.sizeLooked = now;
            const TerminalSize size = windowSize(c.out);
            if (size.rows != c.size.rows || size.columns != c.size.columns) {
                c.size = size;
                events.resized = true;
                const std::lock_guard<std::timed_mutex> lock(c.output);
                c.pieces.resize(size.rows, size.columns);
            }
        }
    }
    return events;
}

void WindowsEvents::waitForKey() {
    Console& c = console();
    installControlHandler(c);
    waitForConsoleKey(c);
}

}  // namespace quenlo
