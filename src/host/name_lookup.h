// Case-insensitive name lookup on a case-sensitive file system. Each component is tried
// exactly first, then matched case-insensitively against its directory's listing, which is
// read once per run and kept in memory.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "host/file_system.h"

namespace quenlo {

struct ResolvedPath {
    HostFailure failure = HostFailure::None;
    std::string directory;  // the resolved directory that holds the last component
    std::string name;       // the last component as found on disk, or as given when missing
    bool exists = false;    // the last component was found (exactly or by case)
    std::string full() const;
};

class NameLookup {
  public:
    // Resolves every directory component; the last component may be missing. A relative
    // path is resolved from the current directory, written as ".".
    ResolvedPath resolve(const HostPath& path);
    // As resolve, but a lower-case last component that the directory's listing does not hold
    // comes back as missing without a look on disk: the caller creates it exclusively and
    // falls back to resolve when it turns out to exist after all.
    ResolvedPath resolveForCreation(const HostPath& path);
    // Tells the lookup that the file `created` names was just created.
    void noteCreated(const ResolvedPath& created);

  private:
    struct Listing {
        bool read = false;
        bool readable = false;
        // lower-cased name -> the first name in byte order with that folding
        std::unordered_map<std::string, std::string> byFolded;
    };
    Listing& listing(const std::string& directory);
    HostFailure resolveDirectory(const HostPath& path, std::string& out);
    // The entry of `directory` that `name` stands for, exactly or by case; empty if none, or
    // when the host refuses the look (`failure` set).
    std::string findEntry(const std::string& directory, const std::string& name, bool& isDir,
                          HostFailure& failure);
    // True when the last component of `path` (lower case, not in its directory's listing) can
    // only be missing.
    bool mayBeMissing(const ResolvedPath& path);

    std::map<std::string, Listing> listings_;
    std::unordered_map<std::string, std::string> directories_;  // given prefix -> resolved
};

std::string foldCase(std::string_view name);

}  // namespace quenlo
