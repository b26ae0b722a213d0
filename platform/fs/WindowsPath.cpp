#include "platform/fs/WindowsPath.h"

#include "kernel/AsciiCase.h"
#include "kernel/Utf8.h"
#include "kernel/WindowsPathRules.h"

namespace platform {

namespace {

constexpr std::size_t kMaxPathBytes = 32767;

using kernel::AppendUtf8;
using kernel::DecodeUtf8;
using kernel::IsPathSeparator;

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
    if (!kernel::IsAsciiLetter(text[0])) {
        result.error = FsError::InvalidName;
        return result;
    }
    result.path.drive = kernel::AsciiUpper(text[0]);
    std::size_t i = 2;
    auto& parts = result.path.components;
    while (i < text.size()) {
        while (i < text.size() && IsPathSeparator(text[i])) ++i;
        std::size_t end = i;
        while (end < text.size() && !IsPathSeparator(text[end])) ++end;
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
