// File-list filters: "*", "*.jpg", "a?c.txt;*.bmp".

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/Trim.h"
#include "kernel/Utf8.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/WindowsPath.h"

namespace platform {

namespace {

// Splits folded UTF-8 text into characters, so that '?' stands for one
// letter, not one byte. Bytes outside valid sequences stand alone.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = kernel::NextUtf8(text, i).length;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

bool IsWildcard(char c, char wildcard) { return c == wildcard; }
bool IsWildcard(std::string_view c, char wildcard) { return c.size() == 1 && c[0] == wildcard; }

// Classic wildcard match with one backtracking point: linear in practice,
// never worse than name length times pattern length. `Same` compares one
// character of the name with one of the pattern that is not a wildcard.
template <class Name, class Pattern, class Same>
bool Wildcard(const Name& name, const Pattern& pattern, Same same) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string::npos, starN = 0;
    const auto star = [&](std::size_t i) { return IsWildcard(pattern[i], '*'); };
    const auto any = [&](std::size_t i) { return IsWildcard(pattern[i], '?'); };
    while (n < name.size()) {
        if (p < pattern.size() && star(p)) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (any(p) || same(name[n], pattern[p]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && star(p)) ++p;
    return p == pattern.size();
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

}  // namespace

FilePattern::FilePattern(std::string_view pattern) {
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string_view::npos) end = pattern.size();
        const std::string_view one = kernel::Trim(pattern.substr(start, end - start), " ");
        start = end + 1;
        if (one.empty()) continue;
        std::string folded = FoldCase(one);
        // A trailing ".*" also matches names without an extension, so "*.*"
        // lists every file and "readme.*" finds "README".
        if (folded.size() >= 2 && folded.compare(folded.size() - 2, 2, ".*") == 0)
            alternatives_.push_back(folded.substr(0, folded.size() - 2));
        alternatives_.push_back(std::move(folded));
    }
    all_ = std::any_of(alternatives_.begin(), alternatives_.end(), [](const std::string& a) {
        return !a.empty() && a.find_first_not_of('*') == std::string::npos;
    });
}

bool FilePattern::Matches(std::string_view name) const {
    if (name.empty()) return false;
    if (all_) return true;
    if (IsAscii(name)) {
        // One byte is one character: no folded copy and no splitting.
        const auto same = [](char n, char p) { return AsciiLowerByte(n) == p; };
        for (const std::string& one : alternatives_)
            if (Wildcard(name, std::string_view(one), same)) return true;
        return false;
    }
    const std::string foldedName = FoldCase(name);
    const auto nameChars = Characters(foldedName);
    const auto same = [](std::string_view n, std::string_view p) { return n == p; };
    for (const std::string& one : alternatives_) {
        const auto patternChars = Characters(one);
        if (Wildcard(nameChars, patternChars, same)) return true;
    }
    return false;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) { return FilePattern(pattern).Matches(name); }

}  // namespace platform
