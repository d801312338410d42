// SPDX-License-Identifier: MIT
// The cost of the POSIX host's table of system calls: the same read and write made directly
// and through the table the program uses (one indirect call more). Google Benchmark.
//
//     cmake --preset default -DQUENLO_BENCH=ON && cmake --build --preset default
//     build/default/bench/quenlo_calls_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <string>

#include "host/posix/calls.h"

namespace {

// A 64 KiB file in the page cache, removed at the end.
class CachedFile {
  public:
    CachedFile() {
        std::string name = "/tmp/quenlo-calls-XXXXXX";
        fd_ = ::mkstemp(name.data());
        ::unlink(name.c_str());
        const std::array<char, 65536> bytes{};
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            fd_ = -1;
    }
    ~CachedFile() { ::close(fd_); }
    CachedFile(const CachedFile&) = delete;
    CachedFile& operator=(const CachedFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The table as the file system holds it: a reference the compiler cannot see through.
const quenlo::PosixCalls& opaqueTable() {
    const quenlo::PosixCalls* table = &quenlo::systemCalls();
    benchmark::DoNotOptimize(table);
    return *table;
}

void PreadDirect(benchmark::State& state) {
    CachedFile file;
    std::array<char, 96> buffer{};
    for (auto _ : state) benchmark::DoNotOptimize(::pread(file.fd(), buffer.data(), 96, 4096));
}

void PreadThroughTable(benchmark::State& state) {
    CachedFile file;
    const quenlo::PosixCalls& calls = opaqueTable();
    std::array<char, 96> buffer{};
    for (auto _ : state) benchmark::DoNotOptimize(calls.pread(file.fd(), buffer.data(), 96, 4096));
}

void WriteDirect(benchmark::State& state) {
    const int fd = ::open("/dev/null", O_WRONLY);
    const std::array<char, 300> bytes{};
    for (auto _ : state) benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
}

void WriteThroughTable(benchmark::State& state) {
    const int fd = ::open("/dev/null", O_WRONLY);
    const quenlo::PosixCalls& calls = opaqueTable();
    const std::array<char, 300> bytes{};
    for (auto _ : state) benchmark::DoNotOptimize(calls.write(fd, bytes.data(), bytes.size()));
    ::close(fd);
}

BENCHMARK(PreadDirect);
BENCHMARK(PreadThroughTable);
BENCHMARK(WriteDirect);
BENCHMARK(WriteThroughTable);

}  // namespace

BENCHMARK_MAIN();
