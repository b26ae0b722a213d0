#include "tests/support/StandInFileSystem.h"

#include <algorithm>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using platform::FsError;
using platform::FsStatus;

namespace testsupport {
namespace {

char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Up(c);
    return out;
}

std::vector<std::string> SplitComponents(std::string_view rest) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : rest) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

std::vector<platform::DriveEntry> StandInFileSystem::Drives() const {
    std::vector<platform::DriveEntry> out;
    for (const auto& [letter, d] : drives) out.push_back({letter, d.root, d.label});
    return out;
}

platform::DriveType StandInFileSystem::GetDriveType(std::string_view root) const {
    if (root.size() < 2 || root[1] != ':') return platform::DriveType::NoRootDir;
    auto it = drives.find(Up(root[0]));
    return it == drives.end() ? platform::DriveType::NoRootDir : it->second.type;
}

std::optional<fs::path> StandInFileSystem::ToHost(std::string_view path) const {
    if (path.size() < 2 || path[1] != ':') return std::nullopt;
    auto it = drives.find(Up(path[0]));
    if (it == drives.end()) return std::nullopt;
    fs::path host = it->second.root;
    std::vector<std::string> stack;
    for (const std::string& part : SplitComponents(path.substr(2))) {
        if (part == ".") continue;
        if (part == "..") {
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        stack.push_back(part);
    }
    for (const std::string& part : stack) {
        fs::path exact = host / part;
        std::error_code ec;
        if (fs::exists(exact, ec) || !fs::is_directory(host, ec)) {
            host = exact;
            continue;
        }
        fs::path found;
        for (const auto& entry : fs::directory_iterator(host, ec)) {
            if (Upper(entry.path().filename().string()) == Upper(part)) {
                found = entry.path();
                break;
            }
        }
        host = found.empty() ? exact : found;
    }
    return host;
}

std::optional<std::string> StandInFileSystem::ToWindows(const fs::path& hostPath) const {
    for (const auto& [letter, d] : drives) {
        fs::path rel = hostPath.lexically_relative(d.root);
        if (rel.empty() || *rel.begin() == "..") continue;
        std::string out = std::string(1, letter) + ":\\";
        bool first = true;
        for (const auto& part : rel) {
            if (part == ".") continue;
            if (!first) out += '\\';
            out += part.string();
            first = false;
        }
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> StandInFileSystem::Canonical(std::string_view path) const {
    auto host = ToHost(path);
    if (!host) return std::nullopt;
    return ToWindows(*host);
}

bool StandInFileSystem::FileExists(std::string_view path) const {
    auto host = ToHost(path);
    std::error_code ec;
    return host && fs::is_regular_file(*host, ec);
}

bool StandInFileSystem::FolderExists(std::string_view path) const {
    auto host = ToHost(path);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

std::optional<std::uint64_t> StandInFileSystem::FileLength(std::string_view path) const {
    auto host = ToHost(path);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) return std::nullopt;
    auto size = fs::file_size(*host, ec);
    if (ec) return std::nullopt;
    return size;
}

std::vector<platform::DirEntry> StandInFileSystem::List(std::string_view folder, FsError* error) const {
    std::vector<platform::DirEntry> out;
    auto host = ToHost(folder);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) {
        if (error) *error = FsError::PathNotFound;
        return out;
    }
    for (const auto& entry : fs::directory_iterator(*host, ec)) {
        platform::DirEntry e;
        e.name = entry.path().filename().string();
        e.isFolder = entry.is_directory(ec);
        e.hidden = !e.name.empty() && e.name[0] == '.';
        e.length = e.isFolder ? 0 : entry.file_size(ec);
        out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return Upper(a.name) < Upper(b.name); });
    if (error) *error = FsError::None;
    return out;
}

FsStatus StandInFileSystem::CreateFolder(std::string_view path) {
    auto host = ToHost(path);
    std::error_code ec;
    if (!host) return {FsError::PathNotFound};
    if (fs::exists(*host, ec)) return {FsError::AlreadyExists};
    return fs::create_directory(*host, ec) ? FsStatus{} : FsStatus{FsError::PathNotFound};
}

FsStatus StandInFileSystem::RemoveFolder(std::string_view path) {
    auto host = ToHost(path);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) return {FsError::PathNotFound};
    if (!fs::is_empty(*host, ec)) return {FsError::NotEmpty};
    return fs::remove(*host, ec) ? FsStatus{} : FsStatus{FsError::AccessDenied};
}

FsStatus StandInFileSystem::CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    auto src = ToHost(from), dst = ToHost(to);
    std::error_code ec;
    if (!src || !fs::is_regular_file(*src, ec)) return {FsError::FileNotFound};
    if (!dst || !fs::is_directory(dst->parent_path(), ec)) return {FsError::PathNotFound};
    if (failIfExists && fs::exists(*dst, ec)) return {FsError::AlreadyExists};
    fs::copy_file(*src, *dst, fs::copy_options::overwrite_existing, ec);
    return ec ? FsStatus{FsError::AccessDenied} : FsStatus{};
}

FsStatus StandInFileSystem::Move(std::string_view from, std::string_view to) {
    auto src = ToHost(from), dst = ToHost(to);
    std::error_code ec;
    if (!src || !fs::exists(*src, ec)) return {FsError::FileNotFound};
    if (!dst) return {FsError::PathNotFound};
    if (fs::exists(*dst, ec)) return {FsError::AlreadyExists};
    fs::rename(*src, *dst, ec);
    return ec ? FsStatus{FsError::AccessDenied} : FsStatus{};
}

FsStatus StandInFileSystem::DeleteFile(std::string_view path) {
    auto host = ToHost(path);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) return {FsError::FileNotFound};
    return fs::remove(*host, ec) ? FsStatus{} : FsStatus{FsError::AccessDenied};
}

std::optional<std::string> StandInFileSystem::ReadAll(std::string_view path, FsError* error) const {
    auto host = ToHost(path);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) {
        if (error) *error = FsError::FileNotFound;
        return std::nullopt;
    }
    std::ifstream in(*host, std::ios::binary);
    if (!in) {
        if (error) *error = FsError::AccessDenied;
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (error) *error = FsError::None;
    return bytes;
}

FsStatus StandInFileSystem::WriteAll(std::string_view path, std::string_view bytes) {
    auto host = ToHost(path);
    std::error_code ec;
    if (!host || !fs::is_directory(host->parent_path(), ec)) return {FsError::PathNotFound};
    std::ofstream out(*host, std::ios::binary | std::ios::trunc);
    if (!out) return {FsError::AccessDenied};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? FsStatus{} : FsStatus{FsError::AccessDenied};
}

TempFolder::TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("viewer-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempFolder::Write(const std::string& relative, std::string_view bytes) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

fs::path TempFolder::MakeFolder(const std::string& relative) const {
    fs::path folder = path_ / relative;
    fs::create_directories(folder);
    return folder;
}

}  // namespace testsupport
