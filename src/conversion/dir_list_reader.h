// Reads DIR.LST: fixed 96-byte records, each field fetched by its absolute byte position.
//
// Record k (from 1) starts at byte 96 * (k - 1) + 1; its directory path is bytes 1-30 of the
// record, the disk path 31-60 and the description 61-95. Byte 96 is never read.
#pragma once

#include <cstdint>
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

class DirListReader {
  public:
    DirListReader(FileTable& files, int fileNumber) : files_(files), number_(fileNumber) {}

    // Opens the list for reading; positions go to the first record.
    void open(std::string_view path);
    // True once a read came up short: the file ended inside or before the field.
    bool atEnd();
    std::string readDirectoryPath();
    std::string readDiskPath();
    std::string readDescription();

  private:
    std::string readField(std::int64_t position, int width);

    FileTable& files_;
    int number_;
    // The byte positions (from 1) of the next directory path, disk path and description. The
    // disk path's position is set from the directory path's after that field's read, so the
    // walk must read the three fields of a record in their order; p2 so always ends 30 above
    // p1, the same as moving on by a record.
    std::int64_t p1_ = 1;
    std::int64_t p2_ = 31;
    std::int64_t p3_ = 61;
    std::string field_;
};

// What a record's directory path says about the walk.
enum class ListRule {
    Continue,
    EndOfList,  // the path begins with byte 0: the list ends quietly
    BlankPath,  // the path was all blanks: the walk rings the bell and fails with 5
};

ListRule endOfListRule(std::string_view directoryPath);

}  // namespace quenlo
