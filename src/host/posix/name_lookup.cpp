// SPDX-License-Identifier: MIT
#include "host/posix/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <utility>

#include "base/text_ops.h"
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

using DirectoryStream = UniqueHandle<DirectoryCloser>;

constexpr std::string_view kDataFileExtension = ".dat";

// The other spellings of a data file's extension, in byte order: capitals come first.
constexpr std::array<std::string_view, 7> kOtherExtensions = {".DAT", ".DAt", ".DaT", ".Dat",
                                                              ".dAT", ".dAt", ".daT"};

std::string join(const std::string& directory, std::string_view name) {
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

// A directory meant to hold the name is not there (`error` ENOENT or ENOTDIR): the path is
// not found, with the host's reason.
HostFailure pathNotFound(ResolvedPath& out, int error) {
    fail(out, error);
    return out.failure = HostFailure::PathNotFound;
}

bool isMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// A ".." that would climb above where the lookup started: the directory a drive is mapped
// onto (`mappedDirectory`), or the root of the file tree.
HostFailure climbsAboveTheRoot(ResolvedPath& out, char drive, const std::string& mappedDirectory) {
    out.reason = "'..' climbs above the root";
    if (!mappedDirectory.empty()) {
        out.reason += std::string(" of drive ") + drive + ": (" + driveVariable(drive) + "=" +
                      quotedName(mappedDirectory) + ")";
    }
    return out.failure = HostFailure::BadName;
}

// The decimal number of `digits`, without leading zeros and below 2^32; nothing otherwise.
std::optional<std::uint32_t> decimalNumber(std::string_view digits) {
    if (digits.empty() || digits.front() == '0' || digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The number of a data file's own name, "N.dat" exactly; nothing for any other name.
std::optional<std::uint32_t> dataFileNumber(std::string_view name) {
    if (!name.ends_with(kDataFileExtension)) return std::nullopt;
    return decimalNumber(name.substr(0, name.size() - kDataFileExtension.size()));
}

// Calls `each` with every name of the directory stream `dir`.
template <class Each>
void forEachName(DIR* dir, Each&& each) {
    while (const dirent* item = ::readdir(dir)) each(std::string_view(item->d_name));
}

}  // namespace

std::string driveVariable(char letter) {
    return std::string("QUENLO_DRIVE_") + letter;
}

std::optional<std::uint32_t> otherDataFileSpelling(std::string_view name) {
    if (name.size() <= kDataFileExtension.size()) return std::nullopt;
    const std::string_view extension = name.substr(name.size() - kDataFileExtension.size());
    if (extension == kDataFileExtension || foldCase(extension) != kDataFileExtension) {
        return std::nullopt;
    }
    return decimalNumber(name.substr(0, name.size() - kDataFileExtension.size()));
}

void NumberSet::add(std::uint32_t number) {
    if (number >= kBitsUpTo) {
        beyond_.push_back(number);
        return;
    }
    if (number / 64 >= bits_.size()) bits_.resize(number / 64 + 1, 0);
    bits_[number / 64] |= std::uint64_t{1} << (number % 64);
}

void NumberSet::finish() {
    std::sort(beyond_.begin(), beyond_.end());
    bits_.shrink_to_fit();
}

bool NumberSet::has(std::uint32_t number) const {
    if (number >= kBitsUpTo) return std::binary_search(beyond_.begin(), beyond_.end(), number);
    return number / 64 < bits_.size() && ((bits_[number / 64] >> (number % 64)) & 1) != 0;
}

bool DataFileSpellings::read(const std::string& directory) {
    const DirectoryStream dir(::opendir(directory.c_str()));
    if (!dir) return false;
    forEachName(dir.get(), [&](std::string_view name) {
        if (const auto other = otherDataFileSpelling(name)) {
            others_.add(*other);
        } else if (const auto exact = dataFileNumber(name)) {
            exact_.add(*exact);
        }
    });
    others_.finish();
    exact_.finish();
    return true;
}

std::string ResolvedPath::full() const {
    return join(directory, name);
}

NameLookup::Start NameLookup::start(const HostPath& path) const {
    if (path.drive != 0 && drives_) {
        if (std::string mapped = drives_(path.drive); !mapped.empty()) return {mapped, true};
    }
    return {path.absolute ? "/" : ".", false};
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
    const DirectoryStream dir(::opendir(directory.c_str()));
    if (!dir) {
        // The directory meant to hold the name is not there (a drive mapped onto a directory
        // that is missing): the path is not found, as for a missing directory on the way.
        if (const int refused = errno; isMissing(refused)) pathNotFound(out, refused);
        return {};
    }
    const std::string folded = foldCase(name);
    std::string first;
    forEachName(dir.get(), [&](std::string_view entry) {
        if (entry.size() != folded.size() || foldCase(entry) != folded) return;
        if (first.empty() || entry < first) first = entry;
    });
    if (!first.empty() && statEntry(join(directory, first), isDir) == 0) return first;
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
            if (from.mapped) return climbsAboveTheRoot(out, path.drive, from.directory);
            if (isRoot(directory)) return climbsAboveTheRoot(out, path.drive, {});
            directory = join(directory, component);
        } else {
            bool isDir = false;
            const std::string entry = findEntry(directory, component, isDir, out);
            if (out.failure != HostFailure::None) return out.failure;
            if (entry.empty() || !isDir) return pathNotFound(out, entry.empty() ? ENOENT : ENOTDIR);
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
        // The name is the directory the lookup starts from (a drive's root): one that is not
        // there is a path not found, as a missing directory on the way is.
        bool isDir = false;
        if (const int error = statEntry(result.directory, isDir); isMissing(error)) {
            pathNotFound(result, error);
            return result;
        }
        result.name = ".";
        result.exists = true;
        return result;
    }
    const std::string& last = path.components.back();
    if (last == "..") {
        if (const Start from = start(path); from.mapped) {
            climbsAboveTheRoot(result, path.drive, from.directory);
        } else if (isRoot(result.directory)) {
            climbsAboveTheRoot(result, path.drive, {});
        }
        result.name = last;
        result.exists = true;
        return result;
    }
    bool isDir = false;
    std::string entry = findEntry(result.directory, last, isDir, result);
    if (result.failure != HostFailure::None) return result;
    result.exists = !entry.empty();
    result.name = result.exists ? entry : last;
    return result;
}

const DataFileSpellings* NameLookup::spellings(const std::string& directory) {
    auto [at, added] = spellings_.try_emplace(directory);
    if (added) {
        DataFileSpellings read;
        if (read.read(directory)) at->second = std::move(read);
    }
    return at->second ? &*at->second : nullptr;
}

void NameLookup::findDataFile(std::uint32_t number, bool exactToo, ResolvedPath& out) {
    struct stat st {};
    // The exact spelling comes first; a look for it is saved where the directory had none.
    if (exactToo && ::stat(join(out.directory, out.name).c_str(), &st) == 0) {
        out.exists = true;
        out.status = st;
        return;
    }
    const std::string digits = std::to_string(number);
    for (const std::string_view extension : kOtherExtensions) {
        std::string spelling = digits;
        spelling.append(extension);
        if (::stat(join(out.directory, spelling).c_str(), &st) == 0) {
            out.name = std::move(spelling);
            out.exists = true;
            out.status = st;
            return;
        }
    }
}

ResolvedPath NameLookup::resolveForCreation(const HostPath& path) {
    const auto number =
        path.components.empty() ? std::nullopt : dataFileNumber(path.components.back());
    if (!number) return resolve(path);
    ResolvedPath result;
    if (resolveDirectory(path, result) != HostFailure::None) return result;
    const DataFileSpellings* known = spellings(result.directory);
    if (known == nullptr) return resolve(path);
    result.name = path.components.back();
    if (known->has(*number)) findDataFile(*number, known->hasExact(*number), result);
    return result;
}

}  // namespace quenlo
