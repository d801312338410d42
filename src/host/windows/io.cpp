// SPDX-License-Identifier: MIT
#include "host/windows/io.h"

#include <algorithm>

namespace quenlo {

// Each call starts where the last one stopped; empty input makes no call and succeeds.
WriteOutcome writeAll(HANDLE handle, std::string_view bytes) {
    WriteOutcome outcome;
    while (outcome.count < bytes.size()) {
        // The cap keeps the size within a DWORD: 3 GiB takes at least three calls.
        const DWORD offered =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - outcome.count, kMaxTransfer));
        DWORD put = 0;
        if (::WriteFile(handle, bytes.data() + outcome.count, offered, &put, nullptr) == 0) {
            outcome.error = ::GetLastError();
            break;
        }
        // Without this stop, the same bytes could be offered forever.
        if (put == 0) {
            outcome.error = ERROR_WRITE_FAULT;
            break;
        }
        outcome.count += put;
    }
    return outcome;
}

}  // namespace quenlo
