/*
 * Repeats partial writes until standard output has taken every byte, so empty input succeeds
 * without a system call.
 */
#include "host/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "host/posix_calls.h"

namespace quenlo {

bool writeStandardOutput(std::string_view bytes) {
    return writeStandardOutput(bytes, systemCalls());
}

bool writeStandardOutput(std::string_view bytes, const PosixCalls& calls) {
    while (!bytes.empty()) {
        const ssize_t written = calls.write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as refusal too, since retrying it might never end.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace quenlo
