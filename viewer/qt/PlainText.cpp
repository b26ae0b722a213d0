#include "viewer/qt/PlainText.h"

#include "platform/text/Utf8.h"

#include <array>
#include <cstdint>
#include <vector>

namespace viewer::qt {
namespace {

// Code points of bytes 0x80..0xFF in code page 1251.
constexpr std::array<std::uint16_t, 128> kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я in order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Code points of bytes 0x80..0x9F in code page 1252; the rest is Latin-1.
constexpr std::array<std::uint16_t, 32> kCp1252Low = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t cp) { platform::AppendUtf8(out, static_cast<char32_t>(cp)); }

// Bytes below 0x80 are ASCII. For 1252 only 0x80..0x9F need the table, and higher bytes are their
// own code points: 0x85 reads kCp1252Low[5], while 0xE9 returns 0xE9. Any other code page uses the
// 1251 table.
std::uint32_t AnsiCodePoint(unsigned char b, int codePage) {
    if (b < 0x80) return b;
    if (codePage == 1252) return b < 0xA0 ? kCp1252Low[b - 0x80] : b;
    return kCp1251[b - 0x80];
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    std::uint32_t pendingHigh = 0;
    // The condition stops before an odd last byte, which is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        // Little-endian bytes 0x41 0x00 give the unit 0x0041; big-endian 0x00 0x41 give the same
        // unit.
        const std::uint32_t unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // Two high surrogates in a row: the first becomes U+FFFD, and the second waits for its
            // low half.
            if (pendingHigh) AppendUtf8(out, 0xFFFD);
            pendingHigh = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low half
            // without a high one gives U+FFFD.
            AppendUtf8(out, pendingHigh ? 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
            pendingHigh = 0;
            continue;
        }
        // A high surrogate followed by anything but a low one becomes U+FFFD before the unit
        // itself.
        if (pendingHigh) AppendUtf8(out, 0xFFFD);
        pendingHigh = 0;
        // NUL units are dropped, as they are in the other decoders.
        if (unit != 0) AppendUtf8(out, unit);
    }
    if (pendingHigh) AppendUtf8(out, 0xFFFD);
    return out;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything that is not a hex digit, which the \' escape uses to tell a complete
// escape from a cut one.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is not part of the body.
bool IsSkippedDestination(std::string_view word) {
    // Each entry must match a whole control word exactly. A match skips text only in the current
    // group, until its closing brace restores the saved state.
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

// A strict check: lone continuation bytes, C0, C1 (overlong two-byte leads) and F5 or higher fail
// at once.
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence that the end cuts short fails the whole check, which is why PaneText may trim
        // the last character first.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // These reject overlong three-byte forms, encoded surrogates, and four-byte values outside
        // 0x10000..0x10FFFF.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view bytes, int codePage) {
    std::string out;
    // Every byte below 0x80 needs one UTF-8 byte, and each code point from either table needs two
    // or three.
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0) continue;
        AppendUtf8(out, AnsiCodePoint(b, codePage));
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    // A UTF-8 mark is stripped and the rest is still checked, while a UTF-16 mark decides the
    // decoding outright.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    else if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
    else if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
    // Valid UTF-8 is copied as it is, except for NUL bytes.
    if (IsUtf8(bytes)) {
        std::string out;
        out.reserve(bytes.size());
        for (char c : bytes) {
            if (c != '\0') out += c;
        }
        return out;
    }
    // Any text without a mark that is not valid UTF-8 is read as code page 1251.
    return AnsiToUtf8(bytes, 1251);
}

namespace {

// The bytes without a UTF-8 sequence that the end cuts short.
std::string_view WithoutCutCharacter(std::string_view bytes) {
    // A sequence is at most four bytes: look back for its lead byte.
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        // For a head ending in E2 80: back 1 finds the continuation 0x80, and back 2 finds the
        // lead 0xE2 of a three-byte sequence. Since 3 > 2, both bytes are removed.
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A complete last sequence, or an ASCII byte, leaves the bytes as they are.
        if (length > back) bytes.remove_suffix(back);
        break;
    }
    return bytes;
}

}  // namespace

std::string PaneText(std::string_view head, bool cut) {
    // RTF is detected first and is parsed whether or not the head was cut.
    if (LooksLikeRtf(head)) return RtfToText(head);
    // A UTF-8 head ending in a cut character is UTF-8 without it; any other
    // head (Windows text, UTF-16, which drops an odd byte itself) is whole.
    if (cut && !IsUtf8(head)) {
        const std::string_view whole = WithoutCutCharacter(head);
        // The trimmed head is used only when trimming makes it valid UTF-8; otherwise the whole
        // head goes to the code page fallback.
        if (whole.size() < head.size() && IsUtf8(whole)) head = whole;
    }
    return DecodeText(head);
}

bool LooksLikeRtf(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

// Group state is pushed on '{' and restored on '}'. Text bytes pass through the code page set by
// \ansicpg, which defaults to 1251 and is not restored at a group's end.
std::string RtfToText(std::string_view rtf) {
    struct State {
        bool skip = false;   // inside a destination whose text is left out
        int unicodeSkip = 1; // fallback characters after \uN
    };
    std::vector<State> stack;
    State state;
    std::size_t flatDepth = 0;  // groups opened beyond the nesting limit
    int codePage = 1251;
    int pendingSkip = 0;        // fallback characters still to drop
    std::uint32_t high = 0;     // a high surrogate waiting for its low half
    std::string out;
    // A guess that markup takes up about half of the input.
    out.reserve(rtf.size() / 2);

    const std::size_t n = rtf.size();
    std::size_t i = 0;
    // A byte of text, or the fallback of a \uN that is being dropped.
    auto emitByte = [&](unsigned char b) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!state.skip) AppendUtf8(out, AnsiCodePoint(b, codePage));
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
            // Past the nesting limit a group saves no state and is only counted, so it keeps its
            // parent's state, and a following "\*" is read as an unknown symbol.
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
            // Counted groups close first. A '}' with nothing open is ignored.
            if (flatDepth > 0) {
                --flatDepth;
            } else if (!stack.empty()) {
                state = stack.back();
                stack.pop_back();
            }
            continue;
        }
        // Raw line breaks are formatting only; paragraphs come from \par and the like.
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
        if (!IsLetter(d)) {
            ++i;
            switch (d) {
            case '\'': {
                // Two hex digits; a cut-off escape is dropped whole.
                if (i + 1 < n && HexValue(rtf[i]) >= 0 && HexValue(rtf[i + 1]) >= 0) {
                    emitByte(static_cast<unsigned char>(HexValue(rtf[i]) * 16 + HexValue(rtf[i + 1])));
                    i += 2;
                } else if (i < n && HexValue(rtf[i]) >= 0) {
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
            // A backslash followed by a raw line end counts as a paragraph.
            case '\n': emitText("\n"); break;  // "\" before a line end is a paragraph
            default: break;                    // "\-", "\|", "\:" and unknown symbols
            }
            continue;
        }
        const std::size_t wordStart = i;
        while (i < n && IsLetter(rtf[i]) && i - wordStart < 32) ++i;
        const std::string_view word = rtf.substr(wordStart, i - wordStart);
        while (i < n && IsLetter(rtf[i])) ++i;  // an overlong word is cut
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus sign counts only when a digit follows it.
        if (i < n && rtf[i] == '-' && i + 1 < n && IsDigit(rtf[i + 1])) {
            negative = true;
            ++i;
        }
        while (i < n && IsDigit(rtf[i])) {
            hasParam = true;
            // Once the value reaches 100000000, further digits are consumed but no longer added,
            // so the value cannot overflow.
            if (param < 100000000) param = param * 10 + (rtf[i] - '0');
            ++i;
        }
        if (negative) param = -param;
        if (i < n && rtf[i] == ' ') ++i;  // the delimiting blank belongs to the word

        // Paragraph, line, row, section and page breaks all become a single newline.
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
            // A value still outside 16 bits after the shift, such as 70000, becomes U+FFFD.
            if (unit < 0 || unit > 0xFFFF) unit = 0xFFFD;
            pendingSkip = 0;
            if (!state.skip) {
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    high = static_cast<std::uint32_t>(unit);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF && high != 0) {
                    AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (static_cast<std::uint32_t>(unit) - 0xDC00));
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
            // Code pages other than 1252 all read as 1251.
            codePage = (param == 1252) ? 1252 : 1251;
        } else if (word == "bin" && hasParam) {
            // Binary data: skipped whole.
            const std::size_t count = param < 0 ? 0 : static_cast<std::size_t>(param);
            // Comparing against n - i clamps a large count to the end without overflowing i +
            // count.
            i = count > n - i ? n : i + count;
        } else if (IsSkippedDestination(word)) {
            state.skip = true;
        }
    }
    // Trailing paragraph marks add nothing readable.
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace viewer::qt
