// SPDX-License-Identifier: MIT
// The configuration line reader over arbitrary bytes: the lines of a file read one after the
// other until the reader reports the end, then the seven lines of a configuration.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_ops.h"
#include "checks.h"
#include "conversion/configuration.h"
#include "files/file_table.h"
#include "memory_host.h"

namespace {

// What a line read by the line rules can hold: never byte 0 or the end mark 26, never more
// than the longest text. In a file whose first CR or LF byte is a CR, a carriage return only
// right after a line feed; in one whose first is a LF, never a line feed.
void checkLine(const std::string& line, bool lineFeedEnds) {
    FUZZ_CHECK(line.size() <= quenlo::kMaxTextLength);
    for (std::size_t i = 0; i < line.size(); ++i) {
        FUZZ_CHECK(line[i] != '\0' && line[i] != 26);
        if (lineFeedEnds) {
            FUZZ_CHECK(line[i] != '\n');
        } else if (line[i] == '\r') {
            FUZZ_CHECK(i > 0 && line[i - 1] == '\n');
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlo;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first CR or LF byte decides, unless the end mark comes before it.
    const std::size_t firstEnd = bytes.find_first_of("\r\n\x1a");
    const bool lineFeedEnds = firstEnd != std::string::npos && bytes[firstEnd] == '\n';

    {
        fuzz::MemoryFileSystem disk;
        disk.files["LINES.TXT"] = bytes;
        FileTable files(disk);
        files.open(1, "LINES.TXT", FileMode::Input);
        // Every line that does not raise takes at least one byte, so the lines end.
        std::size_t lines = 0;
        try {
            for (;;) {
                const bool atEnd = files.atEnd(1);
                const std::string line = files.readLine(1);
                FUZZ_CHECK(!atEnd);
                checkLine(line, lineFeedEnds);
                FUZZ_CHECK(++lines <= size);
            }
        } catch (const QuenloError& failure) {
            // 62 at the end of the input, 5 for a line past the longest text.
            FUZZ_CHECK(failure.code() == 62 || failure.code() == 5);
        }
        files.closeAll();
        FUZZ_CHECK(disk.openHandles() == 0);
    }

    {
        fuzz::MemoryFileSystem disk;
        disk.files["Q.CFG"] = bytes;
        FileTable files(disk);
        try {
            const Configuration configuration = readConfiguration(files, "Q.CFG");
            for (const std::string& line : configuration.lines) checkLine(line, lineFeedEnds);
        } catch (const QuenloError& failure) {
            FUZZ_CHECK(failure.code() == 62 || failure.code() == 5);
        }
        files.closeAll();
        FUZZ_CHECK(disk.openHandles() == 0);
    }
    return 0;
}
