// Case-insensitive name lookup on a case-sensitive file system. Each component is tried
// exactly first, then matched case-insensitively against its directory's listing, which is
// read once per run. Of the listing only the names with a capital letter are kept: a name
// in small letters alone is found by probing its folded spelling, so the memory a directory
// costs does not grow with the data files already in it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "host/file_system.h"

namespace quenlo {

struct ResolvedPath {
    HostFailure failure = HostFailure::None;
    std::string reason{};   // the host's text for the failure, when it gave one
    std::string directory;  // the resolved directory that holds the last component
    std::string name;       // the last component as found on disk, or as given when missing
    bool exists = false;    // the last component was found (exactly or by case)
    std::string full() const;
};

// The directory a drive letter ('A' to 'Z') is mapped onto, or empty when it is not mapped.
using DriveMap = std::function<std::string(char drive)>;

class NameLookup {
  public:
    NameLookup() = default;
    explicit NameLookup(DriveMap drives) : drives_(std::move(drives)) {}

    // Resolves every directory component; the last component may be missing. A relative
    // path is resolved from the current directory, written as "."; a path on a mapped drive
    // from the drive's directory, whether it is written with a separator after the drive or
    // not.
    ResolvedPath resolve(const HostPath& path);
    // As resolve, but a last component in small letters that no other spelling is known for
    // comes back as missing without a look on disk: the caller creates it exclusively, and
    // when it turns out to exist after all, it is the file of exactly that name.
    ResolvedPath resolveForCreation(const HostPath& path);
    // Tells the lookup that the file `created` names was just created.
    void noteCreated(const ResolvedPath& created);

  private:
    struct Listing {
        bool read = false;
        bool readable = false;
        // folded name -> the first name in byte order with that folding, of the names that
        // differ from their folding (a name in small letters is its own folding)
        std::unordered_map<std::string, std::string> byFolded;
    };
    struct Start {
        std::string directory;  // "/", "." or a mapped drive's directory
        bool mapped = false;    // a ".." there climbs above the drive's root
    };
    Start start(const HostPath& path) const;
    Listing& listing(const std::string& directory);
    HostFailure resolveDirectory(const HostPath& path, ResolvedPath& out);
    // The entry of `directory` that `name` stands for, exactly or by case; empty if none, or
    // when the host refuses the look (`out.failure` set).
    std::string findEntry(const std::string& directory, const std::string& name, bool& isDir,
                          ResolvedPath& out);
    // True when the last component of `path` can only be missing or be exactly that name.
    bool mayBeMissing(const ResolvedPath& path);

    DriveMap drives_;
    std::map<std::string, Listing> listings_;
    std::unordered_map<std::string, std::string> directories_;  // given prefix -> resolved
};

}  // namespace quenlo
