#include "host/posix/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <mutex>

namespace quenlo {

namespace {

// The signals are process-wide, and so is what their handlers share. The handlers use only
// async-signal-safe calls and lock-free atomics; the code below blocks them while it changes
// what a handler reads.

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long an interrupt that ends the process waits for a write under way, and then for the
// terminal to take the restore bytes: it ends "at once" even when output is stopped (Ctrl-S).
constexpr int kEndWaitMillis = 250;

// The restore bytes are a few short sequences; anything past this is dropped.
constexpr std::size_t kRestoreCapacity = 512;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<const PosixCalls*>::is_always_lock_free);

// Modes the program changed on one descriptor's terminal, and what to put back.
struct ModeChange {
    const int fd;
    struct termios original {};
    std::atomic<bool> active{false};
};

struct SignalState {
    std::atomic<int> handling{static_cast<int>(InterruptHandling::EndAtOnce)};
    std::atomic<int> interruptStatus{0};
    std::atomic<bool> resized{false};
    std::atomic<bool> resumed{false};
    bool installed = false;  // the run's thread only
    // The calls the handlers write with: those of the terminal that last installed them.
    std::atomic<const PosixCalls*> calls{nullptr};

    // Live drawing changes the modes of standard output's terminal (the keyboard that types
    // into it echoes there); the key wait those of standard input, when they still echo.
    ModeChange liveModes{STDOUT_FILENO};
    ModeChange keyModes{STDIN_FILENO};
    // Set by a stop handler that put the modes back before stopping: on continuing, the modes
    // found then (the user may have changed them meanwhile) are the ones to put back at the end.
    std::atomic<bool> stoppedByUs{false};

    // While live, only the writer thread writes to standard output. A handler that writes the
    // restore bytes first holds output and waits until no write is under way, so its bytes
    // never land inside a frame.
    std::atomic<bool> live{false};
    std::atomic<bool> writing{false};
    std::atomic<bool> outputHeld{false};

    // The restore bytes, under a sequence count that is odd while they change: a handler
    // copies them and uses the copy when the count was even and the same before and after.
    std::atomic<unsigned> restoreSequence{0};
    std::atomic<std::size_t> restoreLength{0};
    std::atomic<char> restoreBytes[kRestoreCapacity];
    std::mutex restoreUpdate;  // one update at a time (never taken by a handler)
};

SignalState state;

ModeChange* const kModeChanges[] = {&state.keyModes, &state.liveModes};

const PosixCalls& handlerCalls() {
    const PosixCalls* calls = state.calls.load();
    return calls != nullptr ? *calls : systemCalls();
}

// ---- Terminal modes --------------------------------------------------------------------

// Typed keys neither echoed nor held for a line end; the interrupt keys (ISIG), flow control
// (IXON: Ctrl-S, Ctrl-Q) and the output modes stay as they are.
struct termios rawModes(const struct termios& original) {
    struct termios raw = original;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void putModesBack() {
    for (ModeChange* change : kModeChanges) {
        if (change->active.load()) ::tcsetattr(change->fd, TCSANOW, &change->original);
    }
}

void setModesAgain() {
    const bool retake = state.stoppedByUs.exchange(false);
    for (ModeChange* change : kModeChanges) {
        if (!change->active.load()) continue;
        struct termios now;
        if (retake && ::tcgetattr(change->fd, &now) == 0) change->original = now;
        const struct termios raw = rawModes(change->original);
        ::tcsetattr(change->fd, TCSANOW, &raw);
    }
    state.resumed.store(true);
}

// ---- The bytes that hand the terminal back ---------------------------------------------

void sleepMillis(int millis) {
    struct timespec left = {millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

std::size_t copyRestore(char* into) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned before = state.restoreSequence.load();
        if (before % 2 == 0) {
            const std::size_t length = std::min(state.restoreLength.load(), kRestoreCapacity);
            for (std::size_t i = 0; i < length; ++i) {
                into[i] = state.restoreBytes[i].load(std::memory_order_relaxed);
            }
            if (state.restoreSequence.load() == before) return length;
        }
        sleepMillis(1);
    }
    return 0;
}

// Writes to standard output for at most `millis`: the descriptor is made non-blocking for the
// time, so that neither a stopped terminal nor a write of another thread keeps it waiting.
void writeWithin(const char* bytes, std::size_t length, int millis) {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return;
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    writeAll(handlerCalls(), STDOUT_FILENO, bytes, length, monotonicMillis() + millis);
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// Holds output and waits until no write is under way: without end (`millis` < 0) or at
// most `millis`.
void holdOutput(int millis) {
    state.outputHeld.store(true);
    if (!state.live.load()) return;
    for (int waited = 0; state.writing.load() && (millis < 0 || waited < millis); ++waited) {
        sleepMillis(1);
    }
}

// ---- The handlers ----------------------------------------------------------------------

[[noreturn]] void endAtOnce(int status) {
    holdOutput(kEndWaitMillis);
    putModesBack();
    char bytes[kRestoreCapacity];
    const std::size_t length = copyRestore(bytes);
    writeWithin(bytes, length, kEndWaitMillis);
    ::_exit(status);
}

extern "C" void onInterrupt(int signal) {
    const int savedErrno = errno;
    int earlier = 0;
    const bool first = state.interruptStatus.compare_exchange_strong(earlier, 128 + signal);
    if (first && state.handling.load() == static_cast<int>(InterruptHandling::Record)) {
        errno = savedErrno;
        return;
    }
    // The status the first interrupt asked for, also when a second one ends the process.
    endAtOnce(first ? 128 + signal : earlier);
}

// Stops by the signal's own default action, so that the shell reports what stopped us:
// raised while this handler blocks it, delivered as soon as it is unblocked. Returns once
// the process has been continued.
void stopBy(int signal) {
    struct sigaction byDefault;
    struct sigaction ours;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, &ours);
    ::raise(signal);
    sigset_t just;
    sigset_t before;
    sigemptyset(&just);
    sigaddset(&just, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &just, &before);
    // Stopped here until continued.
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(signal, &ours, nullptr);
}

extern "C" void onStop(int signal) {
    const int savedErrno = errno;
    holdOutput(-1);
    putModesBack();
    char bytes[kRestoreCapacity];
    const std::size_t length = copyRestore(bytes);
    writeAll(handlerCalls(), STDOUT_FILENO, bytes, length);
    state.stoppedByUs.store(true);

    stopBy(signal);

    // SIGCONT is blocked in this handler: when it is pending, its handler sets the terminal
    // up again right after this one. When it is not, the stop never happened (a process
    // group without a shell to continue it discards stop signals): set it up here.
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) setModesAgain();
    state.outputHeld.store(false);
    errno = savedErrno;
}

extern "C" void onContinue(int) {
    const int savedErrno = errno;
    // In the background again (`bg`) the change of modes raises SIGTTOU, which stops the
    // process once more until it is in the foreground: the modes of a shell that has the
    // terminal are never changed under it.
    setModesAgain();
    errno = savedErrno;
}

extern "C" void onResize(int) {
    state.resized.store(true);
}

const sigset_t& handledSignals() {
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        for (int signal : kInterruptSignals) sigaddset(&s, signal);
        for (int signal : kStopSignals) sigaddset(&s, signal);
        sigaddset(&s, SIGCONT);
        sigaddset(&s, SIGWINCH);
        return s;
    }();
    return set;
}

void install(int signal, void (*handler)(int), std::initializer_list<int> masked) {
    struct sigaction previous;
    // A signal the caller chose to ignore stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;  // the file operations never see EINTR
    sigemptyset(&action.sa_mask);
    for (int other : masked) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void installSignalHandlers(const PosixCalls& calls) {
    state.calls.store(&calls);
    if (state.installed) return;
    state.installed = true;
    // An interrupt that ends the process is not stopped on the way; a stop can be ended by an
    // interrupt (a second Ctrl-C while a stop waits for a blocked write).
    for (int signal : kInterruptSignals) {
        install(signal, onInterrupt,
                {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH});
    }
    for (int signal : kStopSignals) {
        install(signal, onStop, {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH});
    }
    install(SIGCONT, onContinue, {SIGWINCH});
    install(SIGWINCH, onResize, {});
}

void setSignalInterruptHandling(InterruptHandling mode) {
    state.handling.store(static_cast<int>(mode));
}

TerminalEvents takeSignalEvents() {
    TerminalEvents events;
    events.interruptStatus = state.interruptStatus.load();
    events.resized = state.resized.exchange(false);
    events.resumed = state.resumed.exchange(false);
    return events;
}

void takeOverLiveModes() {
    struct termios now;
    if (::tcgetattr(STDOUT_FILENO, &now) != 0) return;
    {
        const HeldSignals held;
        state.liveModes.original = now;
        state.liveModes.active.store(true);
        state.live.store(true);
    }
    // With the signals open: in a background job this raises SIGTTOU and the process stops
    // until it is brought to the foreground (a blocked SIGTTOU would let the change through).
    const struct termios raw = rawModes(now);
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
}

void giveBackLiveModes() {
    const HeldSignals held;
    if (state.liveModes.active.load()) {
        ::tcsetattr(STDOUT_FILENO, TCSANOW, &state.liveModes.original);
    }
    state.liveModes.active.store(false);
    state.live.store(false);
}

void storeRestoreBytes(std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(state.restoreUpdate);
    // A handler on this thread would wait for the count to become even again in vain.
    const HeldSignals held;
    const std::size_t length = std::min(bytes.size(), kRestoreCapacity);
    state.restoreSequence.fetch_add(1);
    for (std::size_t i = 0; i < length; ++i) {
        state.restoreBytes[i].store(bytes[i], std::memory_order_relaxed);
    }
    state.restoreLength.store(length);
    state.restoreSequence.fetch_add(1);
}

KeyWaitModes::KeyWaitModes() {
    struct termios now;
    onTerminal_ = ::tcgetattr(STDIN_FILENO, &now) == 0;
    // Already without echo and line editing when it is the terminal drawn on live.
    changed_ = onTerminal_ && (now.c_lflag & (ECHO | ICANON)) != 0;
    if (!changed_) return;
    {
        const HeldSignals held;
        state.keyModes.original = now;
        state.keyModes.active.store(true);
    }
    const struct termios raw = rawModes(now);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

KeyWaitModes::~KeyWaitModes() {
    if (!changed_) return;
    const HeldSignals held;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &state.keyModes.original);
    state.keyModes.active.store(false);
}

StdoutWriteGuard::StdoutWriteGuard() : guarded_(state.live.load()) {
    if (!guarded_) return;
    for (;;) {
        state.writing.store(true);
        if (!state.outputHeld.load()) return;
        state.writing.store(false);
        sleepMillis(1);
    }
}

StdoutWriteGuard::~StdoutWriteGuard() {
    if (guarded_) state.writing.store(false);
}

HeldSignals::HeldSignals() {
    ::pthread_sigmask(SIG_BLOCK, &handledSignals(), &before_);
}

HeldSignals::~HeldSignals() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace quenlo
