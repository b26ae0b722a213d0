#pragma once
// A small file system with Windows path rules over temporary host folders,
// for tests of the form model and the viewer.

#include "platform/fs/FileSystem.h"

#include <map>

namespace testsupport {

class StandInFileSystem final : public platform::IFileSystem {
public:
    struct Drive {
        std::filesystem::path root;
        std::string label;
        platform::DriveType type = platform::DriveType::Fixed;
    };
    std::map<char, Drive> drives;

    std::vector<platform::DriveEntry> Drives() const override;
    platform::DriveType GetDriveType(std::string_view root) const override;
    std::optional<std::filesystem::path> ToHost(std::string_view windowsPath) const override;
    std::optional<std::string> ToWindows(const std::filesystem::path& hostPath) const override;
    std::optional<std::string> Canonical(std::string_view windowsPath) const override;
    bool FileExists(std::string_view path) const override;
    bool FolderExists(std::string_view path) const override;
    std::optional<std::uint64_t> FileLength(std::string_view path) const override;
    std::vector<platform::DirEntry> List(std::string_view folder, platform::FsError* error) const override;
    platform::FsStatus CreateFolder(std::string_view path) override;
    platform::FsStatus RemoveFolder(std::string_view path) override;
    platform::FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) override;
    platform::FsStatus Move(std::string_view from, std::string_view to) override;
    platform::FsStatus DeleteFile(std::string_view path) override;
    std::optional<std::string> ReadAll(std::string_view path, platform::FsError* error) const override;
    platform::FsStatus WriteAll(std::string_view path, std::string_view bytes) override;
};

// A fresh host folder removed again at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder, creating folders on the way.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;
    std::filesystem::path MakeFolder(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
