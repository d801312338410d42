// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a temporary directory, file contents, and running the built
// program as a user would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quenlo::test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// Whether this process may write a file of `length` bytes (RLIMIT_FSIZE): past the limit a
// write raises SIGXFSZ.
bool mayWriteFileOf(std::uintmax_t length);

// One DIR.LST record: fields padded with blanks to 30, 30 and 35 bytes, then `last`.
std::string record(const std::string& directoryPath, const std::string& diskPath,
                   const std::string& description, char last = ' ');
// A configuration file: the lines joined with CR LF after each.
std::string configFile(const std::vector<std::string>& lines);
// The nine lines of a data file, each followed by CR LF.
std::string dataFile(const std::vector<std::string>& lines);

struct RunResult {
    int status = -1;       // exit status, or 128 + signal
    std::string output;    // everything written to standard output
    std::string errors{};  // everything written to standard error, when not into `output`
    // The 25 screen rows of the final dump (empty when the output holds no full dump).
    std::vector<std::string> rows() const;
};

// The whole runs below are started by POSIX means (support/run_program.cpp): the test program
// built for Linux runs them, also against quenlo.exe under Wine (support/program_under_test.h).

// The environment of this process with `extra` entries ("NAME=value") added, each in place of
// an entry of the same name.
std::vector<std::string> currentEnvironment(const std::vector<std::string>& extra = {});

// Where a run's standard error goes: captured on its own, or into standard output's pipe.
enum class StandardError { Apart, WithOutput };

// Runs `words` (the first one looked up on PATH) in `directory` (none: this one) with
// `environment`, standard input from /dev/null and standard output captured, and with it
// standard error when `errors` says so (otherwise standard error is captured on its own).
// A program that cannot start gives status -1.
RunResult runProgram(const std::vector<std::string>& words, const std::string& directory,
                     const std::vector<std::string>& environment,
                     StandardError errors = StandardError::Apart);

// Runs the program under test with `args` (each one a separate word) in `directory`, standard
// output and standard error each into a pipe of its own, standard input from /dev/null. `env`
// entries ("NAME=value") are added.
RunResult runQuenlo(const std::vector<std::string>& args, const std::string& directory,
                    const std::vector<std::string>& env = {});

// A sample list whose record n has fields made from n, and the data file each record gives
// with the configuration of `sampleConfiguration`.
namespace sample {
std::string directoryPath(int n);
std::string diskPath(int n);
std::string description(int n);
std::string dataName(int n);  // "n.dat"
std::string list(int records);
std::vector<std::string> configuration(const std::string& listPath,
                                       const std::string& line2 = "two");
std::string expectedDataFile(int n, const std::string& line2 = "two");
}  // namespace sample

}  // namespace quenlo::test
