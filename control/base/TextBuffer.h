#pragma once
// A growing run of bytes for building text piece by piece: appending is a
// copy into room already there, and a writer may ask for room, write into
// it directly and then say where it stopped. A buffer kept between uses
// keeps its room, so building the same kind of text again allocates nothing.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace control::base {

class TextBuffer {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    std::string_view view() const { return {data_.get(), size_}; }

    void clear() { size_ = 0; }
    // Drops what follows the first n bytes; n is at most size().
    void Truncate(std::size_t n) { size_ = std::min(n, size_); }

    void append(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(Room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    void push_back(char c) {
        *Room(1) = c;
        ++size_;
    }

    // Room for at least n more bytes at the end, valid until the next call
    // that adds to the buffer; ExtendTo then takes what was written.
    char* Room(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    // Ends the text at `end`, a place in the room last given by Room.
    void ExtendTo(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

private:
    void Grow(std::size_t n) {
        const std::size_t capacity = std::max({capacity_ * 2, size_ + n, std::size_t{256}});
        std::unique_ptr<char[]> data(new char[capacity]);
        if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace control::base
