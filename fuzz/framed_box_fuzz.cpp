// SPDX-License-Identifier: MIT
// The box routine with arbitrary parameters, on a console in an arbitrary state, and the
// error reporter (which draws its box with it) for arbitrary codes. A box either draws and
// ends with colours 7 on 0, or raises 5 where a position, colour or width fails.
//
// Input: the console's cursor and colours, the twelve numbers of the box, then its title; or,
// with the first byte odd, a code for the error reporter.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "checks.h"
#include "screen/conversion_screen.h"
#include "screen/framed_box.h"
#include "screen/renderer.h"
#include "screen/text_console.h"

namespace {

std::int16_t number(const std::uint8_t*& data, std::size_t& size) {
    std::uint16_t value = 0;
    for (int i = 0; i < 2; ++i) {
        value = static_cast<std::uint16_t>(value << 8);
        if (size > 0) {
            value = static_cast<std::uint16_t>(value | *data++);
            --size;
        }
    }
    std::int16_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// Small numbers around the screen's size are the interesting ones; now and then any.
std::int16_t parameter(const std::uint8_t*& data, std::size_t& size) {
    const std::int16_t raw = number(data, size);
    return (raw & 0x4000) != 0 ? raw : static_cast<std::int16_t>(raw % 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlo;
    if (size < 3) return 0;
    const std::uint8_t mode = *data++;
    --size;
    TextConsole console;
    try {
        console.locate(1 + data[0] % kScreenRows, 1 + data[1] % kScreenColumns);
    } catch (const QuenloError&) {
        FUZZ_CHECK(false);
    }
    data += 2;
    size -= 2;

    if ((mode & 1) != 0) {
        std::string title = "stale title";
        const std::int16_t code = number(data, size);
        try {
            drawErrorBox(console, title, code);
        } catch (const QuenloError& failure) {
            FUZZ_CHECK(failure.code() == 5);
        }
    } else {
        std::int16_t p[11];
        for (std::int16_t& value : p) value = parameter(data, size);
        BoxParameters box{p[0], p[1], p[2],
                          p[3], p[4], p[5],
                          p[6], p[7], std::string(reinterpret_cast<const char*>(data), size),
                          p[8], p[9], p[10]};
        const std::string titleOnEntry = box.title;
        try {
            drawFramedBox(console, box);
            FUZZ_CHECK(console.foreground() == 7 && console.background() == 0);
            FUZZ_CHECK(box.title.empty() || box.title == titleOnEntry);
        } catch (const QuenloError& failure) {
            FUZZ_CHECK(failure.code() == 5);
        }
    }
    FUZZ_CHECK(console.row() >= 1 && console.row() <= kScreenRows);
    FUZZ_CHECK(console.column() >= 1 && console.column() <= kScreenColumns + 1);
    FUZZ_CHECK(fuzz::isScreenDump(screenDump(console.cells())));
    FUZZ_CHECK(fuzz::isSafeTerminalText(renderFrame(nullptr, console.cells(), {}, Colours::Sent)));
    return 0;
}
