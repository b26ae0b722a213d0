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

// What kind of failure an error is; callers decide by this, never by the
// message, which is for people.
enum class ErrorKind {
    BadData,          // the data breaks the format
    NotAvailableYet,  // the bytes needed have not arrived; asking later may succeed
    Missing,          // a component the data names is not in the document
    Unsupported,      // valid data of a kind this decoder does not handle
    OutOfMemory,      // legal, but too large for this machine
    BadRequest,       // the caller asked for something impossible (page, scale, region)
};

// Where and why decoding failed. `chunk` is the path of the chunk that held
// the bad data ("FORM:DJVU/Sjbz"), `offset` its position in the file.
struct Error {
    std::string chunk;
    std::uint64_t offset = 0;
    std::string message;
    ErrorKind kind = ErrorKind::BadData;

    std::string describe() const;
};

class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& what, ErrorKind kind = ErrorKind::BadData)
        : std::runtime_error(what), kind_(kind) {}
    DecodeError(std::uint64_t offset, const std::string& what) : std::runtime_error(what), offset_(offset) {}
    std::optional<std::uint64_t> offset() const { return offset_; }
    ErrorKind kind() const { return kind_; }

private:
    std::optional<std::uint64_t> offset_;
    ErrorKind kind_ = ErrorKind::BadData;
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
constexpr std::uint64_t kMaxPixels = 1ull << 28;          // one page
constexpr std::uint64_t kMaxSymbolPixels = 1ull << 26;    // one JB2 bitmap
constexpr std::uint64_t kMaxIw44Pixels = 1ull << 26;      // one wavelet-coded layer
constexpr std::uint64_t kMaxRenderSourcePixels = 1ull << 28;  // page pixels behind one rendering
constexpr std::uint32_t kMaxJb2Records = 4u << 20;         // records in one JB2 chunk
constexpr std::uint64_t kMaxJb2LibraryPixels = 1ull << 27; // all shapes of one JB2 stream
constexpr std::uint32_t kMaxBzzBlock = (4u << 20) + 1;    // one BZZ block (4 MiB and its marker)
constexpr std::uint64_t kMaxBzzOutput = 32ull << 20;       // one BZZ stream
constexpr std::uint32_t kMaxComponents = 65535;
// Bytes read past the end of coded data (as 0xFF) before the data is taken
// to be cut off; real streams need at most a few.
constexpr std::uint32_t kZpOverrunBytes = 64;
}  // namespace limits

}  // namespace djvu
