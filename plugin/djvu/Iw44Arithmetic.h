// The integer arithmetic of the IW44 wavelet, shared by the plain transform
// and the decoder's reconstruction so both compute exactly the same thing.
// Sums are taken modulo 2^32 (unsigned, converted back): hostile data wraps
// instead of overflowing, and real data stays far inside the range.
#pragma once

#include <cstdint>

namespace djvu::iw44 {

inline std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
inline std::uint32_t bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// ⌊(9(a + b) − (c + d) + r) / 2^n⌋.
inline std::int32_t interp(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::uint32_t r, int n) {
    return wrap(9u * (bits(a) + bits(b)) - (bits(c) + bits(d)) + r) >> n;
}
// ⌊(a + b + 1) / 2⌋.
inline std::int32_t average(std::int32_t a, std::int32_t b) { return wrap(bits(a) + bits(b) + 1u) >> 1; }
inline std::int32_t add(std::int32_t a, std::int32_t b) { return wrap(bits(a) + bits(b)); }
inline std::int32_t sub(std::int32_t a, std::int32_t b) { return wrap(bits(a) - bits(b)); }

// A sample (6 fractional bits) rounded to a signed byte.
inline std::int8_t toByte(std::int32_t x) {
    const std::int32_t v = add(x, 32) >> 6;
    return static_cast<std::int8_t>(v < -128 ? -128 : (v > 127 ? 127 : v));
}

}  // namespace djvu::iw44
