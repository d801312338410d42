// SPDX-License-Identifier: MIT
#include "host/name_folding.h"

namespace quenlo {

// Lowers only the bytes A to Z, whatever the locale, so the length never changes.
std::string foldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace quenlo
