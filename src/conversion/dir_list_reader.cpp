#include "conversion/dir_list_reader.h"

#include "errors/text_ops.h"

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
    // Follows the directory path already advanced in this pass.
    p2_ = p1_ + 30;
    return field;
}

std::string DirListReader::readDescription() {
    std::string field = readField(p3_, 35);
    p3_ += kRecordSize;
    return field;
}

ListRule applyEndOfListRule(std::string_view directoryPath, TextConsole& console) {
    if (directoryPath.empty()) console.beep();
    // Taking the code of the first byte of an empty text raises 5.
    return firstByteCode(directoryPath) == 0 ? ListRule::EndOfList : ListRule::Continue;
}

}  // namespace quenlo
