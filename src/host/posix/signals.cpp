// SPDX-License-Identifier: MIT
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
#include <mutex>
#include <system_error>

#include "host/posix/failure.h"

namespace quenlo {

namespace {

// ---- The table ----------------------------------------------------------------------------

enum class Meeting { Interrupt, Stop, Continue, Resize, Fault, Ignore };

struct SignalRow {
    int signal;
    Meeting meeting;
};

constexpr SignalRow kSignals[] = {
    {SIGINT, Meeting::Interrupt},    {SIGTERM, Meeting::Interrupt}, {SIGHUP, Meeting::Interrupt},
    {SIGQUIT, Meeting::Interrupt},   {SIGALRM, Meeting::Interrupt}, {SIGUSR1, Meeting::Interrupt},
    {SIGUSR2, Meeting::Interrupt},   {SIGXCPU, Meeting::Interrupt}, {SIGVTALRM, Meeting::Interrupt},
    {SIGPROF, Meeting::Interrupt},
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
    {SIGTSTP, Meeting::Stop},        {SIGTTIN, Meeting::Stop},      {SIGTTOU, Meeting::Stop},
    {SIGCONT, Meeting::Continue},    {SIGWINCH, Meeting::Resize},   {SIGSEGV, Meeting::Fault},
    {SIGBUS, Meeting::Fault},        {SIGILL, Meeting::Fault},      {SIGFPE, Meeting::Fault},
    {SIGABRT, Meeting::Fault},       {SIGTRAP, Meeting::Fault},     {SIGSYS, Meeting::Fault},
    {SIGPIPE, Meeting::Ignore},      {SIGXFSZ, Meeting::Ignore},
};

// The signals of the rows met one of `meetings` ways.
template <class... M>
sigset_t signalsMet(M... meetings) {
    sigset_t set;
    sigemptyset(&set);
    for (const SignalRow& row : kSignals) {
        if (((row.meeting == meetings) || ...)) sigaddset(&set, row.signal);
    }
    return set;
}

// ---- The state the handlers share -------------------------------------------------------
//
// The signals are process-wide, and so is this. The handlers use only async-signal-safe calls
// and lock-free atomics; the code below blocks them while it changes what a handler reads.

// The restore bytes are a few short sequences; anything past this is dropped.
constexpr std::size_t kRestoreCapacity = 512;
// How often the run looks whether its process group has the terminal again.
constexpr long long kForegroundLookMillis = 50;
// One wait of a write for the terminal to take more.
constexpr int kPollStepMillis = 10;
// How long a terminal that takes nothing is waited for while the terminal is to be handed
// back: a live write gives up then, and the restore bytes take the place of what it holds.
constexpr int kHeldPatienceMillis = 50;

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

    // Live: frames go to a descriptor of the terminal's own, opened without blocking, so that
    // no wait for a held terminal is without end and the shell's descriptor keeps its flags.
    std::atomic<bool> live{false};
    std::atomic<int> liveFd{-1};
    // A handler that writes the restore bytes first holds output and waits until no write is
    // under way, so its bytes never land inside a frame. A stop counts up `stops`: a write
    // that began before it is given up.
    std::atomic<bool> writing{false};
    std::atomic<bool> outputHeld{false};
    std::atomic<unsigned> stops{0};
    std::atomic<bool> lastWriteWithheld{false};  // the last live write was given up
    // The run's own look at the foreground, for a return to it that no SIGCONT tells of.
    std::atomic<bool> wasForeground{false};
    long long lastForegroundLook = 0;  // the run's thread only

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

void sleepMillis(int millis) {
    struct timespec left = {millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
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

// The run's modes in force on the change's terminal, when it wants them and the terminal is
// its to change. Modes found there after the terminal was handed back are the ones to put
// back at the end (the user may have changed them meanwhile).
void applyModes(ModeChange& change) {
    if (!change.wanted.load() || !ownsTerminal(change.fd)) return;
    if (!change.applied.load()) {
        struct termios now;
        if (::tcgetattr(change.fd, &now) != 0) return;
        change.original = now;
    }
    const struct termios raw = rawModes(change.original);
    ::tcsetattr(change.fd, TCSANOW, &raw);
    change.applied.store(true);
}

// The modes as they were, where the run's are in force. In the background the shell has
// the terminal and its own modes: nothing is changed there.
void putModesBack() {
    for (ModeChange* change : kModeChanges) {
        if (!change->applied.exchange(false)) continue;
        if (ownsTerminal(change->fd)) ::tcsetattr(change->fd, TCSANOW, &change->original);
    }
}

// In the foreground again: the run's modes set again, output let go, and the run told to
// draw everything again.
void resumeTerminal() {
    for (ModeChange* change : kModeChanges) applyModes(*change);
    if (!ownsTerminal(STDOUT_FILENO)) return;
    state.outputHeld.store(false);
    state.wasForeground.store(true);
    state.resumed.store(true);
}

// ---- The bytes that hand the terminal back ---------------------------------------------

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

// Writes to the terminal for at most `millis`: 0, or the error that stopped it (EAGAIN for a
// terminal that took nothing more in time). Without a descriptor of its own, standard output
// is made non-blocking for the time, so that neither a stopped terminal nor a write of
// another thread keeps it waiting.
int writeWithin(const char* bytes, std::size_t length, int millis) {
    const long long deadline = monotonicMillis() + millis;
    if (const int fd = state.liveFd.load(); fd >= 0) {
        return writeAll(handlerCalls(), fd, bytes, length, deadline).error;
    }
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return errno;
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    const int error = writeAll(handlerCalls(), STDOUT_FILENO, bytes, length, deadline).error;
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);
    return error;
}

// Writes the bytes that hand the terminal back. A terminal that takes nothing (output stopped
// with Ctrl-S) may still hold frames the program sent it: they are thrown away, so that the
// restore bytes are what it shows when its output goes on.
void writeRestore(const char* bytes, std::size_t length) {
    if (length == 0 || writeWithin(bytes, length, kHeldPatienceMillis) != EAGAIN) return;
    ::tcflush(STDOUT_FILENO, TCOFLUSH);
    writeWithin(bytes, length, kTerminalStallMillis - kHeldPatienceMillis);
}

// Holds output and waits until no write is under way: at most kTerminalStallMillis, and a
// write to a terminal that takes nothing gives up after kHeldPatienceMillis of it.
void holdOutput() {
    state.outputHeld.store(true);
    if (!state.live.load()) return;
    for (int waited = 0; state.writing.load() && waited < kTerminalStallMillis; ++waited) {
        sleepMillis(1);
    }
}

// Hands the terminal back from a handler, if it is the process's to touch: the modes put
// back, then the restore bytes.
void handBack() {
    holdOutput();
    putModesBack();
    if (!ownsTerminal(STDOUT_FILENO)) return;
    char bytes[kRestoreCapacity];
    const std::size_t length = copyRestore(bytes);
    writeRestore(bytes, length);
}

// ---- The handlers ----------------------------------------------------------------------

extern "C" void onInterrupt(int signal) {
    const int savedErrno = errno;
    int earlier = 0;
    const bool first = state.interruptStatus.compare_exchange_strong(earlier, 128 + signal);
    if (first && state.handling.load() == static_cast<int>(InterruptHandling::Record)) {
        errno = savedErrno;
        return;
    }
    // The status the first interrupt asked for, also when a second one ends the process.
    handBack();
    ::_exit(first ? 128 + signal : earlier);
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
    handBack();
    // A write the hold did not wait out is given up once the process runs again.
    state.stops.fetch_add(1);
    state.wasForeground.store(false);

    stopBy(signal);

    // SIGCONT is blocked in this handler: when it is pending, its handler sets the terminal
    // up again right after this one. When it is not, the stop never happened (a process
    // group without a shell to continue it discards stop signals): set it up here.
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) resumeTerminal();
    errno = savedErrno;
}

extern "C" void onContinue(int) {
    const int savedErrno = errno;
    // Continued in the background (`bg`), the terminal stays the shell's: nothing is written
    // and its modes are not changed until the process group has it again.
    resumeTerminal();
    errno = savedErrno;
}

extern "C" void onResize(int) {
    state.resized.store(true);
}

extern "C" void onFault(int signal) {
    // The handler was reset to the default action on entry (SA_RESETHAND) and does not block
    // the signal (SA_NODEFER): raised again, it takes that action at once.
    handBack();
    ::raise(signal);
}

void install(const SignalRow& row) {
    struct sigaction previous;
    if (::sigaction(row.signal, nullptr, &previous) != 0) return;
    // A signal the caller chose to ignore stays ignored; a fault another handler meets (a
    // sanitizer's) stays its.
    if (previous.sa_handler == SIG_IGN) return;
    if (row.meeting == Meeting::Fault && previous.sa_handler != SIG_DFL) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_flags = SA_RESTART;  // the file operations never see EINTR
    // An interrupt that ends the process is not stopped on the way; a stop can be ended by
    // an interrupt (a second Ctrl-C while a stop waits for a blocked write).
    switch (row.meeting) {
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
    ::sigaction(row.signal, &action, nullptr);
}

const sigset_t& handledSignals() {
    static const sigset_t set =
        signalsMet(Meeting::Interrupt, Meeting::Stop, Meeting::Continue, Meeting::Resize);
    return set;
}

OutputResult writeFailure(int error) {
    return {isFullDeviceError(error) ? OutputOutcome::Full : OutputOutcome::Failed,
            std::generic_category().message(error)};
}

OutputResult withheld(std::string reason) {
    return {OutputOutcome::Withheld, std::move(reason)};
}

// The bytes of one live write, all of them: waited for while the terminal takes more, given
// up once it took nothing for kTerminalStallMillis, and when the process was stopped or lost
// the terminal meanwhile (what it shows is the shell's then).
OutputResult writeWhole(const PosixCalls& calls, std::string_view bytes) {
    const int liveFd = state.liveFd.load();
    const int fd = liveFd >= 0 ? liveFd : STDOUT_FILENO;
    const unsigned stops = state.stops.load();
    long long lastProgress = monotonicMillis();
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (state.stops.load() != stops) return withheld("stopped");
        if (!ownsTerminal(STDOUT_FILENO)) return withheld("in the background");
        const ssize_t put = calls.write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            lastProgress = monotonicMillis();
            continue;
        }
        if (put == 0) return writeFailure(EIO);
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) return writeFailure(error);
        const long long stalled = monotonicMillis() - lastProgress;
        if (stalled >= kTerminalStallMillis ||
            (state.outputHeld.load() && stalled >= kHeldPatienceMillis)) {
            return withheld("the terminal takes no output");
        }
        struct pollfd ready = {fd, POLLOUT, 0};
        calls.poll(&ready, 1, kPollStepMillis);
    }
    return {};
}

}  // namespace

int openTerminalOf(int fd) {
    char name[256];
    if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
    int opened;
    do {
        opened = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    return opened;
}

void ignoreWriteSignals() {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const SignalRow& row : kSignals) {
        if (row.meeting == Meeting::Ignore) ::sigaction(row.signal, &ignore, nullptr);
    }
}

void installSignalHandlers(const PosixCalls& calls) {
    state.calls.store(&calls);
    if (state.installed) return;
    state.installed = true;
    for (const SignalRow& row : kSignals) install(row);
}

void setSignalInterruptHandling(InterruptHandling mode) {
    state.handling.store(static_cast<int>(mode));
}

bool liveDrawing() {
    return state.live.load();
}

bool ownsTerminal(int fd) {
    // A terminal that is not the process's controlling terminal (or no terminal at all) has
    // no foreground group of its: job control does not apply, and it is the process's to use.
    const pid_t group = ::tcgetpgrp(fd);
    return group == -1 || group == ::getpgrp();
}

TerminalEvents takeSignalEvents() {
    if (state.live.load()) {
        const long long now = monotonicMillis();
        if (now - state.lastForegroundLook >= kForegroundLookMillis) {
            state.lastForegroundLook = now;
            const HeldSignals held;
            const bool foreground = ownsTerminal(STDOUT_FILENO);
            if (foreground && !state.wasForeground.load()) resumeTerminal();
            state.wasForeground.store(foreground);
        }
    }
    TerminalEvents events;
    events.interruptStatus = state.interruptStatus.load();
    events.resized = state.resized.exchange(false);
    events.resumed = state.resumed.exchange(false);
    return events;
}

void takeOverLiveModes() {
    struct termios now;
    if (::tcgetattr(STDOUT_FILENO, &now) != 0) return;
    const int fd = openTerminalOf(STDOUT_FILENO);
    {
        const HeldSignals held;
        state.liveFd.store(fd);
        state.liveModes.wanted.store(true);
        state.live.store(true);
        state.wasForeground.store(ownsTerminal(STDOUT_FILENO));
        state.lastForegroundLook = monotonicMillis();
        // In the background the shell has the terminal: the modes are set once it is ours.
        applyModes(state.liveModes);
    }
}

void giveBackLiveModes() {
    const HeldSignals held;
    // The final frame, which hands the terminal back itself, did not reach a held terminal:
    // the restore bytes of the frame before it do.
    if (state.live.load() && state.lastWriteWithheld.load() && ownsTerminal(STDOUT_FILENO)) {
        char bytes[kRestoreCapacity];
        const std::size_t length = copyRestore(bytes);
        writeRestore(bytes, length);
    }
    state.liveModes.wanted.store(false);
    if (state.liveModes.applied.exchange(false) && ownsTerminal(STDOUT_FILENO)) {
        ::tcsetattr(STDOUT_FILENO, TCSANOW, &state.liveModes.original);
    }
    state.live.store(false);
    if (const int fd = state.liveFd.exchange(-1); fd >= 0) ::close(fd);
}

OutputResult writeLive(const PosixCalls& calls, std::string_view bytes) {
    if (state.outputHeld.load()) return withheld("stopped");
    if (!ownsTerminal(STDOUT_FILENO)) return withheld("in the background");
    // Announced first, then looked at again: a handler that holds output in between either
    // waits for this write or this write sees the hold.
    state.writing.store(true);
    OutputResult result;
    if (state.outputHeld.load()) {
        result = withheld("stopped");
    } else {
        result = writeWhole(calls, bytes);
    }
    state.writing.store(false);
    state.lastWriteWithheld.store(result.outcome == OutputOutcome::Withheld);
    return result;
}

bool discardLiveOutput() {
    if (!state.live.load() || state.outputHeld.load() || !ownsTerminal(STDOUT_FILENO)) {
        return false;
    }
    const int liveFd = state.liveFd.load();
    return ::tcflush(liveFd >= 0 ? liveFd : STDOUT_FILENO, TCOFLUSH) == 0;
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
    // A terminal of which the process is in the background would stop it at the first read.
    background_ = onTerminal_ && !ownsTerminal(STDIN_FILENO);
    // Already without echo and line editing when it is the terminal drawn on live.
    changed_ = onTerminal_ && !background_ && (now.c_lflag & (ECHO | ICANON)) != 0;
    if (!changed_) return;
    const HeldSignals held;
    state.keyModes.wanted.store(true);
    applyModes(state.keyModes);
}

KeyWaitModes::~KeyWaitModes() {
    if (!changed_) return;
    const HeldSignals held;
    state.keyModes.wanted.store(false);
    if (state.keyModes.applied.exchange(false) && ownsTerminal(STDIN_FILENO)) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &state.keyModes.original);
    }
}

HeldSignals::HeldSignals() {
    ::pthread_sigmask(SIG_BLOCK, &handledSignals(), &before_);
}

HeldSignals::~HeldSignals() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace quenlo
