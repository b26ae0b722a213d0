/*
 * Turns UTF-8 path text into filesystem paths and back, tidies it lexically, joins and splits
 * folder addresses, and tests what a path names on disk; joining and finding parents both go
 * through NormalizePath.
 */
#include "control/base/FileName.h"

#include <filesystem>
#include <system_error>

namespace control::base {

namespace {
std::filesystem::path ToPath(std::string_view utf8) {
    // Built from a u8string so the bytes are read as UTF-8 whatever the platform's narrow encoding
    // is.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string FromPath(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}
}  // namespace

std::string NormalizePath(std::string_view path) {
    if (path.empty()) return {};
    std::string out = FromPath(ToPath(path).lexically_normal());
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out.empty() ? std::string(1, '.') : out;
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
    std::string rel(relative);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    if (folder.empty()) return NormalizePath(rel);
    std::size_t start = 0;
    while (start < rel.size() && rel[start] == '/') ++start;
    std::string joined(folder);
    if (joined.back() != '/') joined += '/';
    joined.append(rel, start);
    return NormalizePath(joined);
}

std::string ParentFolder(std::string_view path) {
    const std::string tidy = NormalizePath(path);
    const std::size_t slash = tidy.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/x" has its only slash at 0, so its parent is the root.
    if (slash == 0) return "/";
    return tidy.substr(0, slash);
}

bool IsFolder(std::string_view path) {
    if (path.empty()) return false;
    // The error_code overload reports a failure as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(ToPath(path), ec);
}

bool IsFile(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(ToPath(path), ec);
}

bool LooksLikeWindowsPath(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return true;
    }
    return path.starts_with("\\\\");
}

}  // namespace control::base
