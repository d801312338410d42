// SPDX-License-Identifier: MIT
#include "conversion/dir_list_reader.h"

#include "base/text_ops.h"

namespace quenlo {

void DirListReader::open(std::string_view path) {
    files_.open(number_, path, FileMode::Random);
}

bool DirListReader::atEnd() {
    return files_.atEnd(number_);
}

std::string DirListReader::readDirectoryPath() {
    // Record k (from 1) starts at byte 96 * (k - 1) + 1.
    recordBytes_ = files_.readBlock(number_, records_ * kRecordSize + 1, record_);
    ++records_;
    return std::string(trimBlanks(std::string_view(record_).substr(0, 30)));
}

std::string DirListReader::diskPath() const {
    return std::string(trimBlanks(std::string_view(record_).substr(30, 30)));
}

std::string DirListReader::description() const {
    return std::string(trimBlanks(std::string_view(record_).substr(60, 35)));
}

ListRule endOfListRule(std::string_view directoryPath, bool recordComplete) {
    if (directoryPath.empty()) return ListRule::BlankPath;
    if (directoryPath.front() == '\0') return ListRule::EndOfList;
    if (recordComplete) return ListRule::Continue;
    return directoryPath.front() == kEndOfFileMark ? ListRule::EndOfList : ListRule::CutShort;
}

void raiseRecordFailure(const DirListReader& reader, ListRule rule) {
    const std::string record = "record " + std::to_string(reader.recordNumber());
    // An all-blank path fails as taking the code of the first byte of an empty text does; the
    // code says nothing of a path, the reason does.
    if (rule == ListRule::BlankPath)
        raiseError(codes::kIllegalFunctionCall, record, "the directory path is blank");
    raiseError(codes::kInputPastEndOfFile, record, {});
}

}  // namespace quenlo
