/*
 * Applies Windows path syntax to plain strings: drive letters, separators, joining, splitting and
 * normalising. All of it works on bytes and accepts both '\' and '/' as separators, and only ASCII
 * letters count as drive letters. NormaliseWindowsPath builds a WindowsPath that FormatWindowsPath
 * turns back into text with '\' separators and the upper-case drive.
 */
#include "kernel/WindowsPathRules.h"

#include "kernel/AsciiCase.h"

namespace kernel {

bool EndsWithPathSeparator(std::string_view path) { return !path.empty() && IsPathSeparator(path.back()); }

char DriveLetterOf(std::string_view path) {
    // Only the first two characters are examined, so "c:" and "c:\x" alike give 'C', while "1:"
    // gives 0.
    if (path.size() < 2 || path[1] != ':' || !IsAsciiLetter(path[0])) return 0;
    return AsciiUpper(path[0]);
}

std::string JoinWindowsPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gives the name alone, and a folder already ending in '/' keeps that
    // separator instead of gaining '\'.
    if (!path.empty() && !IsPathSeparator(path.back())) path += '\\';
    path += name;
    return path;
}

WindowsPathSplit SplitWindowsPath(std::string_view path) {
    WindowsPathSplit split;
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos) {
        if (DriveLetterOf(path) == 0) {
            split.name = path;
            return split;
        }
        // "C:name": the folder is the drive's current folder.
        split.hasFolder = true;
        split.folder = path.substr(0, 2);
        split.name = path.substr(2);
        return split;
    }
    split.hasFolder = true;
    split.name = path.substr(sep + 1);
    // A separator at 0 ("\a") or right after a drive letter ("C:\a") is a root, which the folder
    // keeps; elsewhere the separator is dropped, so "C:\Temp\a.txt" gives folder "C:\Temp".
    const bool root = sep == 0 || (sep == 2 && DriveLetterOf(path) != 0);
    split.folder = path.substr(0, root ? sep + 1 : sep);
    return split;
}

bool IsRefusedInWindowsName(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes 0x80 and above, as in UTF-8 names, pass; only control characters below 0x20 and the
    // listed ASCII punctuation are refused.
    if (c < 0x20) return true;
    switch (c) {
        case '<': case '>': case ':': case '"': case '|': case '?': case '*': case '\\': case '/':
            return true;
        default:
            return false;
    }
}

bool IsValidWindowsName(std::string_view name) {
    for (const char c : name)
        if (IsRefusedInWindowsName(c)) return false;
    return true;
}

NormalisedWindowsPath NormaliseWindowsPath(std::string_view text) {
    NormalisedWindowsPath result;
    if (text.size() > kMaxWindowsPathBytes) {
        result.error = WindowsPathError::InvalidName;
        return result;
    }
    // Anything whose second byte is not ':' (relative paths, "\name", UNC) is reported as NoDrive
    // before the letter itself is checked.
    if (text.size() < 2 || text[1] != ':') {
        result.error = WindowsPathError::NoDrive;
        return result;
    }
    if (!IsAsciiLetter(text[0])) {
        result.error = WindowsPathError::InvalidName;
        return result;
    }
    result.path.drive = AsciiUpper(text[0]);
    auto& parts = result.path.components;
    std::size_t i = 2;
    while (i < text.size()) {
        while (i < text.size() && IsPathSeparator(text[i])) ++i;
        std::size_t end = i;
        while (end < text.size() && !IsPathSeparator(text[end])) ++end;
        const std::string_view name = text.substr(i, end - i);
        i = end;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // ".." at the root is ignored rather than an error, so "C:\..\a" gives {"a"}.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // Each name is checked as it is met, so "C:\a*\..\b" fails even though ".." would later
        // remove "a*".
        if (!IsValidWindowsName(name)) {
            result.error = WindowsPathError::InvalidName;
            parts.clear();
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
    // The root alone formats as "C:\", never as a bare "C:".
    if (path.components.empty()) return out + '\\';
    for (const auto& name : path.components) {
        out += '\\';
        out += name;
    }
    return out;
}

}  // namespace kernel
