/*
 * Decodes and encodes UTF-8 one code point at a time and measures texts by their lead bytes.
 * DecodeUtf8 is the strict core, returning 0 for anything malformed; NextUtf8, IsValidUtf8 and
 * ReplaceInvalidUtf8 build on it, and the two that go on past bad input move one byte past it. The
 * counting and cutting functions do not decode: they only ask whether a byte is a continuation
 * byte.
 */
#include "kernel/Utf8.h"

#include <cstdint>

namespace kernel {

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& out) {
    if (at >= text.size()) return 0;
    const auto b0 = static_cast<std::uint8_t>(text[at]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t length;
    // Lead bytes 0xC0 and 0xC1 are refused here because they could only start an overlong two-byte
    // form; 0xF5 and above would exceed U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4;
    else
        return 0;
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // is bad rather than read past the end.
    if (length > text.size() - at) return 0;
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for
    // 4.
    char32_t value = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<std::uint8_t>(text[at + k]);
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are refused after assembly: E0 80 80 assembles to 0 and fails
    // the 0x800 test, and ED A0 80 gives 0xD800.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out = value;
    return length;
}

Utf8Step NextUtf8(std::string_view text, std::size_t at) {
    Utf8Step step;
    step.length = DecodeUtf8(text, at, step.value);
    step.valid = step.length != 0;
    // A failed decode still advances by exactly one byte, so callers never loop in place.
    if (!step.valid) {
        step.value = kReplacementCharacter;
        step.length = 1;
    }
    return step;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Out-of-range values and surrogates are replaced before encoding, which keeps the output
    // valid.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

bool IsContinuationByte(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t CountUtf8Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if (!IsContinuationByte(c)) ++count;
    return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // Returns the offset of the lead byte that would start character number count, so
        // continuation bytes of the last counted character stay inside the prefix; for "aé" (61 C3
        // A9) and count 1 this is 1.
        if (chars == count) return i;
        ++chars;
    }
    return text.size();
}

std::size_t Utf8CharacterStart(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    while (at > 0 && IsContinuationByte(text[at])) --at;
    return at;
}

bool IsValidUtf8(std::string_view text) {
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = DecodeUtf8(text, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = DecodeUtf8(text, i, c);
        if (n == 0) {
            // Each bad byte is replaced on its own and the scan resumes at the next byte, so a
            // broken sequence such as E2 82 41 gives two replacements before the 'A'.
            out += replacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace kernel
