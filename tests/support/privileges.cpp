#include "support/privileges.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace quenlo::test {

namespace {
constexpr const char* kSetpriv = "/usr/bin/setpriv";
}  // namespace

std::string whyNoUnprivilegedRun() {
    if (::geteuid() != 0) return "the tests do not run as root, so they cannot switch users";
    if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is not available";
    return {};
}

RunResult runQuenloUnprivileged(const std::vector<std::string>& args,
                                const std::string& directory) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    const std::string id = std::to_string(kNobody);
    std::vector<std::string> words{kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                   QUENLO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid;
    const int spawned = posix_spawn(&pid, kSetpriv, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start setpriv");
    }
    RunResult result;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void openToEveryone(const std::string& path) {
    if (::chmod(path.c_str(), 0777) != 0) throw std::runtime_error("cannot chmod " + path);
}

TmpfsMount::TmpfsMount(const std::string& mountPoint, const std::string& options, bool readOnly)
    : mountPoint_(mountPoint) {
    std::filesystem::create_directories(mountPoint);
    const unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        failure_ = "cannot mount a tmpfs (" + std::string(std::strerror(errno)) +
                   "); this needs root with the right to mount";
        return;
    }
    mounted_ = true;
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

}  // namespace quenlo::test
