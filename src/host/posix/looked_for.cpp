// SPDX-License-Identifier: MIT
#include "host/posix/looked_for.h"

#include <sys/stat.h>

#include <climits>
#include <vector>

#include "base/text_ops.h"

namespace quenlo {

namespace {

// The directory the process runs in, or empty when the host cannot tell.
std::string currentDirectory(const PosixCalls& calls) {
    std::vector<char> buffer(PATH_MAX);
    // On failure the empty result makes lookedForPath leave a relative name relative.
    if (calls.getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    return buffer.data();
}

bool isDirectory(const PosixCalls& calls, const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts; a path that cannot be examined
    // does not.
    return calls.stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What maps the drive of `path`, or nothing to say.
std::string driveNote(const HostPath& path, const LookupStart& start) {
    if (path.drive == 0) return {};
    const std::string variable = driveVariable(path.drive);
    // An empty mapping counts as none, so this test comes before the one for a missing directory.
    if (start.mappedDirectory.empty()) {
        return "; " + variable + "=DIR maps drive " + path.drive + ": to DIR";
    }
    if (!start.mappedIsDirectory) {
        return "; " + variable + "=" + quotedName(start.mappedDirectory) + ": no such directory";
    }
    return {};
}

}  // namespace

// Builds the path from the mapping, the current directory and the name's parts: mapping "dos",
// current directory "/home/u" and parts A and B give "/home/u/dos/A/B".
std::string lookedForPath(const HostPath& path, const LookupStart& start) {
    std::string looked = start.mappedDirectory;
    if (looked.empty() && path.absolute) looked = "/";
    if (!looked.starts_with('/') && !start.currentDirectory.empty()) {
        looked = looked.empty() ? start.currentDirectory : start.currentDirectory + "/" + looked;
    }
    for (const std::string& component : path.components) {
        // The test keeps a root start from giving "//A", and keeps a first part with nothing
        // before it from turning absolute.
        if (!looked.empty() && !looked.ends_with('/')) looked += '/';
        looked += component;
    }
    if (path.endsWithSeparator) looked += '/';
    return looked;
}

std::string notFoundReason(const std::string& hostReason, const HostPath& path,
                           const LookupStart& start) {
    return hostReason + " (looked for " + quotedName(lookedForPath(path, start)) +
           driveNote(path, start) + ")";
}

std::string notFoundReason(const PosixCalls& calls, const std::string& hostReason,
                           const HostPath& path, const DriveMap& drives) {
    LookupStart start;
    if (path.drive != 0 && drives) start.mappedDirectory = drives(path.drive);
    // With no mapping there is nothing to examine, so the flag stays true and stat is not called
    // on an empty path.
    start.mappedIsDirectory =
        start.mappedDirectory.empty() || isDirectory(calls, start.mappedDirectory);
    start.currentDirectory = currentDirectory(calls);
    return notFoundReason(hostReason, path, start);
}

std::string tooLongReason(const std::string& hostReason, const HostPath& path) {
    for (const std::string& component : path.components) {
        // The first part over the limit settles the reason; when every part fits, the length of
        // the whole path is blamed.
        if (component.size() > NAME_MAX) {
            return hostReason + " (a name part has at most " + std::to_string(NAME_MAX) +
                   " bytes here, and this name holds one of " + std::to_string(component.size()) +
                   ")";
        }
    }
    // PATH_MAX includes the terminating null byte, so a value of 4096 is reported as 4095.
    return hostReason + " (a path has at most " + std::to_string(PATH_MAX - 1) + " bytes here)";
}

}  // namespace quenlo
