#pragma once
// Conversion between UTF-16 and UTF-8. Surrogates pair up; a lone one is
// either replaced by U+FFFD or refuses the whole text, as the caller asks.

#include <optional>
#include <string>
#include <string_view>

namespace kernel {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The character a high and a low surrogate stand for together.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

enum class BadText { Replace, Refuse };

// UTF-8 to UTF-16; a bad byte becomes one U+FFFD (Replace) or gives
// nothing (Refuse).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text, BadText bad);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD (Replace) or gives
// nothing (Refuse).
std::optional<std::string> Utf16ToUtf8(std::u16string_view text, BadText bad);

// The 16-bit units stored in bytes; an odd byte at the end is dropped.
enum class ByteOrder { LittleEndian, BigEndian };
std::u16string Utf16Units(std::string_view bytes, ByteOrder order);

}  // namespace kernel
