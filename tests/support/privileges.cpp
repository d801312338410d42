// SPDX-License-Identifier: MIT
#include "support/privileges.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/program_under_test.h"

namespace quenlo::test {

namespace {
// Runs the program under test as user and group 65534 by way of setpriv, and mounts tmpfs file
// systems for single tests. runQuenloUnprivileged() does not check its own needs, so
// whyNoUnprivilegedRun() is to be asked first: it looks for root, for setpriv and, under Wine, for
// a prefix of that user. A refused mount does not throw but leaves its reason in failure().
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// A Wine prefix that belongs to user 65534, for quenlo.exe run as that user: Wine works only
// in a prefix of the user it runs as.
const char* userWinePrefix() {
    const char* prefix = std::getenv("QUENLO_TEST_WINE_USER_PREFIX");
    return prefix != nullptr && prefix[0] != '\0' ? prefix : nullptr;
}

// A copy of the program in a folder of its own that every user may enter: the build folder may
// be one that only root may enter (a clone in /root or in a mktemp -d folder), where user 65534
// could not start the program, nor Wine find quenlo.exe.
class ReachableCopy {
  public:
    explicit ReachableCopy(const std::string& program)
        : path_(folder_ / std::filesystem::path(program).filename().string()) {
        std::filesystem::copy_file(program, path_);
        if (::chmod(folder_.path().c_str(), 0755) != 0 || ::chmod(path_.c_str(), 0755) != 0) {
            throw std::runtime_error("cannot open " + path_ + " to every user");
        }
    }
    const std::string& path() const { return path_; }

  private:
    TempDir folder_;
    std::string path_;
};
}  // namespace

std::string whyNoUnprivilegedRun() {
    if (::geteuid() != 0) return "the tests do not run as root, so they cannot switch users";
    if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is not available";
    if (underWine() && userWinePrefix() == nullptr) {
        return "quenlo.exe under Wine as user 65534 needs a Wine prefix of that user in "
               "QUENLO_TEST_WINE_USER_PREFIX (.ci/windows.sh makes one)";
    }
    return {};
}

RunResult runQuenloUnprivileged(const std::vector<std::string>& args,
                                const std::string& directory) {
    const std::string id = std::to_string(kNobody);
    std::vector<std::string> words{kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    if (const char* prefix = userWinePrefix(); underWine() && prefix != nullptr) {
        words.insert(words.end(), {"/usr/bin/env", std::string("HOME=") + prefix,
                                   std::string("WINEPREFIX=") + prefix});
    }
    // The program is the last of the words that start it (after wine or an emulator's).
    std::vector<std::string> program = programWords();
    const ReachableCopy copy(program.back());
    program.back() = copy.path();
    words.insert(words.end(), program.begin(), program.end());
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(words, directory, currentEnvironment(programEnvironment()));
}

void openToEveryone(const std::string& path) {
    // chmod ignores the umask, so the mode is exactly 0777.
    if (::chmod(path.c_str(), 0777) != 0) throw std::runtime_error("cannot chmod " + path);
}

FilesReadableByEveryone::FilesReadableByEveryone() : previous_(::umask(022)) {}

FilesReadableByEveryone::~FilesReadableByEveryone() {
    ::umask(static_cast<mode_t>(previous_));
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
    // Unmounts only what this guard mounted. MNT_DETACH lets it succeed while files there are
    // still open; the directory itself stays.
    if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

}  // namespace quenlo::test
