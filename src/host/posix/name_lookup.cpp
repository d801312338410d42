#include "host/posix/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "host/name_folding.h"
#include "host/posix/failure.h"
#include "host/unique_handle.h"

namespace quenlo {

namespace {

// Closes a directory stream when it goes.
struct DirectoryCloser {
    using Value = DIR*;
    static DIR* empty() { return nullptr; }
    void operator()(DIR* dir) const { ::closedir(dir); }
};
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

void fail(ResolvedPath& out, int error) {
    HostStatus status = statusFromErrno(error);
    out.failure = status.failure;
    out.reason = std::move(status.reason);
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

NameLookup::Listing& NameLookup::listing(const std::string& directory) {
    Listing& entry = listings_[directory];
    if (entry.read) return entry;
    entry.read = true;
    const UniqueHandle<DirectoryCloser> dir(::opendir(directory.c_str()));
    if (!dir) return entry;
    entry.readable = true;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name(item->d_name);
        std::string folded = foldCase(name);
        if (folded == name) continue;  // found by the probe of its folded spelling
        // The first name in byte order wins among names that differ only by case.
        auto [at, added] = entry.byFolded.try_emplace(std::move(folded), name);
        if (!added && name < at->second) at->second = name;
    }
    return entry;
}

std::string NameLookup::findEntry(const std::string& directory, const std::string& name,
                                  bool& isDir, ResolvedPath& out) {
    const int error = statEntry(join(directory, name), isDir);
    if (error == 0) return name;
    // Only a name that is not there is looked for in other cases. A look the host refuses
    // (a name too long for it, a directory that may not be searched) is that failure.
    if (error != ENOENT) {
        fail(out, error);
        return {};
    }
    // Of the names that differ only by case, one with a capital letter comes before the one
    // in small letters in byte order: the listing's first, if any, else the folded spelling.
    std::string folded = foldCase(name);
    Listing& entries = listing(directory);
    if (auto found = entries.byFolded.find(folded); found != entries.byFolded.end()) {
        if (statEntry(join(directory, found->second), isDir) == 0) return found->second;
    }
    if (folded != name && statEntry(join(directory, folded), isDir) == 0) return folded;
    return {};
}

HostFailure NameLookup::resolveDirectory(const HostPath& path, ResolvedPath& out) {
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
            if (from.mapped || isRoot(directory)) return out.failure = HostFailure::BadName;
            directory = join(directory, component);
        } else {
            bool isDir = false;
            const std::string entry = findEntry(directory, component, isDir, out);
            if (out.failure != HostFailure::None) return out.failure;
            if (entry.empty() || !isDir) {
                fail(out, entry.empty() ? ENOENT : ENOTDIR);
                return out.failure = HostFailure::PathNotFound;
            }
            directory = join(directory, entry);
        }
        directories_.emplace(key, directory);
    }
    out.directory = directory;
    return HostFailure::None;
}

ResolvedPath NameLookup::resolve(const HostPath& path) {
    ResolvedPath result;
    if (resolveDirectory(path, result) != HostFailure::None) return result;
    if (path.components.empty()) {
        result.name = ".";
        result.exists = true;
        return result;
    }
    const std::string& last = path.components.back();
    if (last == "..") {
        if (start(path).mapped || isRoot(result.directory)) result.failure = HostFailure::BadName;
        result.name = last;
        result.exists = true;
        return result;
    }
    bool isDir = false;
    std::string entry = findEntry(result.directory, last, isDir, result);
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
    if (resolveDirectory(path, result) != HostFailure::None) return result;
    result.name = path.components.back();
    if (mayBeMissing(result)) return result;
    return resolve(path);
}

bool NameLookup::mayBeMissing(const ResolvedPath& path) {
    // A name with a capital letter may be there in small letters, which the listing does not
    // keep; a name in small letters has no other spelling when the listing holds none.
    if (foldCase(path.name) != path.name) return false;
    const Listing& entries = listing(path.directory);
    return entries.readable && !entries.byFolded.contains(path.name);
}

void NameLookup::noteCreated(const ResolvedPath& created) {
    // A name in small letters is found by its own probe; only others need remembering.
    std::string folded = foldCase(created.name);
    if (folded == created.name) return;
    Listing& entries = listing(created.directory);
    auto [at, added] = entries.byFolded.try_emplace(std::move(folded), created.name);
    if (!added && created.name < at->second) at->second = created.name;
}

}  // namespace quenlo
