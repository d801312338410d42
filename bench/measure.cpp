// SPDX-License-Identifier: MIT
// Runs one program and reports its wall time and peak resident memory.
//
//     quenlo_measure REPORT PROGRAM [ARGUMENT...]
//
// The program inherits the standard streams and the current directory. When it has ended,
// REPORT gets one line: the wall time in seconds, the peak resident set in KiB (wait4's
// ru_maxrss) and the exit status. The program is started from this small process rather
// than from the benchmark's Python: the kernel counts the memory of the process that calls
// exec into the peak of the program it becomes, so started from Python every program would
// show Python's size.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quenlo_measure REPORT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    timespec start{};
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "quenlo_measure: cannot start %s: %s\n", argv[2],
                     std::strerror(spawned));
        return 127;
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("quenlo_measure: wait4");
            return 127;
        }
    }
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                           static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr) {
        std::perror("quenlo_measure: report");
        return 127;
    }
    std::fprintf(report, "%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
    std::fclose(report);
    return code;
}
