// SPDX-License-Identifier: MIT
#include "host/posix/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/posix/failure.h"
#include "host/posix/signals.h"

namespace quenlo {

namespace {

// Under a key wait the typed-ahead keys are thrown away after this pause: only a fresh key
// counts.
constexpr long kTypedAheadMillis = 200;

bool termUsable() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

void pause(long millis) {
    struct timespec left = {millis / 1000, (millis % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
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
    if (liveDrawing()) return writeLive(calls_, bytes);
    const WriteOutcome outcome = writeAll(calls_, STDOUT_FILENO, bytes.data(), bytes.size());
    if (outcome.error == 0) return {};
    return {isFullDeviceError(outcome.error) ? OutputOutcome::Full : OutputOutcome::Failed,
            std::generic_category().message(outcome.error)};
}

void PosixTerminal::writeStderr(std::string_view bytes) {
    // To a terminal through a descriptor of its own that never blocks, so that a terminal
    // that takes nothing (output stopped with Ctrl-S) does not hold up the end of the run.
    if (::isatty(STDERR_FILENO) == 1) {
        const Descriptor terminal(openTerminalOf(STDERR_FILENO), {&calls_});
        if (terminal) {
            writeAll(calls_, terminal.get(), bytes.data(), bytes.size(),
                     monotonicMillis() + kTerminalStallMillis);
            return;
        }
    }
    writeAll(calls_, STDERR_FILENO, bytes.data(), bytes.size());
}

TerminalSize PosixTerminal::size() {
    struct winsize size;
    std::memset(&size, 0, sizeof size);
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

void PosixTerminal::waitForKey() {
    installSignalHandlers(calls_);
    const KeyWaitModes modes;
    // Nobody in the background can answer: the run ends without the wait.
    if (modes.inBackground()) return;
    pause(kTypedAheadMillis);
    if (modes.onTerminal()) ::tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    while (calls_.read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

void PosixTerminal::beginLive() {
    installSignalHandlers(calls_);
    takeOverLiveModes();
}

void PosixTerminal::endLive() {
    giveBackLiveModes();
}

void PosixTerminal::setRestore(std::string_view bytes) {
    storeRestoreBytes(bytes);
}

bool PosixTerminal::discard() {
    return discardLiveOutput();
}

void PosixTerminal::setInterruptHandling(InterruptHandling mode) {
    installSignalHandlers(calls_);
    setSignalInterruptHandling(mode);
}

TerminalEvents PosixTerminal::takeEvents() {
    return takeSignalEvents();
}

std::thread PosixTerminal::startThread(std::function<void()> body) {
    // The new thread takes this thread's signal mask, which is this one's own again after.
    const HeldSignals held;
    return std::thread(std::move(body));
}

Terminal PosixTerminal::terminal() {
    return Terminal{*this, *this, *this, *this, this, nullptr, colourWanted()};
}

bool colourWanted() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor == nullptr || noColor[0] == '\0';
}

}  // namespace quenlo
