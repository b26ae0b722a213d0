#pragma once
// UTF-8 one code point at a time. The decoder is strict (shortest form
// only, no surrogates, nothing above U+10FFFF); where text must go on past a
// bad byte, that byte alone is replaced and decoding resumes at the next
// one. The encoder writes U+FFFD for anything that is not a Unicode scalar
// value, so its output is always valid.

#include <cstddef>
#include <string>
#include <string_view>

namespace kernel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Decodes the sequence at text[at]; returns its length, or 0 when the bytes
// there are not a valid, shortest-form sequence (or `at` is past the end).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& out);

// One step through text that may be malformed: a valid sequence, or a
// single bad byte read as U+FFFD.
struct Utf8Step {
    char32_t value = 0;
    std::size_t length = 0;  // 1 for a bad byte
    bool valid = false;
};
Utf8Step NextUtf8(std::string_view text, std::size_t at);

void AppendUtf8(std::string& out, char32_t c);

bool IsValidUtf8(std::string_view text);

// Characters counted, and cut, by their lead bytes: every byte that is not
// a continuation byte (10xxxxxx) starts one, so a text cut at such a byte
// never splits a sequence.
std::size_t CountUtf8Characters(std::string_view text);
// The byte length of the first `count` characters (all of the text when it
// has fewer).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count);
// The nearest start of a character at or before byte `at` (at most the size).
std::size_t Utf8CharacterStart(std::string_view text, std::size_t at);

// Valid sequences are kept; each bad byte becomes `replacement`.
std::string ReplaceInvalidUtf8(std::string_view text, std::string_view replacement = kReplacementUtf8);

}  // namespace kernel
