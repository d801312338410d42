// The command line and the configuration file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "files/file_table.h"

namespace quenlo {

// The seven configuration lines in file order, exactly as read.
struct Configuration {
    std::array<std::string, 7> lines;
    const std::string& line(int number) const { return lines[number - 1]; }  // 1 to 7
};

// The configuration file's name from the raw command line text: leading blanks skipped,
// a to z in capitals, everything else (inner and trailing blanks, tabs) unchanged.
std::string argumentText(std::string_view commandLine);

// Reads the first seven lines of the file under file number 1, then closes every file.
Configuration readConfiguration(FileTable& files, std::string_view name);

}  // namespace quenlo
