#include "viewer/panes/PlainText.h"

#include "kernel/AsciiCase.h"
#include "kernel/CodePageTables.h"
#include "kernel/Utf16.h"
#include "kernel/Utf8.h"

#include <cstdint>
#include <vector>

namespace viewer::textpane {
namespace {

using kernel::AppendUtf8;
using kernel::HexDigitValue;
using kernel::IsAsciiDigit;
using kernel::IsAsciiLetter;

constexpr unsigned kDefaultCodePage = 1251;

// A byte of text in the document's code page; undefined bytes become U+FFFD.
char32_t AnsiCodePoint(unsigned char b, const kernel::CodePage& page) {
    return kernel::CodePageToUnicode(page, b).value_or(kernel::kReplacementCharacter);
}

std::string Utf16(std::string_view bytes, kernel::ByteOrder order) {
    return *kernel::Utf16ToUtf8(kernel::Utf16Units(bytes, order), kernel::BadText::Replace);
}

// The pane shows no NUL characters.
std::string WithoutNul(std::string text) {
    std::erase(text, '\0');
    return text;
}

// Destinations whose text is not part of the body.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info",     "pict",      "object",  "header",
        "footer",  "headerl",  "headerr",    "headerf",  "footerl",   "footerr", "footerf",
        "fldinst", "xe",       "tc",         "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "themedata", "colorschememapping", "latentstyles", "datastore", "generator", "filetbl",
        "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor", "falt", "panose", "fname",
        "leveltext", "levelnumbers", "pgdsctbl", "nonshppict", "shpinst", "mmathPr"};
    for (std::string_view s : kSkipped) {
        if (word == s) return true;
    }
    return false;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    else if (bytes.starts_with("\xFF\xFE")) return WithoutNul(Utf16(bytes.substr(2), kernel::ByteOrder::LittleEndian));
    else if (bytes.starts_with("\xFE\xFF")) return WithoutNul(Utf16(bytes.substr(2), kernel::ByteOrder::BigEndian));
    if (kernel::IsValidUtf8(bytes)) return WithoutNul(std::string(bytes));
    return WithoutNul(kernel::AnsiToUtf8(bytes, kDefaultCodePage));
}

namespace {

// The bytes without a UTF-8 sequence that the end cuts short: the last
// character's bytes, from its lead byte on, when they do not make a whole one.
std::string_view WithoutCutCharacter(std::string_view bytes) {
    if (bytes.empty()) return bytes;
    const std::size_t start = kernel::Utf8CharacterStart(bytes, bytes.size() - 1);
    if (bytes.size() - start < 4 && !kernel::IsValidUtf8(bytes.substr(start))) bytes.remove_suffix(bytes.size() - start);
    return bytes;
}

}  // namespace

std::string PaneText(std::string_view head, bool cut) {
    if (LooksLikeRtf(head)) return RtfToText(head);
    // A UTF-8 head ending in a cut character is UTF-8 without it; any other
    // head (Windows text, UTF-16, which drops an odd byte itself) is whole.
    if (cut && !kernel::IsValidUtf8(head)) {
        const std::string_view whole = WithoutCutCharacter(head);
        if (whole.size() < head.size() && kernel::IsValidUtf8(whole)) head = whole;
    }
    return DecodeText(head);
}

bool LooksLikeRtf(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

std::string RtfToText(std::string_view rtf) {
    struct State {
        bool skip = false;   // inside a destination whose text is left out
        int unicodeSkip = 1; // fallback characters after \uN
    };
    std::vector<State> stack;
    State state;
    std::size_t flatDepth = 0;  // groups opened beyond the nesting limit
    const kernel::CodePage* codePage = kernel::CodePageOf(kDefaultCodePage);
    int pendingSkip = 0;        // fallback characters still to drop
    std::uint32_t high = 0;     // a high surrogate waiting for its low half
    std::string out;
    out.reserve(rtf.size() / 2);

    const std::size_t n = rtf.size();
    std::size_t i = 0;
    // A byte of text, or the fallback of a \uN that is being dropped.
    auto emitByte = [&](unsigned char b) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!state.skip) AppendUtf8(out, AnsiCodePoint(b, *codePage));
    };
    auto emitText = [&](std::string_view text) {
        pendingSkip = 0;
        if (!state.skip) out += text;
    };

    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            ++i;
            pendingSkip = 0;
            if (stack.size() >= kMaxRtfDepth) {
                ++flatDepth;
                continue;
            }
            stack.push_back(state);
            // "{\*\dest ...}": an optional destination; readers that do not
            // know it leave it out.
            if (i + 1 < n && rtf[i] == '\\' && rtf[i + 1] == '*') {
                state.skip = true;
                i += 2;
            }
            continue;
        }
        if (c == '}') {
            ++i;
            pendingSkip = 0;
            if (flatDepth > 0) {
                --flatDepth;
            } else if (!stack.empty()) {
                state = stack.back();
                stack.pop_back();
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emitByte(static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n) break;
        const char d = rtf[i];
        if (!IsAsciiLetter(d)) {
            ++i;
            switch (d) {
            case '\'': {
                // Two hex digits; a cut-off escape is dropped whole.
                if (i + 1 < n && HexDigitValue(rtf[i]) >= 0 && HexDigitValue(rtf[i + 1]) >= 0) {
                    emitByte(static_cast<unsigned char>(HexDigitValue(rtf[i]) * 16 + HexDigitValue(rtf[i + 1])));
                    i += 2;
                } else if (i < n && HexDigitValue(rtf[i]) >= 0) {
                    ++i;
                }
                break;
            }
            case '\\':
            case '{':
            case '}': emitByte(static_cast<unsigned char>(d)); break;
            case '~': emitText("\xC2\xA0"); break;
            case '_': emitText("-"); break;
            case '\r':
            case '\n': emitText("\n"); break;  // "\" before a line end is a paragraph
            default: break;                    // "\-", "\|", "\:" and unknown symbols
            }
            continue;
        }
        const std::size_t wordStart = i;
        while (i < n && IsAsciiLetter(rtf[i]) && i - wordStart < 32) ++i;
        const std::string_view word = rtf.substr(wordStart, i - wordStart);
        while (i < n && IsAsciiLetter(rtf[i])) ++i;  // an overlong word is cut
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (i < n && rtf[i] == '-' && i + 1 < n && IsAsciiDigit(rtf[i + 1])) {
            negative = true;
            ++i;
        }
        while (i < n && IsAsciiDigit(rtf[i])) {
            hasParam = true;
            if (param < 100000000) param = param * 10 + (rtf[i] - '0');
            ++i;
        }
        if (negative) param = -param;
        if (i < n && rtf[i] == ' ') ++i;  // the delimiting blank belongs to the word

        if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page") {
            emitText("\n");
        } else if (word == "tab" || word == "cell") {
            emitText("\t");
        } else if (word == "emdash") {
            emitText("\xE2\x80\x94");
        } else if (word == "endash") {
            emitText("\xE2\x80\x93");
        } else if (word == "bullet") {
            emitText("\xE2\x80\xA2");
        } else if (word == "lquote" || word == "rquote") {
            emitText(word == "lquote" ? "\xE2\x80\x98" : "\xE2\x80\x99");
        } else if (word == "ldblquote" || word == "rdblquote") {
            emitText(word == "ldblquote" ? "\xE2\x80\x9C" : "\xE2\x80\x9D");
        } else if (word == "u" && hasParam) {
            // A UTF-16 unit as a signed 16-bit number; surrogate pairs come
            // as two words.
            long long unit = param < 0 ? param + 65536 : param;
            if (unit < 0 || unit > 0xFFFF) unit = 0xFFFD;
            pendingSkip = 0;
            if (!state.skip) {
                if (kernel::IsHighSurrogate(static_cast<char32_t>(unit))) {
                    high = static_cast<std::uint32_t>(unit);
                } else if (kernel::IsLowSurrogate(static_cast<char32_t>(unit)) && high != 0) {
                    AppendUtf8(out, kernel::CombineSurrogates(high, static_cast<char32_t>(unit)));
                    high = 0;
                } else {
                    high = 0;
                    AppendUtf8(out, static_cast<std::uint32_t>(unit));
                }
            }
            pendingSkip = state.unicodeSkip;
        } else if (word == "uc" && hasParam) {
            state.unicodeSkip = param < 0 ? 0 : (param > 8 ? 8 : static_cast<int>(param));
        } else if (word == "ansicpg" && hasParam) {
            const kernel::CodePage* named = kernel::CodePageOf(static_cast<unsigned>(param));
            codePage = named ? named : kernel::CodePageOf(kDefaultCodePage);
        } else if (word == "bin" && hasParam) {
            // Binary data: skipped whole.
            const std::size_t count = param < 0 ? 0 : static_cast<std::size_t>(param);
            i = count > n - i ? n : i + count;
        } else if (IsSkippedDestination(word)) {
            state.skip = true;
        }
    }
    // Trailing paragraph marks add nothing readable.
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace viewer::textpane
