#include "kernel/CodePageTables.h"

#include "kernel/Utf8.h"

namespace kernel {

std::optional<char32_t> CodePageToUnicode(const CodePageHalf& half, unsigned char byte) {
    if (byte < 0x80) return byte;
    const char16_t c = half[byte - 0x80];
    if (c == 0) return std::nullopt;
    return c;
}

std::optional<unsigned char> UnicodeToCodePage(const CodePageHalf& half, char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < half.size(); ++i)
        if (half[i] != 0 && half[i] == c) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string AnsiToUtf8(std::string_view text, unsigned codePage) {
    if (codePage == kCodePageUtf8) return ReplaceInvalidUtf8(text);
    const CodePageHalf* half = UpperHalfOf(codePage);
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        std::optional<char32_t> c;
        if (byte < 0x80)
            c = byte;
        else if (half)
            c = CodePageToUnicode(*half, byte);
        AppendUtf8(out, c.value_or(kReplacementCharacter));
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view text, unsigned codePage) {
    if (codePage == kCodePageUtf8) return ReplaceInvalidUtf8(text, "?");
    const CodePageHalf* half = UpperHalfOf(codePage);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = NextUtf8(text, i);
        i += step.length;
        std::optional<unsigned char> byte;
        if (step.valid && step.value < 0x80)
            byte = static_cast<unsigned char>(step.value);
        else if (step.valid && half)
            byte = UnicodeToCodePage(*half, step.value);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

}  // namespace kernel
