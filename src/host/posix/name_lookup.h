// SPDX-License-Identifier: MIT
// Case-insensitive name lookup on a case-sensitive file system. Each component is tried
// exactly first; a name that is not there is looked for among its directory's names, read as
// a stream and matched case-insensitively (the first in byte order of the names that differ
// only by case). Nothing of such a look is kept: memory does not grow with the names in a
// directory. A data file's name is looked up by the spellings its directory has
// (data_file_names.h), read once.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "host/file_system.h"
#include "host/posix/calls.h"
#include "host/posix/data_file_names.h"
#include "host/posix/drives.h"

namespace quenlo {

struct ResolvedPath {
    HostFailure failure = HostFailure::None;
    std::string reason{};   // the host's text for the failure, when it gave one
    std::string directory;  // the resolved directory that holds the last component
    std::string name;       // the last component as found on disk, or as given when missing
    bool exists = false;    // the last component was found (exactly or by case)
    // The last component's status, when the lookup took it (a data file found by its
    // spelling): the caller need not take it again.
    std::optional<struct stat> status;
    std::string full() const;
};

class NameLookup {
  public:
    // `calls` is the system's own table but in tests that script the system's answers.
    explicit NameLookup(DriveMap drives = {}, const PosixCalls& calls = systemCalls())
        : drives_(std::move(drives)), calls_(calls) {}

    // Resolves every directory component; the last component may be missing. A relative
    // path is resolved from the current directory, written as "."; a path on a mapped drive
    // from the drive's directory, whether it is written with a separator after the drive or
    // not.
    ResolvedPath resolve(const HostPath& path);
    // As resolve, for a file that is to be created when it is missing. A data file's name
    // `N.dat` that no other spelling is known for comes back as missing without a look on
    // disk: the caller creates it exclusively, and when it turns out to exist after all, it
    // is the file of exactly that name.
    ResolvedPath resolveForCreation(const HostPath& path);

    // The drive map the lookup starts from.
    const DriveMap& drives() const { return drives_; }

  private:
    struct Start {
        std::string directory;  // "/", "." or a mapped drive's directory
        bool mapped = false;    // a ".." there climbs above the drive's root
    };
    // What a look for a name in a directory found.
    struct Entry {
        std::string name;  // as found on disk; empty when there is none
        bool isDirectory = false;
        HostStatus refusal{};  // the host refused the look: no entry
    };
    Start start(const HostPath& path) const;
    // Every component but the last resolved: `directory` set, or the failure.
    ResolvedPath resolveDirectory(const HostPath& path);
    // The entry of `directory` that `name` stands for, exactly or by case.
    Entry findEntry(const std::string& directory, const std::string& name) const;
    // The data file spellings of `directory`, read at the first look; null when the
    // directory cannot be read.
    const DataFileSpellings* spellings(const std::string& directory);
    // The data file `number` in `directory` as it is spelt on disk, and its status: its own
    // spelling first when the directory had it (`exactToo`), then the others in byte order.
    struct DataFile {
        std::string name;
        struct stat status;
    };
    std::optional<DataFile> findDataFile(const std::string& directory, std::uint32_t number,
                                         bool exactToo) const;
    // True when `directory` is the root of the file tree: a ".." there leads nowhere.
    bool isRoot(const std::string& directory) const;

    DriveMap drives_;
    const PosixCalls& calls_;
    std::unordered_map<std::string, std::string> directories_;  // given prefix -> resolved
    // Per directory; none for a directory whose names cannot be read.
    std::unordered_map<std::string, std::optional<DataFileSpellings>> spellings_;
};

}  // namespace quenlo
