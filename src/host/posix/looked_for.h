// What a name that was not found tells its user beside the host's own words: the host path
// that was looked for, and how its drive letter is mapped, so that a board's configuration
// naming C:\PCB\DIR.LST says where C: was taken to be.
#pragma once

#include <string>

#include "host/file_system.h"
#include "host/posix/name_lookup.h"

namespace quenlo {

// The host path `path` was looked for at: from the directory its drive is mapped onto, the
// root, or the current directory (`currentDirectory`, when known), its components joined
// with slashes.
std::string lookedForPath(const HostPath& path, const std::string& mappedDirectory,
                          const std::string& currentDirectory);

// `hostReason`, then in brackets the path looked for and, for a drive letter, the variable
// that maps it (no mapping) or that its directory is missing (`mappedIsDirectory` false).
std::string notFoundReason(const std::string& hostReason, const HostPath& path,
                           const std::string& mappedDirectory, bool mappedIsDirectory,
                           const std::string& currentDirectory);

// The same, with the drive map, the current directory and the mapped directory taken from
// the host.
std::string notFoundReason(const std::string& hostReason, const HostPath& path,
                           const DriveMap& drives);

}  // namespace quenlo
