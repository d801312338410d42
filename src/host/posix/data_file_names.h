// SPDX-License-Identifier: MIT
// The spellings of a data file's name on a case-sensitive file system. The one name a run
// looks up again and again is its data files' `N.dat`, whose only other spellings differ in
// the case of `dat`. For those, the names of the directory are read once, and all that is kept
// is which numbers have a spelling other than the exact one: nothing at all for a directory of
// the run's own files, one bit per number at most for one copied from a DOS disk (`N.DAT`).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/posix/calls.h"

namespace quenlo {

// The extension of a data file's own name.
inline constexpr std::string_view kDataFileExtension = ".dat";

// The other spellings of a data file's extension, in byte order: capitals come first.
inline constexpr std::array<std::string_view, 7> kOtherDataFileExtensions = {
    ".DAT", ".DAt", ".DaT", ".Dat", ".dAT", ".dAt", ".daT"};

// The number N of a data file's own name, "N.dat" exactly (N in decimal, without leading
// zeros, below 2^32); nothing for any other name.
std::optional<std::uint32_t> dataFileNumber(std::string_view name);

// The number N of a name that folds to "N.dat" but is not "N.dat" itself, as `N.DAT` is;
// nothing for any other name.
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
    // The names of `directory`, read once, in one pass; nothing when it cannot be read.
    static std::optional<DataFileSpellings> read(const PosixCalls& calls,
                                                 const std::string& directory);
    // A name spelt otherwise than `number`.dat is there.
    bool has(std::uint32_t number) const { return others_.has(number); }
    // `number`.dat itself is there.
    bool hasExact(std::uint32_t number) const { return exact_.has(number); }

  private:
    NumberSet others_;
    NumberSet exact_;
};

}  // namespace quenlo
