// SPDX-License-Identifier: MIT
#include "host/windows/terminal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "host/console_pieces.h"
#include "host/windows/failure.h"
#include "host/windows/io.h"

namespace quenlo {

namespace {

// The exit statuses of the console's events, as the POSIX signals they stand for.
constexpr int kInterruptStatus = 130;   // Ctrl-C, Ctrl-Break: SIGINT
constexpr int kClosedStatus = 129;      // the console closed: SIGHUP
constexpr int kSessionEndStatus = 143;  // logoff, shutdown: SIGTERM

// How long an interrupt that ends the process waits for the piece of output under way.
constexpr auto kEndWait = std::chrono::milliseconds(250);
// How often the console window's size is looked at, at most.
constexpr ULONGLONG kSizeLookMillis = 100;
// Under Wine, typed-ahead keys reach the console's buffer only while the program waits for
// input: the key wait waits this long before it throws them away.
constexpr DWORD kTypedAheadMillis = 200;

bool validHandle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return validHandle(handle) && ::GetConsoleMode(handle, &mode) != 0;
}

// Everything the console control handler shares with the rest, process-wide: the handler runs
// on a thread of its own that the system starts for each event.
struct Console {
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    bool inConsole = false;
    bool outConsole = false;
    bool errConsole = false;

    // What is put back on the way out.
    DWORD outMode = 0;
    DWORD inMode = 0;
    UINT outputCodePage = 0;
    CONSOLE_CURSOR_INFO cursorInfo{};
    WORD attribute = 0x07;

    int virtualTerminal = -1;  // -1 not yet tried, 0 refused, 1 possible

    std::atomic<int> handling{static_cast<int>(InterruptHandling::EndAtOnce)};
    std::atomic<int> interruptStatus{0};
    // An interrupt is ending the process: the live output stops at the next piece, so that
    // the restore bytes get the output however long the frame under way would take.
    std::atomic<bool> ending{false};
    bool handlerInstalled = false;

    // Under `output`: what changed and the cutting of the live output.
    std::timed_mutex output;
    bool live = false;
    bool modeChanged = false;
    bool codePageChanged = false;
    bool cursorHidden = false;
    bool attributeChanged = false;
    bool inModeChanged = false;  // the input's mode, by the live run or the key wait
    ConsolePieces pieces{25, 80};
    std::string restore;

    // The run's thread: the window's size last seen.
    TerminalSize size;
    ULONGLONG sizeLooked = 0;
};

Console& console() {
    static Console instance;
    return instance;
}

bool windowOf(HANDLE out, SMALL_RECT& window) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out, &info) == 0) return false;
    window = info.srWindow;
    return true;
}

TerminalSize windowSize(HANDLE out) {
    SMALL_RECT window{};
    if (!windowOf(out, window)) return TerminalSize{};
    const int rows = window.Bottom - window.Top + 1;
    const int columns = window.Right - window.Left + 1;
    if (rows < 1 || columns < 1) return TerminalSize{};
    return TerminalSize{rows, columns};
}

// Writes all of `bytes`: 0, or the error that stopped it.
DWORD writeAllOf(HANDLE handle, std::string_view bytes) {
    return writeAll(handle, bytes).error;
}

// Puts the console's own cursor at `at` (from 1) in the window, the terminal's cursor with it.
// Wine's console moves the terminal's cursor by relative moves from where it believes it is:
// at the end of the text it last sent, on the row of its own cursor. So the terminal's cursor
// is first put exactly there: a carriage return (the console's column 0), then a move to its
// own row and to the column just after the move's own bytes. On a real console this is a
// move like any other.
void placeConsoleCursor(Console& c, CellPlace at) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(c.out, &info) == 0) return;
    const int row = std::max(info.dwCursorPosition.Y - info.srWindow.Top + 1, 1);
    const std::string prefix = "\x1b[" + std::to_string(row) + ";H";
    // The move "ESC[row;NH" is prefix.size() + 1 bytes long with a one-digit N.
    const std::string move =
        "\x1b[" + std::to_string(row) + ";" + std::to_string(prefix.size() + 2) + "H";
    writeAllOf(c.out, "\r" + move);
    const COORD where{static_cast<SHORT>(info.srWindow.Left + at.column - 1),
                      static_cast<SHORT>(info.srWindow.Top + at.row - 1)};
    ::SetConsoleCursorPosition(c.out, where);
}

// Which live output gives way to an interrupt that ends the process.
enum class Yield { ToInterrupt, Never };

// Writes live output cut into pieces; 0, or the error that stopped it. Output that yields to
// an interrupt stops before the next piece once one is ending the process. Under `output`.
DWORD writeLive(Console& c, std::string_view bytes, Yield yield = Yield::ToInterrupt) {
    for (const ConsolePiece& piece : c.pieces.cut(bytes)) {
        if (yield == Yield::ToInterrupt && c.ending.load()) return ERROR_SUCCESS;
        if (piece.kind == ConsolePiece::Kind::Scroll) {
            placeConsoleCursor(c, piece.at);
            if (const DWORD error = writeAllOf(c.out, "\n\r"); error != ERROR_SUCCESS) return error;
            continue;
        }
        if (const DWORD error = writeAllOf(c.out, piece.bytes); error != ERROR_SUCCESS)
            return error;
    }
    return ERROR_SUCCESS;
}

// The console's input without line editing and echo, Ctrl-C still an interrupt, until the
// console is handed back; false when there is no console input to set. Under `output`.
bool quietInput(Console& c) {
    if (!c.inConsole) return false;
    if (!c.inModeChanged) {
        c.inModeChanged =
            ::SetConsoleMode(c.in, (c.inMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                       ENABLE_PROCESSED_INPUT) != 0;
    }
    return true;
}

// Hands the console back: the cursor where the live output left it and shown as before, the
// modes, the code page and the text attribute as they were. Under `output`.
void handBack(Console& c) {
    if (c.live) placeConsoleCursor(c, c.pieces.cursor());
    if (c.cursorHidden) ::SetConsoleCursorInfo(c.out, &c.cursorInfo);
    if (c.modeChanged) ::SetConsoleMode(c.out, c.outMode);
    if (c.codePageChanged) ::SetConsoleOutputCP(c.outputCodePage);
    if (c.attributeChanged) ::SetConsoleTextAttribute(c.out, c.attribute);
    if (c.inModeChanged) ::SetConsoleMode(c.in, c.inMode);
    c.live = c.cursorHidden = c.modeChanged = c.codePageChanged = c.attributeChanged = false;
    c.inModeChanged = false;
}

// Ends the process at once with `status`: the restore bytes written unless a write under way
// holds the output longer than a moment, the console handed back.
[[noreturn]] void endAtOnce(int status) {
    Console& c = console();
    c.ending.store(true);
    std::unique_lock<std::timed_mutex> lock(c.output, kEndWait);
    if (lock.owns_lock() && c.live) writeLive(c, c.restore, Yield::Never);
    handBack(c);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
    for (;;) ::Sleep(INFINITE);
}

BOOL WINAPI onControlEvent(DWORD event) {
    return handleControlEvent(event) ? TRUE : FALSE;
}

void installHandler(Console& c) {
    if (c.handlerInstalled) return;
    c.handlerInstalled = true;
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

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

int interruptStatusOfControlEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return kInterruptStatus;
        case CTRL_CLOSE_EVENT:
            return kClosedStatus;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return kSessionEndStatus;
        default:
            return 0;
    }
}

bool handleControlEvent(unsigned long event) {
    const int status = interruptStatusOfControlEvent(event);
    if (status == 0) return false;
    Console& c = console();
    int earlier = 0;
    const bool first = c.interruptStatus.compare_exchange_strong(earlier, status);
    if (first && c.handling.load() == static_cast<int>(InterruptHandling::Record)) {
        // Recorded for the run, which completes the data file and ends by itself. Returning
        // from a closing or ending event would end the process at once: this thread waits
        // instead, until the run's end ends it (or the system does, a few seconds on).
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
            for (;;) ::Sleep(INFINITE);
        }
        return true;
    }
    // The status the first interrupt asked for, also when a second one ends the process.
    endAtOnce(first ? status : earlier);
}

WindowsTerminal::WindowsTerminal() {
    Console& c = console();
    const std::lock_guard<std::timed_mutex> lock(c.output);
    c.in = ::GetStdHandle(STD_INPUT_HANDLE);
    c.out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    c.err = ::GetStdHandle(STD_ERROR_HANDLE);
    c.inConsole = isConsole(c.in);
    c.outConsole = isConsole(c.out);
    c.errConsole = isConsole(c.err);
    if (c.outConsole) {
        ::GetConsoleMode(c.out, &c.outMode);
        c.outputCodePage = ::GetConsoleOutputCP();
        ::GetConsoleCursorInfo(c.out, &c.cursorInfo);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(c.out, &info) != 0) c.attribute = info.wAttributes;
        c.size = windowSize(c.out);
    }
    if (c.inConsole) ::GetConsoleMode(c.in, &c.inMode);
}

bool WindowsTerminal::stdoutIsTerminal() {
    return console().outConsole;
}

bool WindowsTerminal::stdinIsTerminal() {
    return console().inConsole;
}

bool WindowsTerminal::stderrIsTerminal() {
    return console().errConsole;
}

OutputResult WindowsTerminal::writeStdout(std::string_view bytes) {
    Console& c = console();
    // A missing standard output takes everything, as /dev/null does for a closed one on POSIX.
    if (!validHandle(c.out)) return {};
    DWORD error = ERROR_SUCCESS;
    {
        const std::lock_guard<std::timed_mutex> lock(c.output);
        error = c.live ? writeLive(c, bytes) : writeAllOf(c.out, bytes);
    }
    if (error == ERROR_SUCCESS) return {};
    const bool full = failureFromWindowsError(error) == HostFailure::DiskFull;
    return {full ? OutputOutcome::Full : OutputOutcome::Failed, windowsErrorText(error)};
}

void WindowsTerminal::writeStderr(std::string_view bytes) {
    Console& c = console();
    if (!validHandle(c.err)) return;
    if (!c.errConsole) {
        writeAllOf(c.err, bytes);
        return;
    }
    // The line is UTF-8, as it is in a file or a pipe: the console is given its characters.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                          length);
    DWORD written = 0;
    ::WriteConsoleW(c.err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

TerminalSize WindowsTerminal::size() {
    Console& c = console();
    if (!c.outConsole) return TerminalSize{};
    c.size = windowSize(c.out);
    c.sizeLooked = ::GetTickCount64();
    return c.size;
}

void WindowsTerminal::waitForKey() {
    Console& c = console();
    installHandler(c);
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

void WindowsTerminal::beginLive() {
    Console& c = console();
    installHandler(c);
    if (!c.outConsole) return;
    const std::lock_guard<std::timed_mutex> lock(c.output);
    c.modeChanged = ::SetConsoleMode(c.out, c.outMode | ENABLE_PROCESSED_OUTPUT |
                                                ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                                DISABLE_NEWLINE_AUTO_RETURN) != 0;
    c.codePageChanged = ::SetConsoleOutputCP(CP_UTF8) != 0;
    // Hidden by the console itself, not only by an escape sequence: Wine's console shows the
    // cursor again after every write otherwise.
    CONSOLE_CURSOR_INFO hidden = c.cursorInfo;
    hidden.bVisible = FALSE;
    c.cursorHidden = ::SetConsoleCursorInfo(c.out, &hidden) != 0;
    const TerminalSize size = windowSize(c.out);
    c.pieces = ConsolePieces(size.rows, size.columns);
    c.live = true;
    // Keys typed during the run are not echoed into the screen. Wine's console takes the
    // terminal over (no echo of its own, Ctrl-C read as a key) only once the program looks at
    // its input; before that the terminal itself would echo a Ctrl-C as "^C".
    if (quietInput(c)) {
        INPUT_RECORD record{};
        DWORD count = 0;
        ::PeekConsoleInputW(c.in, &record, 1, &count);
    }
}

void WindowsTerminal::endLive() {
    Console& c = console();
    const std::lock_guard<std::timed_mutex> lock(c.output);
    handBack(c);
}

void WindowsTerminal::setRestore(std::string_view bytes) {
    Console& c = console();
    const std::lock_guard<std::timed_mutex> lock(c.output);
    c.restore.assign(bytes);
}

void WindowsTerminal::setInterruptHandling(InterruptHandling mode) {
    Console& c = console();
    installHandler(c);
    c.handling.store(static_cast<int>(mode));
}

TerminalEvents WindowsTerminal::takeEvents() {
    Console& c = console();
    TerminalEvents events;
    events.interruptStatus = c.interruptStatus.load();
    if (c.outConsole) {
        const ULONGLONG now = ::GetTickCount64();
        if (now - c.sizeLooked >= kSizeLookMillis) {
            c.sizeLooked = now;
            const TerminalSize size = windowSize(c.out);
            if (size.rows != c.size.rows || size.columns != c.size.columns) {
                c.size = size;
                events.resized = true;
                const std::lock_guard<std::timed_mutex> lock(c.output);
                c.pieces.resize(size.rows, size.columns);
            }
        }
    }
    return events;
}

std::thread WindowsTerminal::startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

Terminal WindowsTerminal::terminal() {
    // A console has no queue of output on its way: what was written is shown.
    return Terminal{*this,         *this, *this, *this, nullptr, showsCellsOnly() ? this : nullptr,
                    colourWanted()};
}

bool colourWanted() {
    wchar_t value[2] = {};
    // Set to anything but the empty text: no colours.
    return ::GetEnvironmentVariableW(L"NO_COLOR", value, 2) == 0;
}

bool WindowsTerminal::showsCellsOnly() {
    Console& c = console();
    if (!c.outConsole) return false;
    if (c.virtualTerminal < 0) {
        const std::lock_guard<std::timed_mutex> lock(c.output);
        c.virtualTerminal =
            ::SetConsoleMode(c.out, c.outMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ? 1 : 0;
        ::SetConsoleMode(c.out, c.outMode);
    }
    return c.virtualTerminal == 0;
}

void WindowsTerminal::showCells(std::span<const ConsoleCell> cells) {
    Console& c = console();
    if (!c.outConsole) return;
    constexpr SHORT kWidth = 80;
    constexpr SHORT kHeight = 25;
    const bool color = colourWanted();
    std::vector<CHAR_INFO> buffer(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < buffer.size() && i < cells.size(); ++i) {
        buffer[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].character);
        buffer[i].Attributes = color ? cells[i].attribute : c.attribute;
    }
    SMALL_RECT window{};
    if (!windowOf(c.out, window)) return;
    SMALL_RECT region{window.Left, window.Top, static_cast<SHORT>(window.Left + kWidth - 1),
                      static_cast<SHORT>(window.Top + kHeight - 1)};
    const std::lock_guard<std::timed_mutex> lock(c.output);
    ::WriteConsoleOutputW(c.out, buffer.data(), COORD{kWidth, kHeight}, COORD{0, 0}, &region);
}

void WindowsTerminal::placeCursor(CellPlace at, std::uint8_t attribute) {
    Console& c = console();
    if (!c.outConsole) return;
    SMALL_RECT window{};
    if (!windowOf(c.out, window)) return;
    const COORD where{static_cast<SHORT>(window.Left + std::clamp(at.column, 1, 80) - 1),
                      static_cast<SHORT>(window.Top + std::clamp(at.row, 1, 25) - 1)};
    const std::lock_guard<std::timed_mutex> lock(c.output);
    ::SetConsoleCursorPosition(c.out, where);
    if (colourWanted()) {
        c.attributeChanged = ::SetConsoleTextAttribute(c.out, attribute) != 0 || c.attributeChanged;
    }
}

}  // namespace quenlo
