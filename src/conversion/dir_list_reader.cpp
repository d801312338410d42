#include "conversion/dir_list_reader.h"

#include "base/text_ops.h"

namespace quenlo {

void DirListReader::open(std::string_view path) {
    files_.open(number_, path, FileMode::Random);
    p1_ = 1;
    p2_ = 31;
    p3_ = 61;
}

bool DirListReader::atEnd() {
    return files_.atEnd(number_);
}

std::string DirListReader::readField(std::int64_t position, int width) {
    field_.assign(static_cast<std::size_t>(width), ' ');
    files_.readBlock(number_, position, field_);
    return std::string(trimBlanks(field_));
}

std::string DirListReader::readDirectoryPath() {
    std::string field = readField(p1_, 30);
    p1_ += kRecordSize;
    return field;
}

std::string DirListReader::readDiskPath() {
    std::string field = readField(p2_, 30);
    p2_ = p1_ + 30;
    return field;
}

std::string DirListReader::readDescription() {
    std::string field = readField(p3_, 35);
    p3_ += kRecordSize;
    return field;
}

ListRule endOfListRule(std::string_view directoryPath) {
    if (directoryPath.empty()) return ListRule::BlankPath;
    return directoryPath.front() == '\0' ? ListRule::EndOfList : ListRule::Continue;
}

}  // namespace quenlo
