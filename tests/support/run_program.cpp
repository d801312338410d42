// SPDX-License-Identifier: MIT
// Running programs as a user would, from the POSIX test program.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/program_under_test.h"
#include "support/test_support.h"

// Starts the program under test, or any other command, as a child process and collects its output
// and exit status. Environment variables choose the program: quenlo.exe under Wine first, else the
// emulator's words, else the binary of this build. runQuenlo puts those words before the
// arguments, merges the environment through currentEnvironment and hands both to runProgram, which
// spawns the child on pipes, reads them to their end and only then waits for it. The variables are
// read anew at each call, but the place of wine is looked up once.
extern char** environ;

namespace quenlo::test {

namespace {
const char* windowsProgram() {
    const char* program = std::getenv("QUENLO_TEST_WINDOWS_PROGRAM");
    return program != nullptr && program[0] != '\0' ? program : nullptr;
}

// The words of QUENLO_TEST_EMULATED_PROGRAM, separated by blanks; none when it is not set.
std::vector<std::string> emulatedWords() {
    std::vector<std::string> words;
    const char* text = std::getenv("QUENLO_TEST_EMULATED_PROGRAM");
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        // A blank at the front means an empty word, which is dropped, so two blanks in a row
        // separate words just as one does. Without a blank, substr takes the whole rest.
        if (blank != 0) words.emplace_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    return words;
}

// The full name of `program` found on PATH (execve takes no bare name), or `program` itself.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        const std::string full = std::string(directory) + "/" + program;
        // An empty PATH entry, which a shell takes for the current directory, is passed over.
        if (!directory.empty() && ::access(full.c_str(), X_OK) == 0) return full;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return program;
}
}  // namespace

bool underWine() {
    return windowsProgram() != nullptr;
}

bool underEmulator() {
    // Wine wins when both variables are set.
    return !underWine() && !emulatedWords().empty();
}

std::string emulatorName() {
    const std::vector<std::string> words = emulatedWords();
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole word is kept;
    // /usr/bin/qemu-aarch64 gives qemu-aarch64.
    return words.empty() ? std::string() : words.front().substr(words.front().rfind('/') + 1);
}

std::vector<std::string> programWords() {
    if (const char* program = windowsProgram()) {
        static const std::string wine = onPath("wine");
        return {wine, program};
    }
    if (underEmulator()) {
        std::vector<std::string> words = emulatedWords();
        words.front() = onPath(words.front());
        return words;
    }
    return {QUENLO_BINARY};
}

std::string hostReason(const std::string& posix, const std::string& wine) {
    return underWine() ? wine : posix;
}

std::vector<std::string> programEnvironment() {
    if (!underWine()) return {};
    return {"WINEDEBUG=-all", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
}

std::vector<std::string> currentEnvironment(const std::vector<std::string>& extra) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // An inherited entry is left out when `extra` sets the same name, so that the child does
        // not see both: LANG=C.UTF-8 in `extra` drops the LANG the tests were started with.
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
            return nameOf(x) == nameOf(entry);
        });
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

namespace {
// Reads `output` and `errors` (-1: none) until both have ended, into `result`.
void readBoth(int output, int errors, RunResult& result) {
    // poll passes over negative descriptors, so -1 serves for a stream not asked for and for one
    // that has ended.
    pollfd fds[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up sets revents too, even with no bytes left; the read then gives 0 and the
            // entry is closed.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                continue;
            }
            into[i]->append(buffer, static_cast<std::size_t>(got));
        }
    }
}
}  // namespace

RunResult runProgram(const std::vector<std::string>& words, const std::string& directory,
                     const std::vector<std::string>& environment, StandardError errors) {
    const bool withErrors = errors == StandardError::WithOutput;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    int errorFds[2] = {-1, -1};
    if (!withErrors && ::pipe(errorFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The child carries out these actions in the order they are added: the pipe ends must be on 1
    // and 2 before the originals are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, withErrors ? pipeFds[1] : errorFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    if (!withErrors) {
        posix_spawn_file_actions_addclose(&actions, errorFds[0]);
        posix_spawn_file_actions_addclose(&actions, errorFds[1]);
    }
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    std::vector<std::string> argvText = words;
    std::vector<char*> argv;
    // The pointers lead into argvText, which must not change until the child is spawned.
    for (auto& w : argvText) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = environment;
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent gives up its writing ends before it reads: a pipe reports its end only when no
    // process holds it open for writing, so readBoth would otherwise never return.
    if (errorFds[1] >= 0) ::close(errorFds[1]);
    RunResult result;
    if (spawned != 0) {
        ::close(pipeFds[0]);
        if (errorFds[0] >= 0) ::close(errorFds[0]);
        result.output = "cannot start " + words.front();
        return result;
    }
    // Reading comes before waitpid: a child with more output than a pipe holds cannot exit until
    // it is read.
    readBoth(pipeFds[0], errorFds[0], result);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets a status as in a shell: SIGKILL, 9, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult runQuenlo(const std::vector<std::string>& args, const std::string& directory,
                    const std::vector<std::string>& env) {
    std::vector<std::string> words = programWords();
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> environment = programEnvironment();
    environment.insert(environment.end(), env.begin(), env.end());
    return runProgram(words, directory, currentEnvironment(environment));
}

}  // namespace quenlo::test
