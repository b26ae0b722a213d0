// Error reporting of the decoding library.
//
// Codecs signal malformed data by throwing DecodeError from deep inside their
// loops; every public entry point catches it and hands the caller an Error
// value, so no exception ever leaves the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace djvu {

// Where and why decoding failed. `chunk` is the path of the chunk that held
// the bad data ("FORM:DJVU/Sjbz"), `offset` its position in the file.
struct Error {
    std::string chunk;
    std::uint64_t offset = 0;
    std::string message;

    std::string describe() const;
};

class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& what) : std::runtime_error(what) {}
    DecodeError(std::uint64_t offset, const std::string& what) : std::runtime_error(what), offset_(offset) {}
    std::optional<std::uint64_t> offset() const { return offset_; }

private:
    std::optional<std::uint64_t> offset_;
};

[[noreturn]] inline void fail(const std::string& what) { throw DecodeError(what); }
[[noreturn]] inline void failAt(std::uint64_t offset, const std::string& what) { throw DecodeError(offset, what); }

// A value or an error.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// Limits applied to sizes announced by the data.
namespace limits {
constexpr std::uint32_t kMaxChunkDepth = 32;
constexpr std::uint64_t kMaxPixels = 1ull << 28;          // one decoded bitmap or page
constexpr std::uint64_t kMaxIw44Pixels = 1ull << 26;      // one wavelet-coded layer
constexpr std::uint64_t kMaxRenderSourcePixels = 1ull << 30;  // page pixels behind one rendering
constexpr std::uint32_t kMaxJb2Records = 4u << 20;         // records in one JB2 chunk
constexpr std::uint64_t kMaxJb2LibraryPixels = 1ull << 28; // all shapes of one JB2 stream
constexpr std::uint32_t kMaxBzzBlock = 1u << 24;           // one BZZ block
constexpr std::uint64_t kMaxBzzOutput = 1ull << 28;        // one BZZ stream
constexpr std::uint32_t kMaxComponents = 65535;
constexpr std::uint32_t kZpOverrunBytes = 4096;            // bytes read past the end of coded data
}  // namespace limits

}  // namespace djvu
