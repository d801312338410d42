// SPDX-License-Identifier: MIT
// The console model fed arbitrary texts, positions and colours, and the renderer turning
// every state it reaches into terminal output. The cursor must stay on the screen, a failing
// operation must raise 5 and change nothing, and neither the dump nor a frame may carry a
// control byte of the input.
//
// Input: a sequence of operations, each an operation byte and its operands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "checks.h"
#include "screen/renderer.h"
#include "screen/text_console.h"

namespace {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int small() { return static_cast<std::int8_t>(byte()); }  // -128 to 127
    int integer() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        int result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }
    std::string_view text() {
        const std::size_t length = std::min<std::size_t>(byte(), size_ - std::min(at_, size_));
        const std::string_view t(reinterpret_cast<const char*>(data_) + at_, length);
        at_ += length;
        return t;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkCursor(const quenlo::TextConsole& console) {
    FUZZ_CHECK(console.row() >= 1 && console.row() <= quenlo::kScreenRows);
    FUZZ_CHECK(console.column() >= 1 && console.column() <= quenlo::kScreenColumns + 1);
}

// A failing operation raises 5 and leaves the console as it was.
template <typename Operation>
void mayFail(quenlo::TextConsole& console, Operation operation) {
    // A copy indeed: the operation changes `console` through the lambda's reference.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const quenlo::TextConsole before = console;
    try {
        operation();
    } catch (const quenlo::QuenloError& failure) {
        FUZZ_CHECK(failure.code() == 5);
        FUZZ_CHECK(console.cells() == before.cells());
        FUZZ_CHECK(console.row() == before.row() && console.column() == before.column());
        FUZZ_CHECK(console.attribute() == before.attribute());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlo;
    int bells = 0;
    TextConsole console([&bells] { ++bells; });
    ScreenCells shown = console.cells();
    Input in(data, size);
    while (!in.empty()) {
        switch (in.byte() % 9) {
            case 0: {
                const int row = in.small();
                const int column = in.small();
                mayFail(console, [&] { console.locate(row, column); });
                break;
            }
            case 1: {
                const int foreground = in.small();
                const int background = in.small();
                mayFail(console, [&] { console.setColor(foreground, background); });
                break;
            }
            case 2: {
                const std::string_view text = in.text();
                const int before = bells;
                console.write(text);
                FUZZ_CHECK(bells - before ==
                           static_cast<int>(std::count(text.begin(), text.end(), '\a')));
                break;
            }
            case 3:
                console.writeLine(in.text());
                break;
            case 4:
                console.writeInteger(in.integer());
                break;
            case 5:
                console.clear();
                FUZZ_CHECK(console.row() == 1 && console.column() == 1);
                break;
            case 6:
                console.beep();
                break;
            case 7: {
                // A frame from the last one shown, on a terminal of any size.
                const TerminalSize area{in.small() % 40, in.small() % 100};
                const Colours colours = (in.byte() & 1) != 0 ? Colours::Sent : Colours::Omitted;
                const std::string frame = renderFrame(&shown, console.cells(), area, colours);
                FUZZ_CHECK(fuzz::isSafeTerminalText(frame));
                FUZZ_CHECK(
                    fuzz::isSafeTerminalText(cursorTo(console.row(), console.column(), area)));
                FUZZ_CHECK(fuzz::isSafeTerminalText(
                    terminalRestoreAt(console.row(), console.column(), area)));
                shown = console.cells();
                break;
            }
            default:
                FUZZ_CHECK(fuzz::isSafeTerminalText(attributeSequence(in.byte(), Colours::Sent)));
                break;
        }
        checkCursor(console);
    }
    FUZZ_CHECK(fuzz::isScreenDump(screenDump(console.cells())));
    FUZZ_CHECK(fuzz::isSafeTerminalText(renderFrame(nullptr, console.cells(), {}, Colours::Sent)));
    // Nothing changed since a full frame: the next frame is empty.
    FUZZ_CHECK(renderFrame(&console.cells(), console.cells(), {}, Colours::Sent).empty());
    return 0;
}
