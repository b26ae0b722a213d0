/*
 * Converts text between UTF-8 and UTF-16 and reads raw bytes as 16-bit units. Both converters go
 * one code point at a time through the shared UTF-8 decoder and encoder; with BadText::Refuse the
 * first bad input abandons the whole result.
 */
#include "kernel/Utf16.h"

#include "kernel/Utf8.h"

namespace kernel {

std::optional<std::u16string> Utf8ToUtf16(std::string_view text, BadText bad) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = NextUtf8(text, i);
        // With Replace, a bad byte arrives as U+FFFD of length 1, so it becomes one unit and
        // decoding resumes at the next byte.
        if (!step.valid && bad == BadText::Refuse) return std::nullopt;
        if (step.value >= 0x10000) {
            // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D, giving high 0xD83D,
            // and 0xF600 & 0x3FF is 0x200, giving low 0xDE00.
            const char32_t v = step.value - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(step.value));
        }
        i += step.length;
    }
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text, BadText bad) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate pairs only with a low one right after it; a high at the end or before
        // any other unit falls to the lone case.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = CombineSurrogates(c, text[i + 1]);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            if (bad == BadText::Refuse) return std::nullopt;
            c = kReplacementCharacter;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf16Units(std::string_view bytes, ByteOrder order) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // The i + 1 test stops before an odd trailing byte, which is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(order == ByteOrder::BigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    return out;
}

}  // namespace kernel
