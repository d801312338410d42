// SPDX-License-Identifier: MIT
// Handles of Windows: the owner that closes them on every path, and the one loop that writes
// to them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

#include "host/unique_handle.h"

namespace quenlo {

struct HandleCloser {
    using Value = HANDLE;
    static HANDLE empty() { return INVALID_HANDLE_VALUE; }
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

// An open handle, closed when it goes.
using OwnedHandle = UniqueHandle<HandleCloser>;

// One call reads or writes at most this much.
inline constexpr DWORD kMaxTransfer = 1U << 30;

// What a write of many bytes came to: the bytes taken, and ERROR_SUCCESS or the error that
// stopped it (ERROR_WRITE_FAULT for a write that took nothing).
struct WriteOutcome {
    std::size_t count = 0;
    DWORD error = ERROR_SUCCESS;
};

// Writes all of `bytes` with WriteFile, in calls of at most kMaxTransfer bytes.
WriteOutcome writeAll(HANDLE handle, std::string_view bytes);

}  // namespace quenlo
