// SPDX-License-Identifier: MIT
#include "host/posix/signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/posix/handler_state.h"
#include "host/posix/job_control.h"
#include "host/posix/key_wait.h"
#include "host/posix/live_output.h"
#include "host/posix/terminal_modes.h"

namespace quenlo {

namespace {

// ---- The table ----------------------------------------------------------------------------

enum class Meeting { Interrupt, Stop, Continue, Resize, Fault, Ignore };

// A row is one signal, or kRealTime: the real-time signals SIGRTMIN..SIGRTMAX, a range whose
// ends the system gives only when the program runs.
struct SignalRow {
    int signal;
    Meeting meeting;
};

constexpr int kRealTime = 0;  // no signal's number

constexpr SignalRow kSignals[] = {
    {SIGINT, Meeting::Interrupt},    {SIGTERM, Meeting::Interrupt},
    {SIGHUP, Meeting::Interrupt},    {SIGQUIT, Meeting::Interrupt},
    {SIGALRM, Meeting::Interrupt},   {SIGUSR1, Meeting::Interrupt},
    {SIGUSR2, Meeting::Interrupt},   {SIGXCPU, Meeting::Interrupt},
    {SIGVTALRM, Meeting::Interrupt}, {SIGPROF, Meeting::Interrupt},
    {kRealTime, Meeting::Interrupt},
#ifdef SIGPWR
    {SIGPWR, Meeting::Interrupt},
#endif
#ifdef SIGIO
    {SIGIO, Meeting::Interrupt},
#elif defined(SIGPOLL)
    {SIGPOLL, Meeting::Interrupt},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Meeting::Interrupt},
#endif
    {SIGTSTP, Meeting::Stop},        {SIGTTIN, Meeting::Stop},
    {SIGTTOU, Meeting::Stop},        {SIGCONT, Meeting::Continue},
    {SIGWINCH, Meeting::Resize},     {SIGSEGV, Meeting::Fault},
    {SIGBUS, Meeting::Fault},        {SIGILL, Meeting::Fault},
    {SIGFPE, Meeting::Fault},        {SIGABRT, Meeting::Fault},
    {SIGTRAP, Meeting::Fault},       {SIGSYS, Meeting::Fault},
    {SIGPIPE, Meeting::Ignore},      {SIGXFSZ, Meeting::Ignore},
};

// Calls `each(signal, meeting)` for every signal of the table, a range row signal by signal.
template <class Each>
void forEachSignal(Each&& each) {
    for (const SignalRow& row : kSignals) {
        if (row.signal != kRealTime) {
            each(row.signal, row.meeting);
            continue;
        }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal, row.meeting);
#endif
    }
}

// The signals met one of `meetings` ways.
template <class... M>
sigset_t signalsMet(M... meetings) {
    sigset_t set;
    sigemptyset(&set);
    forEachSignal([&](int signal, Meeting meeting) {
        if ((false || ... || (meeting == meetings))) sigaddset(&set, signal);
    });
    return set;
}

const sigset_t& handledSignals() {
    static const sigset_t set =
        signalsMet(Meeting::Interrupt, Meeting::Stop, Meeting::Continue, Meeting::Resize);
    return set;
}

// ---- The handlers ----------------------------------------------------------------------

// Hands the terminal back from a handler, if it is the process's to touch: the modes put
// back, then the restore bytes.
void handBack(const PosixCalls& calls) {
    holdOutput(calls);
    putModesBack(calls);
    if (!ownsTerminal(calls, STDOUT_FILENO)) return;
    writeRestoreBytes(calls);
}

// An interrupt after the first one: whether it is the same request sent again (see
// kSameRequestMillis), to be met as the first was.
bool sameRequest(const PosixCalls& calls) {
    return !asksAgain(handlerState.firstInterruptMillis, monotonicMillis(calls));
}

extern "C" void onInterrupt(int signal) {
    const int savedErrno = errno;
    const PosixCalls& calls = handlerCalls();
    int earlier = 0;
    const bool first = handlerState.interruptStatus.compare_exchange_strong(earlier, 128 + signal);
    if (first) handlerState.firstInterruptMillis = monotonicMillis(calls);
    const bool recorded =
        first && handlerState.handling.load() == static_cast<int>(InterruptHandling::Record);
    // The first one was recorded (a first one that ends the process never returns): the run
    // is completing its data file, or has done so and is ending by itself.
    if (recorded || (!first && sameRequest(calls))) {
        errno = savedErrno;
        return;
    }
    // The status the first interrupt asked for, also when a second one ends the process.
    handBack(calls);
    calls._exit(first ? 128 + signal : earlier);
}

// Stops by the signal's own default action, so that the shell reports what stopped us:
// raised while this handler blocks it, delivered as soon as it is unblocked. Returns once
// the process has been continued.
void stopBy(const PosixCalls& calls, int signal) {
    struct sigaction byDefault;
    struct sigaction ours;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    calls.sigaction(signal, &byDefault, &ours);
    calls.raise(signal);
    sigset_t just;
    sigset_t before;
    sigemptyset(&just);
    sigaddset(&just, signal);
    calls.pthread_sigmask(SIG_UNBLOCK, &just, &before);
    // Stopped here until continued.
    calls.pthread_sigmask(SIG_SETMASK, &before, nullptr);
    calls.sigaction(signal, &ours, nullptr);
}

extern "C" void onStop(int signal) {
    const int savedErrno = errno;
    const PosixCalls& calls = handlerCalls();
    handBack(calls);
    // A write the hold did not wait out is given up once the process runs again.
    handlerState.stops.fetch_add(1);
    handlerState.wasForeground.store(false);

    stopBy(calls, signal);

    // SIGCONT is blocked in this handler: when it is pending, its handler sets the terminal
    // up again right after this one. When it is not, the stop never happened (a process
    // group without a shell to continue it discards stop signals): set it up here.
    sigset_t pending;
    sigemptyset(&pending);
    if (calls.sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) {
        resumeTerminal(calls);
    }
    errno = savedErrno;
}

extern "C" void onContinue(int) {
    const int savedErrno = errno;
    // Continued in the background (`bg`), the terminal stays the shell's: nothing is written
    // and its modes are not changed until the process group has it again.
    resumeTerminal(handlerCalls());
    errno = savedErrno;
}

extern "C" void onResize(int) {
    handlerState.resized.store(true);
}

extern "C" void onFault(int signal) {
    // The handler was reset to the default action on entry (SA_RESETHAND) and does not block
    // the signal (SA_NODEFER): raised again, it takes that action at once.
    const PosixCalls& calls = handlerCalls();
    handBack(calls);
    calls.raise(signal);
}

void install(const PosixCalls& calls, int signal, Meeting meeting) {
    struct sigaction previous;
    if (calls.sigaction(signal, nullptr, &previous) != 0) return;
    // A signal the caller chose to ignore stays ignored; a fault another handler meets (a
    // sanitizer's) stays its.
    if (previous.sa_handler == SIG_IGN) return;
    if (meeting == Meeting::Fault && previous.sa_handler != SIG_DFL) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_flags = SA_RESTART;  // the file operations never see EINTR
    // An interrupt that ends the process is not stopped on the way; a stop can be ended by
    // an interrupt (a second Ctrl-C while a stop waits for a blocked write).
    switch (meeting) {
        case Meeting::Interrupt:
            action.sa_handler = onInterrupt;
            action.sa_mask =
                signalsMet(Meeting::Interrupt, Meeting::Stop, Meeting::Continue, Meeting::Resize);
            break;
        case Meeting::Stop:
            action.sa_handler = onStop;
            action.sa_mask = signalsMet(Meeting::Stop, Meeting::Continue, Meeting::Resize);
            break;
        case Meeting::Continue:
            action.sa_handler = onContinue;
            action.sa_mask = signalsMet(Meeting::Resize);
            break;
        case Meeting::Resize:
            action.sa_handler = onResize;
            sigemptyset(&action.sa_mask);
            break;
        case Meeting::Fault:
            action.sa_handler = onFault;
            action.sa_flags |= SA_RESETHAND | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            break;
        case Meeting::Ignore:
            return;
    }
    calls.sigaction(signal, &action, nullptr);
}

}  // namespace

void ignoreWriteSignals(const PosixCalls& calls) {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    forEachSignal([&](int signal, Meeting meeting) {
        if (meeting == Meeting::Ignore) calls.sigaction(signal, &ignore, nullptr);
    });
}

void installSignalHandlers(const PosixCalls& calls) {
    handlerState.calls.store(&calls);
    if (handlerState.installed) return;
    handlerState.installed = true;
    forEachSignal([&](int signal, Meeting meeting) { install(calls, signal, meeting); });
}

BlockedSignals::BlockedSignals(const PosixCalls& calls) : calls_(calls) {
    calls_.pthread_sigmask(SIG_BLOCK, &handledSignals(), &before_);
}

BlockedSignals::~BlockedSignals() {
    calls_.pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void PosixEvents::setInterruptHandling(InterruptHandling mode) {
    installSignalHandlers(calls_);
    handlerState.handling.store(static_cast<int>(mode));
}

TerminalEvents PosixEvents::takeEvents() {
    lookForTheForeground(calls_);
    TerminalEvents events;
    events.interruptStatus = handlerState.interruptStatus.load();
    events.resized = handlerState.resized.exchange(false);
    events.resumed = handlerState.resumed.exchange(false);
    return events;
}

void PosixEvents::waitForKey() {
    installSignalHandlers(calls_);
    waitForOneKey(calls_);
}

}  // namespace quenlo
