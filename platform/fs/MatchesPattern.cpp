// File-list filters: "*", "*.jpg", "a?c.txt;*.bmp".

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

// Classic wildcard match with one backtracking point: linear in practice,
// never worse than name length times pattern length.
bool Wildcard(const std::vector<std::string_view>& name, const std::vector<std::string_view>& pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == "*") {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == "*") ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (name.empty()) return false;
    const std::string foldedName = FoldCase(name);
    const auto nameChars = Characters(foldedName);
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string_view::npos) end = pattern.size();
        const std::string_view one = kernel::Trim(pattern.substr(start, end - start), " ");
        start = end + 1;
        if (one.empty()) continue;
        const std::string folded = FoldCase(one);
        if (Wildcard(nameChars, Characters(folded))) return true;
        // A trailing ".*" also matches names without an extension, so "*.*"
        // lists every file and "readme.*" finds "README".
        if (folded.size() >= 2 && folded.compare(folded.size() - 2, 2, ".*") == 0 &&
            Wildcard(nameChars, Characters(std::string_view(folded).substr(0, folded.size() - 2))))
            return true;
    }
    return false;
}

}  // namespace platform
