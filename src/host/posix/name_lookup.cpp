// SPDX-License-Identifier: MIT
#include "host/posix/name_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/text_ops.h"
#include "host/name_folding.h"
#include "host/posix/failure.h"

namespace quenlo {

namespace {

std::string join(const std::string& directory, std::string_view name) {
    std::string path;
    path.reserve(directory.size() + name.size() + 1);
    path.append(directory);
    if (directory != "/") path.push_back('/');
    path.append(name);
    return path;
}

// What a look at a name found: 0 and whether it is a directory, or the errno of the look.
struct EntryStatus {
    int error = 0;
    bool isDirectory = false;
};

EntryStatus statEntry(const PosixCalls& calls, const std::string& path) {
    struct stat st {};
    if (calls.stat(path.c_str(), &st) != 0) return {errno, false};
    return {0, S_ISDIR(st.st_mode)};
}

// `path` refused for `status`'s reason.
ResolvedPath failedPath(HostStatus status, ResolvedPath path = {}) {
    path.failure = status.failure;
    path.reason = std::move(status.reason);
    return path;
}

// A directory meant to hold the name is not there (`error` ENOENT or ENOTDIR): the path is
// not found, with the host's reason.
HostStatus pathNotFound(int error) {
    return {HostFailure::PathNotFound, statusFromErrno(error).reason};
}

bool isMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// A ".." that would climb above where the lookup started: the directory a drive is mapped
// onto (`mappedDirectory`), or the root of the file tree.
HostStatus climbsAboveTheRoot(char drive, const std::string& mappedDirectory) {
    std::string reason = "'..' climbs above the root";
    if (!mappedDirectory.empty()) {
        reason += std::string(" of drive ") + drive + ": (" + driveVariable(drive) + "=" +
                  quotedName(mappedDirectory) + ")";
    }
    return {HostFailure::BadName, std::move(reason)};
}

}  // namespace

std::string ResolvedPath::full() const {
    return join(directory, name);
}

NameLookup::Start NameLookup::start(const HostPath& path) const {
    if (path.drive != 0 && drives_) {
        if (std::string mapped = drives_(path.drive); !mapped.empty()) return {mapped, true};
    }
    return {path.absolute ? "/" : ".", false};
}

bool NameLookup::isRoot(const std::string& directory) const {
    struct stat here {};
    struct stat root {};
    return calls_.stat(directory.c_str(), &here) == 0 && calls_.stat("/", &root) == 0 &&
           here.st_dev == root.st_dev && here.st_ino == root.st_ino;
}

NameLookup::Entry NameLookup::findEntry(const std::string& directory,
                                        const std::string& name) const {
    const EntryStatus exact = statEntry(calls_, join(directory, name));
    if (exact.error == 0) return {name, exact.isDirectory};
    // Only a name that is not there is looked for in other cases. A look the host refuses
    // (a name too long for it, a directory that may not be searched) is that failure.
    if (exact.error != ENOENT) return {{}, false, statusFromErrno(exact.error)};
    const DirectoryStream dir(calls_.opendir(directory.c_str()), {&calls_});
    if (!dir) {
        // The directory meant to hold the name is not there (a drive mapped onto a directory
        // that is missing): the path is not found, as for a missing directory on the way.
        if (const int refused = errno; isMissing(refused))
            return {{}, false, pathNotFound(refused)};
        return {};
    }
    const std::string folded = foldCase(name);
    std::string first;
    forEachName(calls_, dir.get(), [&](std::string_view entry) {
        if (entry.size() != folded.size() || foldCase(entry) != folded) return;
        if (first.empty() || entry < first) first = entry;
    });
    if (first.empty()) return {};
    const EntryStatus found = statEntry(calls_, join(directory, first));
    if (found.error != 0) return {};
    return {first, found.isDirectory};
}

ResolvedPath NameLookup::resolveDirectory(const HostPath& path) {
    const Start from = start(path);
    std::string key = from.directory;
    std::string directory = from.directory;
    const std::size_t count = path.components.empty() ? 0 : path.components.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& component = path.components[i];
        key.push_back('\0');
        key.append(component);
        if (auto cached = directories_.find(key); cached != directories_.end()) {
            directory = cached->second;
            continue;
        }
        if (component == "..") {
            if (from.mapped) return failedPath(climbsAboveTheRoot(path.drive, from.directory));
            if (isRoot(directory)) return failedPath(climbsAboveTheRoot(path.drive, {}));
            directory = join(directory, component);
        } else {
            const Entry entry = findEntry(directory, component);
            if (entry.refusal.failure != HostFailure::None) return failedPath(entry.refusal);
            if (entry.name.empty()) return failedPath(pathNotFound(ENOENT));
            if (!entry.isDirectory) return failedPath(pathNotFound(ENOTDIR));
            directory = join(directory, entry.name);
        }
        directories_.emplace(key, directory);
    }
    ResolvedPath resolved;
    resolved.directory = directory;
    return resolved;
}

ResolvedPath NameLookup::resolve(const HostPath& path) {
    ResolvedPath result = resolveDirectory(path);
    if (result.failure != HostFailure::None) return result;
    if (path.components.empty()) {
        // The name is the directory the lookup starts from (a drive's root): one that is not
        // there is a path not found, as a missing directory on the way is.
        if (const int error = statEntry(calls_, result.directory).error; isMissing(error)) {
            return failedPath(pathNotFound(error), std::move(result));
        }
        result.name = ".";
        result.exists = true;
        return result;
    }
    const std::string& last = path.components.back();
    if (last == "..") {
        if (const Start from = start(path); from.mapped) {
            result = failedPath(climbsAboveTheRoot(path.drive, from.directory), std::move(result));
        } else if (isRoot(result.directory)) {
            result = failedPath(climbsAboveTheRoot(path.drive, {}), std::move(result));
        }
        result.name = last;
        result.exists = true;
        return result;
    }
    const Entry entry = findEntry(result.directory, last);
    if (entry.refusal.failure != HostFailure::None) {
        return failedPath(entry.refusal, std::move(result));
    }
    result.exists = !entry.name.empty();
    result.name = result.exists ? entry.name : last;
    return result;
}

const DataFileSpellings* NameLookup::spellings(const std::string& directory) {
    auto [at, added] = spellings_.try_emplace(directory);
    if (added) at->second = DataFileSpellings::read(calls_, directory);
    return at->second ? &*at->second : nullptr;
}

std::optional<NameLookup::DataFile> NameLookup::findDataFile(const std::string& directory,
                                                             std::uint32_t number,
                                                             bool exactToo) const {
    const std::string digits = std::to_string(number);
    struct stat st {};
    // The exact spelling comes first; a look for it is saved where the directory had none.
    if (exactToo) {
        std::string exact = digits + std::string(kDataFileExtension);
        if (calls_.stat(join(directory, exact).c_str(), &st) == 0) return DataFile{exact, st};
    }
    for (const std::string_view extension : kOtherDataFileExtensions) {
        std::string spelling = digits;
        spelling.append(extension);
        if (calls_.stat(join(directory, spelling).c_str(), &st) == 0) {
            return DataFile{std::move(spelling), st};
        }
    }
    return std::nullopt;
}

ResolvedPath NameLookup::resolveForCreation(const HostPath& path) {
    const auto number =
        path.components.empty() ? std::nullopt : dataFileNumber(path.components.back());
    if (!number) return resolve(path);
    ResolvedPath result = resolveDirectory(path);
    if (result.failure != HostFailure::None) return result;
    const DataFileSpellings* known = spellings(result.directory);
    if (known == nullptr) return resolve(path);
    result.name = path.components.back();
    if (!known->has(*number)) return result;
    if (auto found = findDataFile(result.directory, *number, known->hasExact(*number))) {
        result.name = std::move(found->name);
        result.exists = true;
        result.status = found->status;
    }
    return result;
}

}  // namespace quenlo
