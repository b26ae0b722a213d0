#include "viewer/shell/TextRules.h"

#include "platform/text/Utf8.h"

#include <cstdint>

namespace viewer {
namespace {

std::size_t Decode(std::string_view s, std::size_t at, char32_t* out) { return platform::DecodeUtf8(s, at, *out); }

void Encode(char32_t cp, std::string& out) { platform::AppendUtf8(out, cp); }

char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: capital even, small odd, except the
        // stretches 0x139-0x148 and 0x179-0x17E, where it is the other way.
        const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (shifted ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    if (c == 0x3C2) return 0x3A3;                                     // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;                    // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                    // Cyrillic а-я
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;                    // ѐ-џ
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 1) return c - 1;
    return c;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        std::size_t len = Decode(text, at, &cp);
        if (len == 0) {
            out += text[at++];
            continue;
        }
        Encode(Upper(cp), out);
        at += len;
    }
    return out;
}

std::string RotateLeft(std::string_view title) {
    if (title.empty()) return {};
    char32_t cp = 0;
    std::size_t len = Decode(title, 0, &cp);
    if (len == 0) len = 1;  // a stray byte moves on its own
    std::string out(title.substr(len));
    out += title.substr(0, len);
    return out;
}

std::string FolderPlusName(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
    out += name;
    return out;
}

SettingsLines ParseSettings(std::string_view bytes) {
    SettingsLines lines;
    std::string* targets[] = {&lines.file, &lines.folder, &lines.drive};
    std::size_t at = 0;
    int read = 0;
    while (read < 3 && at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        std::size_t lineEnd = end == std::string_view::npos ? bytes.size() : end;
        *targets[read] = std::string(bytes.substr(at, std::min(lineEnd - at, kMaxSettingsLine)));
        ++read;
        if (end == std::string_view::npos) {
            at = bytes.size();
        } else {
            at = end + 1;
            if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
        }
    }
    lines.complete = read == 3;
    return lines;
}

std::string FormatSettings(std::string_view file, std::string_view folder, std::string_view drive) {
    std::string out;
    for (std::string_view line : {file, folder, drive}) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string WordDocumentText(std::string_view bytes) {
    constexpr std::size_t kStart = 2560;
    if (bytes.size() <= kStart + 1) return {};
    std::string_view body = bytes.substr(kStart, bytes.size() - 1 - kStart);
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        char32_t unit = static_cast<unsigned char>(body[i]) | (static_cast<unsigned char>(body[i + 1]) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < body.size()) {
            char32_t low = static_cast<unsigned char>(body[i + 2]) | (static_cast<unsigned char>(body[i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Encode(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // a lone surrogate
        Encode(unit, out);
    }
    return out;
}

}  // namespace viewer
