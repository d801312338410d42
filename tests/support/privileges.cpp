#include "support/privileges.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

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
    const std::string id = std::to_string(kNobody);
    std::vector<std::string> words{kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                   QUENLO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(words, directory, currentEnvironment());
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
