// SPDX-License-Identifier: MIT
// The benchmark's floor: the least a program can do to turn a DIR.LST into its data files.
// It reads the configuration and the list with plain read calls, and for each record writes
// the same nine CR LF lines to the same name N.dat in the current directory with one open,
// one write and one close. No screen, no name lookup, no checks beyond the end of the list.
//
// It understands only the plain input the benchmark's generator writes: a configuration of
// CR LF lines, line 1 the list's path exactly as it is on disk, and data files whose lines
// are written as they stand. Usage: floor CONFIG
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kRecord = 96;
// Whole records per read, close to the 64 KiB the converter reads ahead.
constexpr std::size_t kChunk = kRecord * 682;

[[noreturn]] void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "floor: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
    std::_Exit(1);
}

// Reads up to `size` bytes, fewer only at the end of the file.
std::size_t readFull(int fd, char* buffer, std::size_t size, const std::string& name) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("cannot read", name);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::vector<std::string> configLines(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) fail("cannot open", name);
    std::string text(65536, '\0');
    text.resize(readFull(fd, text.data(), text.size(), name));
    ::close(fd);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (lines.size() < 7 && start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.resize(7);
    return lines;
}

std::string_view trimmed(const char* field, std::size_t width) {
    std::string_view text(field, width);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void addLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor CONFIG\n");
        return 2;
    }
    const std::vector<std::string> config = configLines(argv[1]);
    const int list = ::open(config[0].c_str(), O_RDONLY);
    if (list < 0) fail("cannot open", config[0]);

    std::vector<char> chunk(kChunk);
    std::string bytes;
    std::string name;
    bytes.reserve(1024);
    for (long long n = 1;;) {
        const std::size_t got = readFull(list, chunk.data(), chunk.size(), config[0]);
        // Byte 96 of a record is never read, so a last record of 95 bytes still counts.
        for (std::size_t at = 0; at + kRecord - 1 <= got; at += kRecord, ++n) {
            const char* record = chunk.data() + at;
            const std::string_view directory = trimmed(record, 30);
            if (directory.empty() || directory.front() == '\0') return 0;
            bytes.clear();
            addLine(bytes, directory);
            addLine(bytes, trimmed(record + 60, 35));
            addLine(bytes, config[1]);
            addLine(bytes, config[2]);
            name = std::to_string(n);
            bytes.append(name).append(".htm\r\n");
            bytes.append("file:///");
            addLine(bytes, trimmed(record + 30, 30));
            addLine(bytes, config[4]);
            addLine(bytes, config[5]);
            addLine(bytes, config[6]);
            name.append(".dat");
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0) fail("cannot create", name);
            if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
                fail("cannot write", name);
            }
            if (::close(fd) != 0) fail("cannot close", name);
        }
        if (got < chunk.size()) return 0;
    }
}
