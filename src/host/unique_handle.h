// SPDX-License-Identifier: MIT
// Owns one descriptor or handle of the host and closes it when it goes, on every path: the
// one owner type of both hosts. `Closer` knows the host's empty value and how to close one:
//
//     struct Closer {
//         using Value = ...;
//         static Value empty();
//         void operator()(Value value) const;  // closes it
//     };
#pragma once

#include <utility>

namespace quenlo {

template <class Closer>
class UniqueHandle {
  public:
    using Value = typename Closer::Value;

    UniqueHandle() = default;
    explicit UniqueHandle(Value value, Closer closer = Closer{}) : closer_(closer), value_(value) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : closer_(other.closer_), value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            closer_ = other.closer_;
            value_ = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Value get() const { return value_; }
    explicit operator bool() const { return value_ != Closer::empty(); }
    // Gives the value up without closing it.
    Value release() { return std::exchange(value_, Closer::empty()); }
    void reset() {
        if (*this) closer_(release());
    }

  private:
    Closer closer_{};
    Value value_ = Closer::empty();
};

}  // namespace quenlo
