// SPDX-License-Identifier: MIT
#include "host/posix/streams.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/posix/failure.h"
#include "host/posix/live_output.h"

namespace quenlo {

namespace {

bool termUsable() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

bool PosixStreams::stdoutIsDrawable() {
    return stdoutIsConsole() && termUsable();
}

bool PosixStreams::stdoutIsConsole() {
    return calls_.isatty(STDOUT_FILENO) == 1;
}

bool PosixStreams::stdinIsTerminal() {
    return calls_.isatty(STDIN_FILENO) == 1;
}

bool PosixStreams::stderrIsTerminal() {
    return calls_.isatty(STDERR_FILENO) == 1;
}

OutputResult PosixStreams::writeStdout(std::string_view bytes) {
    if (liveDrawing()) return writeLive(calls_, bytes);
    const WriteOutcome outcome = writeAll(calls_, STDOUT_FILENO, bytes.data(), bytes.size());
    if (outcome.error == 0) return {};
    return {isFullDeviceError(outcome.error) ? OutputOutcome::Full : OutputOutcome::Failed,
            std::generic_category().message(outcome.error)};
}

void PosixStreams::writeStderr(std::string_view bytes) {
    // To a terminal through a descriptor of its own that never blocks, so that a terminal
    // that takes nothing (output stopped with Ctrl-S) does not hold up the end of the run.
    if (calls_.isatty(STDERR_FILENO) == 1) {
        const Descriptor terminal(openTerminalOf(calls_, STDERR_FILENO), {&calls_});
        if (terminal) {
            writeAll(calls_, terminal.get(), bytes.data(), bytes.size(),
                     monotonicMillis(calls_) + kTerminalStallMillis);
            return;
        }
    }
    writeAll(calls_, STDERR_FILENO, bytes.data(), bytes.size());
}

bool colourWanted() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor == nullptr || noColor[0] == '\0';
}

}  // namespace quenlo
