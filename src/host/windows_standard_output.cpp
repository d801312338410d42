#include <windows.h>

#include <algorithm>

#include "host/standard_output.h"

namespace quenlo {

bool writeStandardOutput(std::string_view bytes) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A missing standard output takes everything, as /dev/null does for a closed one on POSIX.
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return true;
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD length = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        if (::WriteFile(out, bytes.data(), length, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace quenlo
