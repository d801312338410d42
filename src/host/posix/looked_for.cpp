#include "host/posix/looked_for.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace quenlo {

namespace {

std::string variableOf(char drive) {
    return std::string("QUENLO_DRIVE_") + drive;
}

// The directory the process runs in, or empty when the host cannot tell.
std::string currentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    return buffer.data();
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What maps the drive of `path`, or nothing to say.
std::string driveNote(const HostPath& path, const std::string& mappedDirectory,
                      bool mappedIsDirectory) {
    if (path.drive == 0) return {};
    const std::string variable = variableOf(path.drive);
    if (mappedDirectory.empty()) {
        return "; " + variable + "=DIR maps drive " + path.drive + ": to DIR";
    }
    if (!mappedIsDirectory) return "; " + variable + "=" + mappedDirectory + ": no such directory";
    return {};
}

}  // namespace

std::string lookedForPath(const HostPath& path, const std::string& mappedDirectory,
                          const std::string& currentDirectory) {
    std::string start = mappedDirectory;
    if (start.empty() && path.absolute) start = "/";
    if (!start.starts_with('/') && !currentDirectory.empty()) {
        start = start.empty() ? currentDirectory : currentDirectory + "/" + start;
    }
    std::string looked = start;
    for (const std::string& component : path.components) {
        if (!looked.empty() && !looked.ends_with('/')) looked += '/';
        looked += component;
    }
    if (path.endsWithSeparator) looked += '/';
    return looked;
}

std::string notFoundReason(const std::string& hostReason, const HostPath& path,
                           const std::string& mappedDirectory, bool mappedIsDirectory,
                           const std::string& currentDirectory) {
    return hostReason + " (looked for " + lookedForPath(path, mappedDirectory, currentDirectory) +
           driveNote(path, mappedDirectory, mappedIsDirectory) + ")";
}

std::string notFoundReason(const std::string& hostReason, const HostPath& path,
                           const DriveMap& drives) {
    const std::string mapped = path.drive != 0 && drives ? drives(path.drive) : std::string();
    return notFoundReason(hostReason, path, mapped, mapped.empty() || isDirectory(mapped),
                          currentDirectory());
}

}  // namespace quenlo
