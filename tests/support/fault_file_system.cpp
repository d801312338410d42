// SPDX-License-Identifier: MIT
#include "support/fault_file_system.h"

#include <algorithm>

namespace quenlo::test {

namespace {
// Names are compared with a to z folded, as the hosts find them.
std::string foldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// A path without components gives an empty name, which no fault that names a file can match.
std::string lastComponent(const HostPath& path) {
    return path.components.empty() ? std::string() : foldCase(path.components.back());
}

HostStatus statusOf(const Fault& fault) {
    return {fault.failure, fault.reason};
}

OpenResult openFailure(const Fault& fault) {
    return OpenResult::failed(statusOf(fault));
}
}  // namespace

// Both counters move before the faults are searched, so a call that is made to fail still counts.
// The first match in the order of injection wins. The pointer leads into `faults_`, so a later
// `inject` or `clearFaults` can invalidate it.
const Fault* FaultFileSystem::count(HostCall call, const std::string& file) {
    const int any = ++counts_[{call, ""}];
    // An empty name shares its key with the total, so counting it here again would count the call
    // twice.
    const int mine = file.empty() ? 0 : ++counts_[{call, file}];
    for (const Fault& fault : faults_) {
        // Bad spots depend on the offset, not on the number of the call; `readAt` looks for them
        // itself.
        if (fault.call != call || fault.badFrom) continue;
        const bool named = !fault.file.empty();
        // `file` arrives folded from the callers, so only the fault's own name is folded here.
        if (named && foldCase(fault.file) != file) continue;
        const int n = named ? mine : any;
        // With `nth` 2, the first call passes and the second fails; the third fails only if the
        // fault repeats.
        if (n == fault.nth || (fault.repeats && n > fault.nth)) return &fault;
    }
    return nullptr;
}

int FaultFileSystem::calls(HostCall call, std::string_view file) const {
    // `find` adds no entry for a file never used, which `operator[]` would do.
    const auto found = counts_.find({call, foldCase(file)});
    return found == counts_.end() ? 0 : found->second;
}

std::vector<std::size_t> FaultFileSystem::writeSizes(std::string_view file) const {
    const auto found = writes_.find(foldCase(file));
    return found == writes_.end() ? std::vector<std::size_t>{} : found->second;
}

std::string FaultFileSystem::nameOf(FileHandle handle) const {
    const auto found = names_.find(handle);
    return found == names_.end() ? std::string() : found->second;
}

FileId FaultFileSystem::identity(FileHandle handle) {
    // The result is dropped on purpose: a fault scripted for this call has no effect.
    count(HostCall::Identity, nameOf(handle));
    return real_->identity(handle);
}

OpenResult FaultFileSystem::openForReading(const HostPath& path) {
    const std::string name = lastComponent(path);
    if (const Fault* fault = count(HostCall::OpenForReading, name)) return openFailure(*fault);
    OpenResult opened = real_->openForReading(path);
    // Only a successful open is entered, since `openHandles` takes its number from this map.
    if (opened.status.failure == HostFailure::None) names_[opened.handle] = name;
    return opened;
}

OpenResult FaultFileSystem::openForWriting(const HostPath& path) {
    const std::string name = lastComponent(path);
    if (const Fault* fault = count(HostCall::OpenForWriting, name)) return openFailure(*fault);
    OpenResult opened = real_->openForWriting(path);
    if (opened.status.failure == HostFailure::None) names_[opened.handle] = name;
    return opened;
}

IoResult FaultFileSystem::readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) {
    const std::string name = nameOf(handle);
    if (const Fault* fault = count(HostCall::ReadAt, name)) return {statusOf(*fault), 0};
    for (const Fault& spot : faults_) {
        if (spot.call != HostCall::ReadAt || !spot.badFrom || foldCase(spot.file) != name) continue;
        const std::int64_t end = offset + static_cast<std::int64_t>(buffer.size());
        // Both ranges exclude their end. For a spot of 10 bytes at 100, reads of 90 to 100 or from
        // 110 on miss it, while 20 bytes from 90 reach it and get the 10 bytes before it.
        if (end <= *spot.badFrom || offset >= *spot.badFrom + spot.badLength) continue;
        // A read that starts inside the spot would give a negative distance; it gets no bytes.
        const auto before =
            static_cast<std::size_t>(std::max<std::int64_t>(*spot.badFrom - offset, 0));
        const IoResult got = real_->readAt(handle, offset, buffer.first(before));
        // A real failure, or a file that ends before the spot, is reported as the host gave it.
        if (got.failure != HostFailure::None || got.count < before) return got;
        return {statusOf(spot), got.count};
    }
    return real_->readAt(handle, offset, buffer);
}

IoResult FaultFileSystem::read(FileHandle handle, std::span<char> buffer) {
    const std::string name = nameOf(handle);
    if (const Fault* fault = count(HostCall::Read, name)) {
        // Only the `nth` call delivers bytes before its failure; repeats deliver none.
        const bool nth = counts_[{HostCall::Read, fault->file.empty() ? "" : name}] == fault->nth;
        if (!fault->accepted || !nth) return {statusOf(*fault), 0};
        // These bytes come from the real file, and never more than the buffer holds.
        const IoResult got =
            real_->read(handle, buffer.first(std::min(*fault->accepted, buffer.size())));
        if (got.failure != HostFailure::None) return got;
        return {statusOf(*fault), got.count};
    }
    return real_->read(handle, buffer);
}

IoResult FaultFileSystem::write(FileHandle handle, std::span<const char> bytes) {
    const std::string name = nameOf(handle);
    // The full size offered is noted before any fault applies, so refused and shortened writes
    // appear too.
    writes_[name].push_back(bytes.size());
    if (const Fault* fault = count(HostCall::Write, name)) {
        if (!fault->accepted) return {statusOf(*fault), 0};
        // Of 10 bytes with `accepted` 3, the first 3 go to the real file and the count is 3.
        // Unlike in `read`, a repeating fault accepts bytes again on every later call.
        const std::size_t taken = std::min(*fault->accepted, bytes.size());
        const IoResult put = real_->write(handle, bytes.first(taken));
        if (put.failure != HostFailure::None) return put;
        return {statusOf(*fault), put.count};
    }
    return real_->write(handle, bytes);
}

HostStatus FaultFileSystem::truncate(FileHandle handle, std::uint64_t length) {
    if (const Fault* fault = count(HostCall::Truncate, nameOf(handle))) return statusOf(*fault);
    return real_->truncate(handle, length);
}

HostStatus FaultFileSystem::close(FileHandle handle) {
    // The name is fetched before the entry is erased, or the close could not be counted under its
    // file.
    const std::string name = nameOf(handle);
    names_.erase(handle);
    // As on a real host, a refused close still releases the handle.
    HostStatus closed = real_->close(handle);
    if (const Fault* fault = count(HostCall::Close, name)) return statusOf(*fault);
    return closed;
}

HostStatus FaultFileSystem::lockWorkingDirectory() {
    // The call has no file, so a fault that names one never matches it.
    if (const Fault* fault = count(HostCall::LockDirectory, "")) return statusOf(*fault);
    return real_->lockWorkingDirectory();
}

}  // namespace quenlo::test
