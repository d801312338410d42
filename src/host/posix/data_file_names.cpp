// SPDX-License-Identifier: MIT
#include "host/posix/data_file_names.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "host/name_folding.h"

namespace quenlo {

namespace {

// The decimal number of `digits`, without leading zeros and below 2^32; nothing otherwise.
std::optional<std::uint32_t> decimalNumber(std::string_view digits) {
    // Ten digits are the most that 4294967295 needs, so the sum below cannot overflow 64 bits. The
    // test for a leading '0' also refuses "0" itself.
    if (digits.empty() || digits.front() == '0' || digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still be too many: 4294967296 gets this far and is refused here.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> dataFileNumber(std::string_view name) {
    if (!name.ends_with(kDataFileExtension)) return std::nullopt;
    return decimalNumber(name.substr(0, name.size() - kDataFileExtension.size()));
}

std::optional<std::uint32_t> otherDataFileSpelling(std::string_view name) {
    // A bare ".DAT" has no digits and ends here; the test also keeps the subtraction below from
    // wrapping on a shorter name.
    if (name.size() <= kDataFileExtension.size()) return std::nullopt;
    const std::string_view extension = name.substr(name.size() - kDataFileExtension.size());
    if (extension == kDataFileExtension || foldCase(extension) != kDataFileExtension) {
        return std::nullopt;
    }
    return decimalNumber(name.substr(0, name.size() - kDataFileExtension.size()));
}

void NumberSet::add(std::uint32_t number) {
    if (number >= kBitsUpTo) {
        beyond_.push_back(number);
        return;
    }
    // The bits grow only to the word that is needed: 130 goes to word 2, bit 2, so three words are
    // enough.
    if (number / 64 >= bits_.size()) bits_.resize(number / 64 + 1, 0);
    bits_[number / 64] |= std::uint64_t{1} << (number % 64);
}

// Must run after the last add and before has, whose binary search relies on the sorted order.
// Duplicates do no harm.
void NumberSet::finish() {
    std::sort(beyond_.begin(), beyond_.end());
    bits_.shrink_to_fit();
}

bool NumberSet::has(std::uint32_t number) const {
    if (number >= kBitsUpTo) return std::binary_search(beyond_.begin(), beyond_.end(), number);
    // A number past the last word was never added, so it is absent rather than an error.
    return number / 64 < bits_.size() && ((bits_[number / 64] >> (number % 64)) & 1) != 0;
}

std::optional<DataFileSpellings> DataFileSpellings::read(const PosixCalls& calls,
                                                         const std::string& directory) {
    const DirectoryStream dir(calls.opendir(directory.c_str()), {&calls});
    if (!dir) return std::nullopt;
    DataFileSpellings spellings;
    forEachName(calls, dir.get(), [&](std::string_view name) {
        // A name counts in one set at most, since otherDataFileSpelling refuses the exact
        // extension; 12.DAT beside 12.dat puts 12 in both sets. Other names are dropped.
        if (const auto other = otherDataFileSpelling(name)) {
            spellings.others_.add(*other);
        } else if (const auto exact = dataFileNumber(name)) {
            spellings.exact_.add(*exact);
        }
    });
    spellings.others_.finish();
    spellings.exact_.finish();
    return spellings;
}

}  // namespace quenlo
