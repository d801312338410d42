// SPDX-License-Identifier: MIT
#include "host/posix/live_output.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "host/posix/failure.h"
#include "host/posix/handler_state.h"
#include "host/posix/job_control.h"
#include "host/posix/signals.h"
#include "host/posix/terminal_modes.h"

namespace quenlo {

namespace {

// How long a terminal that takes nothing is waited for while the terminal is to be handed
// back: a live write gives up then, and the restore bytes take the place of what it holds.
constexpr int kHeldPatienceMillis = 50;

// The reasons a live write gives up on the rest of its bytes.
constexpr const char* kStopped = "stopped";
constexpr const char* kInTheBackground = "in the background";
constexpr const char* kTakesNoOutput = "the terminal takes no output";

// The descriptor the frames go to: the terminal's own, else standard output itself.
int liveDescriptor() {
    const int fd = handlerState.liveFd.load();
    return fd >= 0 ? fd : STDOUT_FILENO;
}

// Copies the restore bytes into `into` (kRestoreCapacity bytes): how many there are.
// Async-signal-safe: a copy taken while they change is taken again.
std::size_t copyRestore(const PosixCalls& calls, char* into) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned before = handlerState.restoreSequence.load();
        if (before % 2 == 0) {
            const std::size_t length =
                std::min(handlerState.restoreLength.load(), kRestoreCapacity);
            for (std::size_t i = 0; i < length; ++i) {
                into[i] = handlerState.restoreBytes[i].load(std::memory_order_relaxed);
            }
            if (handlerState.restoreSequence.load() == before) return length;
        }
        sleepMillis(calls, 1);
    }
    return 0;
}

// Writes to the terminal for at most `millis`: 0, or the error that stopped it (EAGAIN for a
// terminal that took nothing more in time). Without a descriptor of its own, standard output
// is made non-blocking for the time, so that neither a stopped terminal nor a write of
// another thread keeps it waiting.
int writeWithin(const PosixCalls& calls, const char* bytes, std::size_t length, int millis) {
    const long long deadline = monotonicMillis(calls) + millis;
    if (const int fd = handlerState.liveFd.load(); fd >= 0) {
        return writeAll(calls, fd, bytes, length, deadline).error;
    }
    const int flags = calls.fcntl(STDOUT_FILENO, F_GETFL, 0);
    if (flags < 0) return errno;
    calls.fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    const int error = writeAll(calls, STDOUT_FILENO, bytes, length, deadline).error;
    calls.fcntl(STDOUT_FILENO, F_SETFL, flags);
    return error;
}

OutputResult writeFailure(int error) {
    return {isFullDeviceError(error) ? OutputOutcome::Full : OutputOutcome::Failed,
            std::generic_category().message(error)};
}

OutputResult withheld(std::string reason) {
    return {OutputOutcome::Withheld, std::move(reason)};
}

// What a live write looks at besides its descriptor: a stop since it began (what the terminal
// shows is the shell's then), the terminal lost to the background, and a terminal that took
// nothing for kTerminalStallMillis (never at the run's own end, once waitForHeldOutput was
// asked for and no interrupt came), or for kHeldPatienceMillis while a handler holds output.
class LiveWatch : public WriteWatch {
  public:
    explicit LiveWatch(const PosixCalls& calls)
        : calls_(calls), stops_(handlerState.stops.load()) {}
    const char* beforeWrite() const override {
        if (handlerState.stops.load() != stops_) return kStopped;
        if (!ownsTerminal(calls_, STDOUT_FILENO)) return kInTheBackground;
        return nullptr;
    }
    const char* whileStalled(long long stalledMillis) const override {
        if (handlerState.outputHeld.load()) {
            return stalledMillis >= kHeldPatienceMillis ? kTakesNoOutput : nullptr;
        }
        // The run's own end waits for a held terminal; an end an interrupt asked for does not.
        if (handlerState.waitForHeldOutput.load() && handlerState.interruptStatus.load() == 0) {
            return nullptr;
        }
        return stalledMillis >= kTerminalStallMillis ? kTakesNoOutput : nullptr;
    }

  private:
    const PosixCalls& calls_;
    const unsigned stops_;
};

// The bytes of one live write, all of them: waited for while the terminal takes more, given
// up as the watch says.
OutputResult writeWhole(const PosixCalls& calls, std::string_view bytes) {
    const LiveWatch watch(calls);
    const WriteOutcome outcome =
        writeAll(calls, liveDescriptor(), bytes.data(), bytes.size(), kNoDeadline, &watch);
    if (outcome.withheld != nullptr) return withheld(outcome.withheld);
    if (outcome.error != 0) return writeFailure(outcome.error);
    return {};
}

// Stores the bytes a handler writes to hand the terminal back; as many as fit.
void storeRestoreBytes(const PosixCalls& calls, std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(handlerState.restoreUpdate);
    // A handler on this thread would wait for the count to become even again in vain.
    const BlockedSignals blocked(calls);
    const std::size_t length = std::min(bytes.size(), kRestoreCapacity);
    handlerState.restoreSequence.fetch_add(1);
    for (std::size_t i = 0; i < length; ++i) {
        handlerState.restoreBytes[i].store(bytes[i], std::memory_order_relaxed);
    }
    handlerState.restoreLength.store(length);
    handlerState.restoreSequence.fetch_add(1);
}

}  // namespace

int openTerminalOf(const PosixCalls& calls, int fd) {
    char name[256];
    if (calls.ttyname_r(fd, name, sizeof name) != 0) return -1;
    return openRetrying(calls, name, O_WRONLY | O_NOCTTY | O_NONBLOCK);
}

bool liveDrawing() {
    return handlerState.live.load();
}

OutputResult writeLive(const PosixCalls& calls, std::string_view bytes) {
    if (handlerState.outputHeld.load()) return withheld(kStopped);
    if (!ownsTerminal(calls, STDOUT_FILENO)) return withheld(kInTheBackground);
    // Announced first, then looked at again: a handler that holds output in between either
    // waits for this write or this write sees the hold.
    handlerState.writing.store(true);
    OutputResult result;
    if (handlerState.outputHeld.load()) {
        result = withheld(kStopped);
    } else {
        result = writeWhole(calls, bytes);
    }
    handlerState.writing.store(false);
    handlerState.lastWriteWithheld.store(result.outcome == OutputOutcome::Withheld);
    return result;
}

void holdOutput(const PosixCalls& calls) {
    handlerState.outputHeld.store(true);
    if (!handlerState.live.load()) return;
    for (int waited = 0; handlerState.writing.load() && waited < kTerminalStallMillis; ++waited) {
        sleepMillis(calls, 1);
    }
}

void writeRestoreBytes(const PosixCalls& calls) {
    char bytes[kRestoreCapacity];
    const std::size_t length = copyRestore(calls, bytes);
    if (length == 0 || writeWithin(calls, bytes, length, kHeldPatienceMillis) != EAGAIN) return;
    calls.tcflush(STDOUT_FILENO, TCOFLUSH);
    writeWithin(calls, bytes, length, kTerminalStallMillis - kHeldPatienceMillis);
}

TerminalSize PosixLiveTerminal::size() {
    struct winsize size;
    std::memset(&size, 0, sizeof size);
    if (calls_.ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
        size.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

void PosixLiveTerminal::beginLive() {
    installSignalHandlers(calls_);
    if (!hasTerminalModes(calls_, STDOUT_FILENO)) return;
    const int fd = openTerminalOf(calls_, STDOUT_FILENO);
    const BlockedSignals blocked(calls_);
    handlerState.liveFd.store(fd);
    handlerState.waitForHeldOutput.store(false);
    handlerState.live.store(true);
    handlerState.wasForeground.store(ownsTerminal(calls_, STDOUT_FILENO));
    handlerState.lastForegroundLook = monotonicMillis(calls_);
    // In the background the shell has the terminal: the modes are set once it is ours.
    wantModes(calls_, handlerState.liveModes);
}

void PosixLiveTerminal::endLive() {
    const BlockedSignals blocked(calls_);
    // The final frame, which hands the terminal back itself, did not reach a held terminal:
    // the restore bytes of the frame before it do.
    if (handlerState.live.load() && handlerState.lastWriteWithheld.load() &&
        ownsTerminal(calls_, STDOUT_FILENO)) {
        writeRestoreBytes(calls_);
    }
    dropModes(calls_, handlerState.liveModes);
    handlerState.live.store(false);
    if (const int fd = handlerState.liveFd.exchange(-1); fd >= 0) calls_.close(fd);
}

void PosixLiveTerminal::setRestore(std::string_view bytes) {
    storeRestoreBytes(calls_, bytes);
}

std::thread PosixLiveTerminal::startThread(std::function<void()> body) {
    // The new thread takes this thread's signal mask, which is this one's own again after.
    const BlockedSignals blocked(calls_);
    return std::thread(std::move(body));
}

void PosixLiveTerminal::waitForHeldOutput() {
    handlerState.waitForHeldOutput.store(true);
}

bool PosixLiveTerminal::discard() {
    if (!handlerState.live.load() || handlerState.outputHeld.load() ||
        !ownsTerminal(calls_, STDOUT_FILENO)) {
        return false;
    }
    return calls_.tcflush(liveDescriptor(), TCOFLUSH) == 0;
}

}  // namespace quenlo
