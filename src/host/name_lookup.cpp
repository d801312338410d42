#include "host/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "host/host_failure.h"

namespace quenlo {

std::string foldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

namespace {
std::string join(const std::string& directory, const std::string& name) {
    std::string path;
    path.reserve(directory.size() + name.size() + 1);
    path.append(directory);
    if (directory != "/") path.push_back('/');
    path.append(name);
    return path;
}

// 0 when the name exists (isDir set), else the errno of the look.
int statEntry(const std::string& path, bool& isDir) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    isDir = S_ISDIR(st.st_mode);
    return 0;
}

// True when `directory` is the root of the file tree: a ".." there leads nowhere.
bool isRoot(const std::string& directory) {
    struct stat here {};
    struct stat root {};
    return ::stat(directory.c_str(), &here) == 0 && ::stat("/", &root) == 0 &&
           here.st_dev == root.st_dev && here.st_ino == root.st_ino;
}
}  // namespace

std::string ResolvedPath::full() const {
    return join(directory, name);
}

NameLookup::Listing& NameLookup::listing(const std::string& directory) {
    Listing& entry = listings_[directory];
    if (entry.read) return entry;
    entry.read = true;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return entry;
    entry.readable = true;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) names.emplace_back(item->d_name);
    ::closedir(dir);
    // The first name in byte order wins among names that differ only by case.
    std::sort(names.begin(), names.end());
    for (auto& name : names) entry.byFolded.emplace(foldCase(name), std::move(name));
    return entry;
}

std::string NameLookup::findEntry(const std::string& directory, const std::string& name,
                                  bool& isDir, HostFailure& failure) {
    failure = HostFailure::None;
    const int error = statEntry(join(directory, name), isDir);
    if (error == 0) return name;
    // Only a name that is not there is looked for in other cases. A look the host refuses
    // (a name too long for it, a directory that may not be searched) is that failure.
    if (error != ENOENT) {
        failure = failureFromErrno(error);
        return {};
    }
    std::string folded = foldCase(name);
    Listing& entries = listing(directory);
    if (auto found = entries.byFolded.find(folded); found != entries.byFolded.end()) {
        if (statEntry(join(directory, found->second), isDir) == 0) return found->second;
    }
    // Names created in lower case after the listing was read are not kept in it.
    if (folded != name && statEntry(join(directory, folded), isDir) == 0) return folded;
    return {};
}

HostFailure NameLookup::resolveDirectory(const HostPath& path, std::string& out) {
    std::string key = path.absolute ? "/" : ".";
    std::string directory = key;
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
            if (isRoot(directory)) return HostFailure::BadName;
            directory = join(directory, component);
        } else {
            bool isDir = false;
            HostFailure failure = HostFailure::None;
            const std::string entry = findEntry(directory, component, isDir, failure);
            if (failure != HostFailure::None) return failure;
            if (entry.empty() || !isDir) return HostFailure::PathNotFound;
            directory = join(directory, entry);
        }
        directories_.emplace(key, directory);
    }
    out = directory;
    return HostFailure::None;
}

ResolvedPath NameLookup::resolve(const HostPath& path) {
    ResolvedPath result;
    result.failure = resolveDirectory(path, result.directory);
    if (result.failure != HostFailure::None) return result;
    if (path.components.empty()) {
        result.name = ".";
        result.exists = true;
        return result;
    }
    const std::string& last = path.components.back();
    if (last == "..") {
        if (isRoot(result.directory)) result.failure = HostFailure::BadName;
        result.name = last;
        result.exists = true;
        return result;
    }
    bool isDir = false;
    std::string entry = findEntry(result.directory, last, isDir, result.failure);
    if (result.failure != HostFailure::None) return result;
    result.exists = !entry.empty();
    if (result.exists) {
        result.name = std::move(entry);
    } else {
        result.name = last;
    }
    return result;
}

ResolvedPath NameLookup::resolveForCreation(const HostPath& path) {
    if (path.components.empty() || path.components.back() == "..") return resolve(path);
    ResolvedPath result;
    result.failure = resolveDirectory(path, result.directory);
    if (result.failure != HostFailure::None) return result;
    result.name = path.components.back();
    if (mayBeMissing(result)) return result;
    return resolve(path);
}

bool NameLookup::mayBeMissing(const ResolvedPath& path) {
    if (foldCase(path.name) != path.name) return false;
    const Listing& entries = listing(path.directory);
    return entries.readable && !entries.byFolded.contains(path.name);
}

void NameLookup::noteCreated(const ResolvedPath& created) {
    // A lower-case name is found by the lower-case probe; only others need remembering,
    // so the listing does not grow with the lower-case data files of a run.
    const std::string folded = foldCase(created.name);
    if (folded == created.name) return;
    Listing& entries = listing(created.directory);
    entries.byFolded.emplace(folded, created.name);
}

}  // namespace quenlo
