#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace quenlo::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and directories behind; make them removable.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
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
std::string padded(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}
}  // namespace

std::string record(const std::string& directoryPath, const std::string& diskPath,
                   const std::string& description, char last) {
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

std::vector<std::string> currentEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

RunResult runProgram(const std::vector<std::string>& words, const std::string& directory,
                     const std::vector<std::string>& environment, bool withErrors) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    std::vector<std::string> argvText = words;
    std::vector<char*> argv;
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
    RunResult result;
    if (spawned != 0) {
        ::close(pipeFds[0]);
        result.output = "cannot start " + words.front();
        return result;
    }
    char buffer[65536];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult runQuenlo(const std::vector<std::string>& args, const std::string& directory,
                    const std::vector<std::string>& env) {
    std::vector<std::string> words{QUENLO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(words, directory, currentEnvironment(env));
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
