// SPDX-License-Identifier: MIT
#include "host/windows/key_wait.h"

#include <mutex>

#include "host/windows/console_modes.h"

namespace quenlo {

namespace {

// Under Wine, typed-ahead keys reach the console's buffer only while the program waits for
// input: the key wait waits this long before it throws them away.
constexpr DWORD kTypedAheadMillis = 200;

bool isModifierKey(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

}  // namespace

void waitForConsoleKey(Console& c) {
    if (!c.inConsole) {
        char key = 0;
        DWORD got = 0;
        ::ReadFile(c.in, &key, 1, &got, nullptr);
        return;
    }
    // One key, not echoed; Ctrl-C stays an interrupt. The mode stays so when the live run set
    // it; otherwise the wait puts the user's back at its end.
    bool ownMode = false;
    {
        const std::lock_guard<std::timed_mutex> lock(c.output);
        ownMode = !c.inModeChanged;
        quietInput(c);
    }
    // A short pause, then whatever was typed ahead is thrown away: only a fresh key counts.
    // Looking at the input first makes Wine's console read what the terminal holds.
    INPUT_RECORD record{};
    DWORD count = 0;
    ::PeekConsoleInputW(c.in, &record, 1, &count);
    ::Sleep(kTypedAheadMillis);
    ::PeekConsoleInputW(c.in, &record, 1, &count);
    ::FlushConsoleInputBuffer(c.in);
    for (;;) {
        if (::ReadConsoleInputW(c.in, &record, 1, &count) == 0 || count == 0) break;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (key.bKeyDown && !isModifierKey(key.wVirtualKeyCode)) break;
    }
    const std::lock_guard<std::timed_mutex> lock(c.output);
    if (ownMode && c.inModeChanged) {
        ::SetConsoleMode(c.in, c.inMode);
        c.inModeChanged = false;
    }
}

}  // namespace quenlo
