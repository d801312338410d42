// SPDX-License-Identifier: MIT
// Running the built program as an unprivileged user, and small file systems mounted for a
// test, for the failures that only a refusal or a full medium gives.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace quenlo::test {

inline constexpr unsigned kNobody = 65534;

// Empty when the tests can drop privileges (running as root with setpriv at hand), else why not.
std::string whyNoUnprivilegedRun();

// Runs the built quenlo as user and group 65534 in `directory`, as runQuenlo does otherwise,
// from a copy that user can reach wherever the build is. The directory and everything the run
// needs must be accessible to that user.
RunResult runQuenloUnprivileged(const std::vector<std::string>& args, const std::string& directory);

// Opens `path` to every user (mode 0777).
void openToEveryone(const std::string& path);

// The file mode mask at 022 for the guard's lifetime, so that the files a test writes for a run
// as user 65534 can be read by that user whatever umask the tests were started with (027 leaves
// them to root alone); the mask is put back after.
class FilesReadableByEveryone {
  public:
    FilesReadableByEveryone();
    ~FilesReadableByEveryone();
    FilesReadableByEveryone(const FilesReadableByEveryone&) = delete;
    FilesReadableByEveryone& operator=(const FilesReadableByEveryone&) = delete;

  private:
    unsigned previous_;
};

// A tmpfs mounted on `mountPoint` (created if missing) for the guard's lifetime.
class TmpfsMount {
  public:
    TmpfsMount(const std::string& mountPoint, const std::string& options, bool readOnly = false);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    // Empty when mounted, else why not.
    const std::string& failure() const { return failure_; }

  private:
    std::string mountPoint_;
    std::string failure_;
    bool mounted_ = false;
};

}  // namespace quenlo::test
