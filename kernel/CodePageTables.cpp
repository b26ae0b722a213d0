/*
 * Converts single bytes and whole texts between the constant code-page tables and Unicode. Byte to
 * character reads the page's upper half directly; character to byte binary-searches the pairs
 * ordered by character. The two text converters walk their input once, sending each byte or
 * decoded character through those lookups and writing U+FFFD or '?' where there is no counterpart.
 * UTF-8 given as a code page skips the tables and only repairs bad bytes.
 */
#include "kernel/CodePageTables.h"

#include <algorithm>

#include "kernel/Utf8.h"

namespace kernel {

std::optional<char32_t> CodePageToUnicode(const CodePage& page, unsigned char byte) {
    if (byte < 0x80) return byte;
    const char16_t c = page.upperHalf[byte - 0x80];
    // A zero entry marks a byte the page leaves undefined, so the upper half never yields U+0000.
    if (c == 0) return std::nullopt;
    return c;
}

std::optional<unsigned char> UnicodeToCodePage(const CodePage& page, char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    const auto& pairs = page.byCharacter;
    // lower_bound needs byCharacter sorted by character; with pairs also ordered by byte, the
    // first match is the lowest byte that holds the character.
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), c,
                                     [](const ByteOfCharacter& p, char32_t x) { return p.character < x; });
    if (it == pairs.end() || it->character != c) return std::nullopt;
    return it->byte;
}

std::string AnsiToUtf8(std::string_view text, unsigned codePage) {
    if (codePage == kCodePageUtf8) return ReplaceInvalidUtf8(text);
    const CodePage* page = CodePageOf(codePage);
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        std::optional<char32_t> c;
        // With no page (CodePageOf gave null), ASCII bytes still map to themselves and every other
        // byte stays empty and becomes U+FFFD.
        if (byte < 0x80)
            c = byte;
        else if (page)
            c = CodePageToUnicode(*page, byte);
        AppendUtf8(out, c.value_or(kReplacementCharacter));
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view text, unsigned codePage) {
    if (codePage == kCodePageUtf8) return ReplaceInvalidUtf8(text, "?");
    const CodePage* page = CodePageOf(codePage);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = NextUtf8(text, i);
        i += step.length;
        std::optional<unsigned char> byte;
        // A bad byte arrives as U+FFFD of length 1 with valid false, so it is never looked up and
        // gives exactly one '?'.
        if (step.valid && step.value < 0x80)
            byte = static_cast<unsigned char>(step.value);
        else if (step.valid && page)
            byte = UnicodeToCodePage(*page, step.value);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

}  // namespace kernel
