// SPDX-License-Identifier: MIT
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quenlo::test {

TempDir::TempDir() {
    // A name nobody has taken: creating the directory is the test, as mkdtemp does it.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // A name already taken and a failed creation both make create_directory return false through
    // `error`, so either one just moves on to another name; the throw comes after 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "quenlo-test-";
        for (int i = 0; i < 6; ++i) name += "0123456789abcdefghijklmnopqrstuvwxyz"[random() % 36];
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            path_ = (base / name).string();
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be made");
}

// File system errors go into `ignored`, since an exception leaving a destructor would end the test
// program.
TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and directories behind; make them removable.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator gives a directory before it descends into it, so the owner's rights are
        // back by the time increment opens that directory.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

bool mayWriteFileOf([[maybe_unused]] std::uintmax_t length) {
#ifndef _WIN32
    // The limit itself is still allowed: with a soft limit of 1024, a length of 1024 gives true
    // and 1025 false. No limit, or a failed query, counts as permission.
    if (rlimit limit{}; ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                        limit.rlim_cur < length) {
        return false;
    }
#endif
    return true;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR LF and other bytes as given. A failed open leaves the stream in a
    // failed state, which the check after the write reports.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

namespace {
// Cuts as well as pads, so a field too long for its width cannot shift those after it:
// "C:\PCB\DIR1" (11 bytes) at width 30 gets 19 blanks.
std::string padded(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}
}  // namespace

std::string record(const std::string& directoryPath, const std::string& diskPath,
                   const std::string& description, char last) {
    // 30 + 30 + 35 + 1 gives 96 bytes, with no line end.
    return padded(directoryPath, 30) + padded(diskPath, 30) + padded(description, 35) + last;
}

std::string configFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string dataFile(const std::vector<std::string>& lines) {
    return configFile(lines);
}

std::vector<std::string> RunResult::rows() const {
    // The dump is the last 25 lines of the output.
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 25) return {};
    return std::vector<std::string>(lines.end() - 25, lines.end());
}

namespace sample {
std::string directoryPath(int n) {
    return "C:\\PCB\\DIR" + std::to_string(n);
}
std::string diskPath(int n) {
    return "D:\\FILES\\" + std::to_string(n);
}
std::string description(int n) {
    return "Area number " + std::to_string(n);
}
std::string dataName(int n) {
    return std::to_string(n) + ".dat";
}

std::string list(int records) {
    std::string text;
    // Records follow one another without a separator, so record n starts at byte (n - 1) * 96.
    for (int n = 1; n <= records; ++n)
        text += record(directoryPath(n), diskPath(n), description(n));
    return text;
}

std::vector<std::string> configuration(const std::string& listPath, const std::string& line2) {
    return {listPath, line2, "three", "four", "five", "six", "seven"};
}

std::string expectedDataFile(int n, const std::string& line2) {
    return dataFile({directoryPath(n), description(n), line2, "three", std::to_string(n) + ".htm",
                     "file:///" + diskPath(n), "five", "six", "seven"});
}
}  // namespace sample

}  // namespace quenlo::test
