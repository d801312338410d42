#include "host/posix_terminal.h"

#include <poll.h>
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

namespace quenlo {

namespace {

// ---- Bytes written when an interrupt ends the process --------------------------------------
//
// The handler may run at any moment, also while the restore bytes are being replaced, so
// they live in two fixed buffers: an update fills the one the handler does not read and then
// switches the index over in one atomic store.

constexpr std::size_t kRestoreCapacity = 1024;

struct RestoreBuffer {
    char bytes[kRestoreCapacity];
    std::size_t length;
};

RestoreBuffer restoreBuffers[2];
std::atomic<int> activeRestore{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The terminal settings to put back when an interrupt arrives while waiting for a key.
struct termios savedTermios;
std::atomic<bool> termiosSaved{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
bool handlersInstalled = false;

// Writes all of `bytes` to a descriptor; gives up on a failure other than an interruption.
// Only async-signal-safe calls, as the interrupt handler uses it too.
void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor that is full: wait until it takes more.
            struct pollfd ready = {fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        return;
    }
}

extern "C" void onInterrupt(int signal) {
    if (termiosSaved.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    const RestoreBuffer& active = restoreBuffers[activeRestore.load()];
    writeAll(STDOUT_FILENO, active.bytes, active.length);
    ::_exit(128 + signal);
}

void installInterruptHandlers() {
    if (handlersInstalled) return;
    handlersInstalled = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    // While one interrupt is handled the others wait: the handler never returns.
    sigemptyset(&action.sa_mask);
    for (int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kInterruptSignals) {
        struct sigaction previous;
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

void sleepMillis(int millis) {
    struct timespec left = {millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

bool PosixTerminal::stdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool PosixTerminal::stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

void PosixTerminal::writeStdout(std::string_view bytes) {
    writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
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
    installInterruptHandlers();
    struct termios original;
    const bool isTerminal = ::tcgetattr(STDIN_FILENO, &original) == 0;
    if (isTerminal) {
        savedTermios = original;
        termiosSaved.store(true);
        struct termios raw = original;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    // A short pause, then whatever was typed ahead is thrown away: only a fresh key counts.
    sleepMillis(200);
    if (isTerminal) ::tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    if (isTerminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &original);
        termiosSaved.store(false);
    }
}

void PosixTerminal::setInterruptRestore(std::string_view bytes) {
    const int next = 1 - activeRestore.load();
    RestoreBuffer& buffer = restoreBuffers[next];
    // The restore bytes are a few short sequences; anything past the buffer is dropped.
    buffer.length = std::min(bytes.size(), kRestoreCapacity);
    std::memcpy(buffer.bytes, bytes.data(), buffer.length);
    activeRestore.store(next);
    installInterruptHandlers();
}

std::uint64_t PosixTerminal::monotonicMillis() {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

bool PosixTerminal::colorWanted() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor == nullptr || noColor[0] == '\0';
}

}  // namespace quenlo
