// SPDX-License-Identifier: MIT
// A whole conversion over arbitrary bytes, in memory: a DIR.LST of any content and length,
// configuration lines 2 to 7 of any content (or, now and then, a configuration that is
// arbitrary from its first line on), drawn live on a terminal of some size or dumped at the
// end. The run must end, close every file, and send nothing to standard output but safe
// terminal text: no byte of the input may reach the terminal raw.
//
// With option bit 0x40 the list's bytes are instead repeated into a file a little longer
// than the reader's 64 KiB read-ahead window, and the reader alone walks it: every field it
// returns must be the record's bytes at that place (0 past the end), blanks trimmed, and a
// record is complete exactly when its 95 field bytes are in the file. Fields then straddle
// the window's edge, which the short inputs of a fuzzer never reach.
//
// Input: one byte of options, one byte n, n bytes of configuration, then DIR.LST.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/run.h"
#include "base/text_ops.h"
#include "checks.h"
#include "conversion/dir_list_reader.h"
#include "memory_host.h"

namespace {

// The field the reader should return: `width` bytes from `offset`, 0 past the end, with the
// blanks at both ends removed.
std::string expectedField(std::string_view content, std::size_t offset, std::size_t width) {
    std::string field(width, '\0');
    if (offset < content.size()) content.substr(offset, width).copy(field.data(), width);
    return std::string(quenlo::trimBlanks(field));
}

void walkLongList(std::string_view list) {
    using namespace quenlo;
    std::string content;
    if (!list.empty()) {
        const std::size_t length = 65400 + static_cast<std::uint8_t>(list.front()) * 3;
        while (content.size() < length) content.append(list);
        content.resize(length);
    }
    fuzz::MemoryFileSystem disk;
    disk.files["DIR.LST"] = content;
    FileTable files(disk);
    DirListReader reader(files, 1);
    reader.open("DIR.LST");
    std::size_t records = 0;
    try {
        for (std::size_t at = 0; !reader.atEnd(); at += kRecordSize) {
            const std::string directory = reader.readDirectoryPath();
            FUZZ_CHECK(directory == expectedField(content, at, 30));
            FUZZ_CHECK(reader.recordComplete() == (at + kRecordFieldBytes <= content.size()));
            if (endOfListRule(directory, reader.recordComplete()) != ListRule::Continue) break;
            FUZZ_CHECK(reader.diskPath() == expectedField(content, at + 30, 30));
            FUZZ_CHECK(reader.description() == expectedField(content, at + 60, 35));
            FUZZ_CHECK(++records <= content.size() / kRecordSize + 1);
        }
    } catch (const QuenloError&) {
        FUZZ_CHECK(false);  // reading a list raises nothing
    }
    files.closeAll();
    FUZZ_CHECK(disk.openHandles() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlo;
    if (size < 2) return 0;
    const std::uint8_t options = data[0];
    const std::size_t configLength = std::min<std::size_t>(data[1], size - 2);
    const std::string_view configPart(reinterpret_cast<const char*>(data) + 2, configLength);
    const std::string_view list(reinterpret_cast<const char*>(data) + 2 + configLength,
                                size - 2 - configLength);
    if ((options & 0x40) != 0) {
        walkLongList(list);
        return 0;
    }

    fuzz::MemoryFileSystem disk;
    fuzz::MemoryTerminal terminal;
    terminal.isTerminal = (options & 1) != 0;
    terminal.colour = (options & 2) != 0;
    // Mostly a full screen; sometimes a smaller or an odd one.
    if ((options & 4) != 0)
        terminal.area = TerminalSize{(options >> 3) & 31, ((options >> 3) & 31) * 3};
    const bool wholeConfiguration = (options & 0x80) != 0 && (options & 4) == 0;
    disk.files["Q.CFG"] =
        wholeConfiguration ? std::string(configPart) : "DIR.LST\r\n" + std::string(configPart);
    disk.files["DIR.LST"] = std::string(list);

    const int status = runQuenlo(" q.cfg", disk, terminal.terminal());

    FUZZ_CHECK(status >= 0 && status <= 255);
    FUZZ_CHECK(disk.openHandles() == 0);
    FUZZ_CHECK(disk.files.at("DIR.LST") == list);
    FUZZ_CHECK(fuzz::isSafeTerminalText(terminal.output));
    const std::string_view out = terminal.output;
    if (!terminal.isTerminal) {
        // The dump is the last 25 lines; before it only bells and fallback reports, which
        // end with a line break.
        FUZZ_CHECK(out.find('\x1b') == std::string_view::npos);
        std::size_t tail = 0;
        int breaks = 0;
        for (std::size_t i = out.size(); i > 0; --i) {
            if (out[i - 1] == '\n' && ++breaks == 26) {
                tail = i;
                break;
            }
        }
        std::string_view dump = out.substr(tail);
        while (!dump.empty() && dump.front() == '\a') dump.remove_prefix(1);
        FUZZ_CHECK(fuzz::isScreenDump(dump));
    } else {
        // The terminal is handed back at the end: auto-wrap and the cursor on again; then, when
        // the screen did not fit the terminal, a line break and the dump.
        constexpr std::string_view kRestored = "\x1b[?7h\x1b[?25h";
        const std::size_t restored = out.rfind(kRestored);
        FUZZ_CHECK(restored != std::string_view::npos);
        const std::string_view after = out.substr(restored + kRestored.size());
        if (!after.empty()) {
            FUZZ_CHECK(terminal.area.rows < 25 || terminal.area.columns < 80);
            FUZZ_CHECK(after.starts_with("\r\n"));
            std::string dump;
            for (char c : after.substr(2)) {
                if (c != '\r') dump += c;
            }
            // After a failure's box the cursor is taken back up into the dump, below the box.
            if (!dump.empty() && dump.back() == 'H') {
                const std::size_t move = dump.rfind("\x1b[");
                FUZZ_CHECK(move != std::string::npos);
                dump.erase(move);
            }
            FUZZ_CHECK(fuzz::isScreenDump(dump));
        }
        FUZZ_CHECK(terminal.interruptRestore.empty());
    }
    return 0;
}
