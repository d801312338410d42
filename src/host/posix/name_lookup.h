// SPDX-License-Identifier: MIT
// Case-insensitive name lookup on a case-sensitive file system. Each component is tried
// exactly first; a name that is not there is looked for among its directory's names, read as
// a stream and matched case-insensitively (the first in byte order of the names that differ
// only by case). Nothing of such a look is kept: memory does not grow with the names in a
// directory.
//
// The one name a run looks up again and again is its data files' `N.dat`, whose only other
// spellings differ in the case of `dat`. For those, the names of the directory are read once,
// and all that is kept is which numbers have a spelling other than the exact one: nothing at
// all for a directory of the run's own files, one bit per number at most for one copied from
// a DOS disk (`N.DAT`).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/file_system.h"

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

// The directory a drive letter ('A' to 'Z') is mapped onto, or empty when it is not mapped.
using DriveMap = std::function<std::string(char drive)>;

// The environment variable that maps drive `letter` onto a directory: QUENLO_DRIVE_C for C.
std::string driveVariable(char letter);

// The number N of a name that folds to "N.dat" (N in decimal, without leading zeros, below
// 2^32) but is not "N.dat" itself, as `N.DAT` is; nothing for any other name.
std::optional<std::uint32_t> otherDataFileSpelling(std::string_view name);

// A set of data file numbers: one bit each up to the numbers a DIR.LST of 800 MB has, a list
// of those beyond.
class NumberSet {
  public:
    void add(std::uint32_t number);
    // Makes the set ready for `has` once every number is added.
    void finish();
    bool has(std::uint32_t number) const;

  private:
    static constexpr std::uint32_t kBitsUpTo = 1U << 23;  // at most 1 MiB of bits
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> beyond_;  // sorted by finish
};

// Which numbers have a data file name in a directory spelt otherwise than `N.dat`, and which
// are spelt exactly.
class DataFileSpellings {
  public:
    // Reads the names of `directory`, once, in one pass: false when it cannot be read.
    bool read(const std::string& directory);
    // A name spelt otherwise than `number`.dat is there.
    bool has(std::uint32_t number) const { return others_.has(number); }
    // `number`.dat itself is there.
    bool hasExact(std::uint32_t number) const { return exact_.has(number); }

  private:
    NumberSet others_;
    NumberSet exact_;
};

class NameLookup {
  public:
    NameLookup() = default;
    explicit NameLookup(DriveMap drives) : drives_(std::move(drives)) {}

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
    Start start(const HostPath& path) const;
    HostFailure resolveDirectory(const HostPath& path, ResolvedPath& out);
    // The entry of `directory` that `name` stands for, exactly or by case; empty if none, or
    // when the host refuses the look (`out.failure` set).
    std::string findEntry(const std::string& directory, const std::string& name, bool& isDir,
                          ResolvedPath& out);
    // The data file spellings of `directory`, read at the first look; null when the
    // directory cannot be read.
    const DataFileSpellings* spellings(const std::string& directory);
    // The data file `number` as it is spelt on disk in `out.directory`: the exact spelling
    // first when the directory had it (`exactToo`), then the others in byte order.
    void findDataFile(std::uint32_t number, bool exactToo, ResolvedPath& out);

    DriveMap drives_;
    std::unordered_map<std::string, std::string> directories_;  // given prefix -> resolved
    // Per directory; none for a directory whose names cannot be read.
    std::unordered_map<std::string, std::optional<DataFileSpellings>> spellings_;
};

}  // namespace quenlo
