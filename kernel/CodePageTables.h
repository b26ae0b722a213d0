#pragma once
// Single-byte code pages (the Windows ANSI and OEM pages, KOI8 and a few
// ISO 8859 parts) as constant tables, and conversion of whole texts between
// them and UTF-8. Bytes 0x00..0x7F are ASCII in every page held here.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kernel {

inline constexpr unsigned kCodePageUtf8 = 65001;

// The characters of bytes 0x80..0xFF; 0 where the page defines none.
using CodePageHalf = std::array<char16_t, 128>;

struct ByteOfCharacter {
    char16_t character;
    unsigned char byte;
};

// One page both ways: by byte, and the same pairs ordered by character (and
// byte) for a binary search.
struct CodePage {
    CodePageHalf upperHalf;
    std::array<ByteOfCharacter, 128> byCharacter;
};

// Null for a code page that is not held here.
const CodePage* CodePageOf(unsigned codePage);

// The character of a byte; nothing for a byte the page leaves undefined.
std::optional<char32_t> CodePageToUnicode(const CodePage& page, unsigned char byte);
// The byte of a character (the lowest, where two bytes hold it); nothing
// when the page cannot hold it.
std::optional<unsigned char> UnicodeToCodePage(const CodePage& page, char32_t c);

// Bytes in the code page to UTF-8. A byte the page does not define becomes
// U+FFFD; an unknown page keeps bytes 0..127 and turns every other byte
// into U+FFFD. For UTF-8 (65001) only bad bytes are replaced.
std::string AnsiToUtf8(std::string_view text, unsigned codePage);

// UTF-8 to bytes in the code page. A character the page cannot hold, and a
// bad UTF-8 byte, become '?', as Windows does.
std::string Utf8ToAnsi(std::string_view text, unsigned codePage);

}  // namespace kernel
