#include "platform/fs/WindowsPath.h"

#include "platform/text/Utf8.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t kMaxPathBytes = 32767;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Lower case of one code point for the alphabets a file name is likely to
// use. Pairs where upper and lower case sit next to each other are folded
// by their parity.
char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    // Latin-1: À..Þ except ×.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // Latin Extended-A.
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';                      // İ
        if (c == 0x178) return 0xFF;                     // Ÿ
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    // Greek.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    // Cyrillic.
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;       // А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;       // Ѐ..Џ, Ё among them
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? c + 1 : c;
    return c;
}

using platform::AppendUtf8;
using platform::DecodeUtf8;

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        const std::size_t length = DecodeUtf8(text, i, c);
        if (length == 0) {
            out += text[i];
            ++i;
            continue;
        }
        AppendUtf8(out, FoldCodePoint(c));
        i += length;
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return FoldCase(a) == FoldCase(b);
}

bool LessIgnoreCase(std::string_view a, std::string_view b) {
    const std::string fa = FoldCase(a);
    const std::string fb = FoldCase(b);
    if (fa != fb) return fa < fb;
    return a < b;
}

namespace {

bool RefusedInWindowsName(unsigned char c) {
    if (c < 0x20) return true;
    switch (c) {
        case '<': case '>': case ':': case '"': case '|': case '?': case '*': case '\\': case '/':
            return true;
        default:
            return false;
    }
}

constexpr char32_t kPrivateBase = 0xF000;

}  // namespace

std::string HostNameToWindows(std::string_view hostName) {
    std::string out;
    out.reserve(hostName.size());
    for (const char ch : hostName) {
        const auto c = static_cast<unsigned char>(ch);
        if (c != 0 && RefusedInWindowsName(c))
            AppendUtf8(out, kPrivateBase + c);
        else
            out += ch;
    }
    return out;
}

std::string WindowsNameToHost(std::string_view windowsName) {
    std::string out;
    out.reserve(windowsName.size());
    std::size_t i = 0;
    while (i < windowsName.size()) {
        char32_t c;
        const std::size_t length = DecodeUtf8(windowsName, i, c);
        // Never a '/': that would split the host name.
        if (length == 3 && c > kPrivateBase && c < kPrivateBase + 0x80 && c != kPrivateBase + '/' &&
            RefusedInWindowsName(static_cast<unsigned char>(c - kPrivateBase))) {
            out += static_cast<char>(c - kPrivateBase);
        } else {
            out.append(windowsName.substr(i, length == 0 ? 1 : length));
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

bool IsValidWindowsName(std::string_view name) {
    for (const char ch : name)
        if (RefusedInWindowsName(static_cast<unsigned char>(ch))) return false;
    return true;
}

WindowsPathResult ParseWindowsPath(std::string_view text) {
    WindowsPathResult result;
    if (text.size() > kMaxPathBytes) {
        result.error = FsError::InvalidName;
        return result;
    }
    if (text.size() < 2 || text[1] != ':') {
        result.error = FsError::PathNotFound;
        return result;
    }
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        result.error = FsError::InvalidName;
        return result;
    }
    result.path.drive = letter;
    std::size_t i = 2;
    auto& parts = result.path.components;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string_view name = text.substr(i, end - i);
        i = end;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        if (!IsValidWindowsName(name)) {
            result.error = FsError::InvalidName;
            result.path.components.clear();
            return result;
        }
        parts.emplace_back(name);
    }
    return result;
}

std::string FormatWindowsPath(const WindowsPath& path) {
    std::string out;
    out += path.drive;
    out += ':';
    if (path.components.empty()) return out + '\\';
    for (const auto& name : path.components) {
        out += '\\';
        out += name;
    }
    return out;
}

}  // namespace platform
