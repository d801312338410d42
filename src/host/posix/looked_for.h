// SPDX-License-Identifier: MIT
// What a name that was not found tells its user beside the host's own words: the host path
// that was looked for (quoted, so that blanks at its ends show), and how its drive letter is
// mapped, so that a board's configuration naming C:\PCB\DIR.LST says where C: was taken to
// be; and what limit a name too long breaks.
#pragma once

#include <string>

#include "host/file_system.h"
#include "host/posix/calls.h"
#include "host/posix/drives.h"

namespace quenlo {

// What a lookup starts from besides the root: the directory of a mapped drive, or the current
// directory for a relative name.
struct LookupStart {
    std::string mappedDirectory;    // the directory the name's drive is mapped onto, or empty
    bool mappedIsDirectory = true;  // that directory exists
    std::string currentDirectory;   // the directory the process runs in; empty when unknown
};

// The host path `path` was looked for at: from the directory its drive is mapped onto, the
// root, or the current directory (when known), its components joined with slashes.
std::string lookedForPath(const HostPath& path, const LookupStart& start);

// `hostReason`, then in brackets the path looked for and, for a drive letter, the variable
// that maps it (no mapping) or that its directory is missing.
std::string notFoundReason(const std::string& hostReason, const HostPath& path,
                           const LookupStart& start);

// The same, with the drive map, the current directory and the mapped directory taken from
// the host through `calls`.
std::string notFoundReason(const PosixCalls& calls, const std::string& hostReason,
                           const HostPath& path, const DriveMap& drives);

// `hostReason` for a name the host finds too long, then in brackets the limit it breaks: the
// bytes of a name part, when one is longer, else those of a path.
std::string tooLongReason(const std::string& hostReason, const HostPath& path);

}  // namespace quenlo
