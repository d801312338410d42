#include "host/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <system_error>

namespace quenlo {

namespace {

// Everything here is shared with the signal handlers, so it is process-wide. The handlers
// use only async-signal-safe calls and lock-free atomics. They run on the run's own thread:
// the one other thread (the display's writer, started by startThread) blocks every signal
// handled here, and the code below blocks them while it changes what a handler reads.

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long an interrupt that ends the process waits for a write under way, and then for the
// terminal to take the restore bytes: it ends "at once" even when output is stopped (Ctrl-S).
constexpr int kEndWaitMillis = 250;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<const PosixCalls*>::is_always_lock_free);

std::atomic<int> handling{static_cast<int>(InterruptHandling::EndAtOnce)};
std::atomic<int> interruptStatus{0};
std::atomic<bool> resizedSeen{false};
std::atomic<bool> resumedSeen{false};
bool handlersInstalled = false;  // the run's thread only
// The calls the handlers write with: those of the terminal that last set them up.
std::atomic<const PosixCalls*> handlerCalls{&systemCalls()};

// ---- Terminal modes --------------------------------------------------------------------

// Modes the program changed on one descriptor's terminal, and what to put back.
struct ModeChange {
    explicit ModeChange(int descriptor) : fd(descriptor) {}
    const int fd;
    struct termios original {};
    std::atomic<bool> active{false};
};

// Live drawing changes the modes of standard output's terminal (the keyboard that types
// into it echoes there); the key wait those of standard input, when they still echo.
ModeChange liveModes(STDOUT_FILENO);
ModeChange keyModes(STDIN_FILENO);
ModeChange* const kModeChanges[] = {&keyModes, &liveModes};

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

// Set by a stop handler that put the modes back before stopping: on continuing, the modes
// found then (the user may have changed them meanwhile) are the ones to put back at the end.
std::atomic<bool> stoppedByUs{false};

void setModesAgain() {
    const bool retake = stoppedByUs.exchange(false);
    for (ModeChange* change : kModeChanges) {
        if (!change->active.load()) continue;
        struct termios now;
        if (retake && ::tcgetattr(change->fd, &now) == 0) change->original = now;
        const struct termios raw = rawModes(change->original);
        ::tcsetattr(change->fd, TCSANOW, &raw);
    }
    resumedSeen.store(true);
}

// ---- Output and the bytes that hand the terminal back ----------------------------------

// While live, only the writer thread writes to standard output. A handler that writes the
// restore bytes first holds output and waits until no write is under way, so its bytes never
// land inside a frame.
std::atomic<bool> live{false};
std::atomic<bool> writing{false};
std::atomic<bool> outputHeld{false};

// The restore bytes, under a sequence count that is odd while they change: a handler copies
// them and uses the copy when the count was even and the same before and after.
constexpr std::size_t kRestoreCapacity = 512;
std::atomic<unsigned> restoreSequence{0};
std::atomic<std::size_t> restoreLength{0};
std::atomic<char> restoreBytes[kRestoreCapacity];
std::mutex restoreUpdate;  // one update at a time (never taken by a handler)

void sleepMillis(int millis) {
    struct timespec left = {millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

long long nowMillis() {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::size_t copyRestore(char* into) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned before = restoreSequence.load();
        if (before % 2 == 0) {
            const std::size_t length = std::min(restoreLength.load(), kRestoreCapacity);
            for (std::size_t i = 0; i < length; ++i) {
                into[i] = restoreBytes[i].load(std::memory_order_relaxed);
            }
            if (restoreSequence.load() == before) return length;
        }
        sleepMillis(1);
    }
    return 0;
}

// Writes all of `bytes` to a descriptor: 0, or the error that stopped it. Async-signal-safe.
int writeAll(const PosixCalls& calls, int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = calls.write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor left non-blocking by whoever started us: wait until it takes more.
            struct pollfd ready = {fd, POLLOUT, 0};
            calls.poll(&ready, 1, -1);
            continue;
        }
        return errno;
    }
    return 0;
}

// As writeAll, giving up after `millis`: the descriptor is made non-blocking for the time,
// so that neither a stopped terminal nor a write of another thread keeps it waiting.
void writeWithin(const PosixCalls& calls, int fd, const char* bytes, std::size_t length,
                 int millis) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return;
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const long long deadline = nowMillis() + millis;
    while (length > 0) {
        const ssize_t written = calls.write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const long long left = deadline - nowMillis();
            if (left <= 0) break;
            struct pollfd ready = {fd, POLLOUT, 0};
            if (calls.poll(&ready, 1, static_cast<int>(std::min(left, 10LL))) >= 0) continue;
            if (errno == EINTR) continue;
        }
        break;
    }
    ::fcntl(fd, F_SETFL, flags);
}

// Holds output and waits until no write is under way: without end (`millis` < 0) or at
// most `millis`.
void holdOutput(int millis) {
    outputHeld.store(true);
    if (!live.load()) return;
    for (int waited = 0; writing.load() && (millis < 0 || waited < millis); ++waited) {
        sleepMillis(1);
    }
}

// ---- The handlers ----------------------------------------------------------------------

[[noreturn]] void endAtOnce(int status) {
    holdOutput(kEndWaitMillis);
    putModesBack();
    char bytes[kRestoreCapacity];
    const std::size_t length = copyRestore(bytes);
    writeWithin(*handlerCalls.load(), STDOUT_FILENO, bytes, length, kEndWaitMillis);
    ::_exit(status);
}

extern "C" void onInterrupt(int signal) {
    const int savedErrno = errno;
    int earlier = 0;
    const bool first = interruptStatus.compare_exchange_strong(earlier, 128 + signal);
    if (first && handling.load() == static_cast<int>(InterruptHandling::Record)) {
        errno = savedErrno;
        return;
    }
    // The status the first interrupt asked for, also when a second one ends the process.
    endAtOnce(first ? 128 + signal : earlier);
}

extern "C" void onStop(int signal) {
    const int savedErrno = errno;
    holdOutput(-1);
    putModesBack();
    char bytes[kRestoreCapacity];
    const std::size_t length = copyRestore(bytes);
    writeAll(*handlerCalls.load(), STDOUT_FILENO, bytes, length);
    stoppedByUs.store(true);

    // Stop by the signal's own default action, so that the shell reports what stopped us:
    // raised while this handler blocks it, delivered as soon as it is unblocked.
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

    // SIGCONT is blocked in this handler: when it is pending, its handler sets the terminal
    // up again right after this one. When it is not, the stop never happened (a process
    // group without a shell to continue it discards stop signals): set it up here.
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) setModesAgain();
    outputHeld.store(false);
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
    resizedSeen.store(true);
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

// Blocks the handled signals on this thread for its lifetime.
class HeldSignals {
  public:
    HeldSignals() { ::pthread_sigmask(SIG_BLOCK, &handledSignals(), &before_); }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t before_;
};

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

void installHandlers(const PosixCalls& calls) {
    handlerCalls.store(&calls);
    if (handlersInstalled) return;
    handlersInstalled = true;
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

bool termUsable() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

PosixTerminal::PosixTerminal() : calls_(systemCalls()) {}

PosixTerminal::PosixTerminal(const PosixCalls& calls) : calls_(calls) {}

bool PosixTerminal::stdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1 && termUsable();
}

bool PosixTerminal::stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool PosixTerminal::stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

OutputResult PosixTerminal::writeStdout(std::string_view bytes) {
    const bool guarded = live.load();
    if (guarded) {
        for (;;) {
            writing.store(true);
            if (!outputHeld.load()) break;
            writing.store(false);
            sleepMillis(1);
        }
    }
    const int error = writeAll(calls_, STDOUT_FILENO, bytes.data(), bytes.size());
    if (guarded) writing.store(false);
    if (error == 0) return {};
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return {full ? OutputOutcome::Full : OutputOutcome::Failed,
            std::generic_category().message(error)};
}

void PosixTerminal::writeStderr(std::string_view bytes) {
    writeAll(calls_, STDERR_FILENO, bytes.data(), bytes.size());
}

TerminalSize PosixTerminal::terminalSize() {
    struct winsize size;
    std::memset(&size, 0, sizeof size);
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

void PosixTerminal::waitForKey() {
    installHandlers(calls_);
    struct termios now;
    const bool isTerminal = ::tcgetattr(STDIN_FILENO, &now) == 0;
    // Already without echo and line editing when it is the terminal drawn on live.
    const bool change = isTerminal && (now.c_lflag & (ECHO | ICANON)) != 0;
    if (change) {
        {
            const HeldSignals held;
            keyModes.original = now;
            keyModes.active.store(true);
        }
        const struct termios raw = rawModes(now);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    // A short pause, then whatever was typed ahead is thrown away: only a fresh key counts.
    sleepMillis(200);
    if (isTerminal) ::tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    while (calls_.read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    if (change) {
        const HeldSignals held;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &keyModes.original);
        keyModes.active.store(false);
    }
}

void PosixTerminal::beginLive() {
    installHandlers(calls_);
    struct termios now;
    if (::tcgetattr(STDOUT_FILENO, &now) != 0) return;
    {
        const HeldSignals held;
        liveModes.original = now;
        liveModes.active.store(true);
        live.store(true);
    }
    // With the signals open: in a background job this raises SIGTTOU and the process stops
    // until it is brought to the foreground (a blocked SIGTTOU would let the change through).
    const struct termios raw = rawModes(now);
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
}

void PosixTerminal::endLive() {
    const HeldSignals held;
    if (liveModes.active.load()) ::tcsetattr(STDOUT_FILENO, TCSANOW, &liveModes.original);
    liveModes.active.store(false);
    live.store(false);
}

void PosixTerminal::setRestore(std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(restoreUpdate);
    // A handler on this thread would wait for the count to become even again in vain.
    const HeldSignals held;
    // The restore bytes are a few short sequences; anything past the buffer is dropped.
    const std::size_t length = std::min(bytes.size(), kRestoreCapacity);
    restoreSequence.fetch_add(1);
    for (std::size_t i = 0; i < length; ++i) {
        restoreBytes[i].store(bytes[i], std::memory_order_relaxed);
    }
    restoreLength.store(length);
    restoreSequence.fetch_add(1);
}

void PosixTerminal::setInterruptHandling(InterruptHandling mode) {
    installHandlers(calls_);
    handling.store(static_cast<int>(mode));
}

TerminalEvents PosixTerminal::takeEvents() {
    TerminalEvents events;
    events.interruptStatus = interruptStatus.load();
    events.resized = resizedSeen.exchange(false);
    events.resumed = resumedSeen.exchange(false);
    return events;
}

std::thread PosixTerminal::startThread(std::function<void()> body) {
    // The new thread takes this thread's signal mask, which is this one's own again after.
    const HeldSignals held;
    return std::thread(std::move(body));
}

std::uint64_t PosixTerminal::monotonicMillis() {
    return static_cast<std::uint64_t>(nowMillis());
}

bool PosixTerminal::colorWanted() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor == nullptr || noColor[0] == '\0';
}

}  // namespace quenlo
