// SPDX-License-Identifier: MIT
// Reads DIR.LST: fixed 96-byte records, each fetched by its absolute byte position.
//
// Record k (from 1) starts at byte 96 * (k - 1) + 1; its directory path is bytes 1-30 of the
// record, the disk path 31-60 and the description 61-95. Byte 96 is never read. A record is
// complete when its 95 field bytes are in the file; one the file holds only 1 to 94 bytes of
// is cut short, and only its directory path is ever used.
#pragma once

#include <string>
#include <string_view>

#include "files/file_table.h"

namespace quenlo {

// The three trimmed fields of one record.
struct DirListRecord {
    std::string directoryPath;  // bytes 1 to 30
    std::string diskPath;       // bytes 31 to 60
    std::string description;    // bytes 61 to 95; byte 96 is never read
};

inline constexpr int kRecordSize = 96;
inline constexpr int kRecordFieldBytes = 95;

class DirListReader {
  public:
    DirListReader(FileTable& files, int fileNumber) : files_(files), number_(fileNumber) {}

    // Opens the list for reading (once); the next record is the first.
    void open(std::string_view path);
    // True once a read came up short: the file ended inside or before the record.
    bool atEnd();
    // Reads the next record's field bytes and returns its directory path, trimmed. Bytes the
    // file does not hold read as byte 0.
    std::string readDirectoryPath();
    // The number of the record read last (from 1), how many of its 95 field bytes the file
    // held, and whether it held them all.
    long long recordNumber() const { return records_; }
    std::size_t recordBytes() const { return recordBytes_; }
    bool recordComplete() const { return recordBytes_ == kRecordFieldBytes; }
    // The list's name as opened.
    const std::string& name() const { return name_; }
    // The other two fields of the record read last, trimmed.
    std::string diskPath() const;
    std::string description() const;

  private:
    FileTable& files_;
    int number_;
    std::string name_;
    long long records_ = 0;                                      // read so far
    std::string record_ = std::string(kRecordFieldBytes, '\0');  // the last one's field bytes
    std::size_t recordBytes_ = 0;                                // of them in the file
};

// What a record's directory path says about the walk.
enum class ListRule {
    Continue,
    EndOfList,  // the path begins with byte 0, or begins with byte 26 in a record cut short
    BlankPath,  // the path was all blanks: the walk rings the bell and fails with 5
    CutShort,   // any other record cut short: the walk fails with 62
};

ListRule endOfListRule(std::string_view directoryPath, bool recordComplete);

// The failure of the record `reader` read last, which the walk cannot go on with: 5 for an
// all-blank path (BlankPath), with the reason that the directory path is blank, 62 for a
// record cut short (CutShort), with the record size and the list's length; it names the
// record ("record N").
[[noreturn]] void raiseRecordFailure(const DirListReader& reader, ListRule rule);

}  // namespace quenlo
