// SPDX-License-Identifier: MIT
// Writes one directory data file of nine lines for one DIR.LST record.
#pragma once

#include <string>

#include "conversion/configuration.h"
#include "conversion/dir_list_reader.h"
#include "files/file_table.h"

namespace quenlo {

// The digits of n, ".dat".
std::string dataFileName(long long n);
// The digits of n, ".htm".
std::string pageName(long long n);
// "file:///" and the disk path, unchanged.
std::string diskPathUrl(std::string_view diskPath);

// Creates (or replaces) the data file `fileName` under `fileNumber`, writes its nine lines and
// closes it.
void writeDataFile(FileTable& files, int fileNumber, std::string_view fileName,
                   const DirListRecord& record, std::string_view page,
                   const Configuration& configuration);

}  // namespace quenlo
