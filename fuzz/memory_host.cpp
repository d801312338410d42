// SPDX-License-Identifier: MIT
#include "memory_host.h"

#include <algorithm>
#include <cstring>

namespace quenlo::fuzz {

// Keeps whole files as strings in a map and serves the file system calls from them. Opening turns
// a path into a map name and adds a slot holding that name and a position. Later calls look the
// slot up by handle, then reach the content through the name, so two handles on one name see each
// other's writes.
std::string MemoryFileSystem::key(const HostPath& path) {
    std::string name = path.absolute ? "/" : "";
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        if (i > 0) name += '/';
        name += path.components[i];
    }
    return name;
}

MemoryFileSystem::Handle* MemoryFileSystem::find(FileHandle handle) {
    if (handle.value < 0 || static_cast<std::size_t>(handle.value) >= handles_.size())
        return nullptr;
    // The pointer returned goes into the vector, so it holds only until the next open adds a slot.
    Handle& h = handles_[static_cast<std::size_t>(handle.value)];
    return h.open ? &h : nullptr;
}

FileId MemoryFileSystem::idOf(const std::string& name) {
    // The size is read before the insertion, so the first name gets 1 and the second 2; emplace
    // leaves a name already seen with its old number.
    return FileId{1, inodes_.emplace(name, inodes_.size() + 1).first->second};
}

FileHandle MemoryFileSystem::add(const std::string& name) {
    // Slots are never reused: a closed handle's index stays taken, so find keeps refusing it.
    handles_.push_back(Handle{name, 0, true});
    return FileHandle{static_cast<std::intptr_t>(handles_.size() - 1)};
}

namespace {
OpenResult openFailure(HostFailure failure) {
    return OpenResult::failed({failure, {}});
}
}  // namespace

OpenResult MemoryFileSystem::openForReading(const HostPath& path) {
    const std::string name = key(path);
    if (files.find(name) == files.end()) return openFailure(HostFailure::FileNotFound);
    return OpenResult::opened(add(name));
}

OpenResult MemoryFileSystem::openForWriting(const HostPath& path) {
    const std::string name = key(path);
    if (files.find(name) == files.end()) {
        files.emplace(name, std::string());
        return OpenResult::opened(add(name));
    }
    // Existing content is kept, not cut, while the position starts at 0: writing overwrites from
    // the front, and a shorter result needs truncate to drop the old tail.
    return OpenResult::opened(add(name), files[name].size(), idOf(name));
}

IoResult MemoryFileSystem::readAt(FileHandle handle, std::int64_t offset, std::span<char> buffer) {
    Handle* h = find(handle);
    if (h == nullptr || offset < 0) return {{HostFailure::DeviceFailure, {}}, 0};
    const std::string& content = files[h->name];
    const auto start = static_cast<std::size_t>(offset);
    // Reading at or past the end is a success with count 0, not a failure.
    if (start >= content.size()) return {{}, 0};
    const std::size_t count = std::min(buffer.size(), content.size() - start);
    std::memcpy(buffer.data(), content.data() + start, count);
    return {{}, count};
}

IoResult MemoryFileSystem::read(FileHandle handle, std::span<char> buffer) {
    Handle* h = find(handle);
    if (h == nullptr) return {{HostFailure::DeviceFailure, {}}, 0};
    // readAt leaves the position alone, so it is moved on here by the bytes really read.
    IoResult got = readAt(handle, static_cast<std::int64_t>(h->position), buffer);
    h->position += got.count;
    return got;
}

IoResult MemoryFileSystem::write(FileHandle handle, std::span<const char> bytes) {
    Handle* h = find(handle);
    if (h == nullptr) return {{HostFailure::DeviceFailure, {}}, 0};
    std::string& content = files[h->name];
    // Grows only as needed: 5 bytes at position 8 of a 10-byte file make it 13. A position past
    // the end, possible after truncate, leaves a gap of zero bytes.
    if (content.size() < h->position + bytes.size()) content.resize(h->position + bytes.size());
    std::memcpy(content.data() + h->position, bytes.data(), bytes.size());
    h->position += bytes.size();
    return {{}, bytes.size()};
}

HostStatus MemoryFileSystem::truncate(FileHandle handle, std::uint64_t length) {
    Handle* h = find(handle);
    if (h == nullptr) return {HostFailure::DeviceFailure, {}};
    std::string& content = files[h->name];
    // Only ever shortens; a greater length changes nothing, and no handle's position moves.
    if (content.size() > length) content.resize(length);
    return {};
}

HostStatus MemoryFileSystem::close(FileHandle handle) {
    Handle* h = find(handle);
    if (h == nullptr) return {HostFailure::DeviceFailure, {}};
    h->open = false;
    return {};
}

FileId MemoryFileSystem::identity(FileHandle handle) {
    Handle* h = find(handle);
    if (h == nullptr) return {};
    return idOf(h->name);
}

std::size_t MemoryFileSystem::openHandles() const {
    return static_cast<std::size_t>(
        std::count_if(handles_.begin(), handles_.end(), [](const Handle& h) { return h.open; }));
}

}  // namespace quenlo::fuzz
