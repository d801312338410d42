// SPDX-License-Identifier: MIT
#include "host/posix/drives.h"

#include <cstdlib>

namespace quenlo {

std::string driveVariable(char letter) {
    return std::string("QUENLO_DRIVE_") + letter;
}

std::string environmentDrive(char drive) {
    // The variable's letter in capitals or in small letters, the capital one first.
    for (const char letter : {drive, static_cast<char>(drive - 'A' + 'a')}) {
        const std::string name = driveVariable(letter);
        if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

}  // namespace quenlo
