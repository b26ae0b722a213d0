#pragma once
// The host file system over temporary folders, with drives that a test can
// add at any time and drive types it chooses (a test cannot mount a CD).

#include "platform/fs/HostFileSystem.h"

#include <map>
#include <memory>

namespace testsupport {

class StandInFileSystem final : public platform::IFileSystem {
public:
    struct Drive {
        std::filesystem::path root;
        std::string label;
        platform::DriveType type = platform::DriveType::Fixed;
    };
    std::map<char, Drive> drives;

    std::vector<platform::DriveEntry> Drives() const override { return Host().Drives(); }
    platform::DriveType GetDriveType(std::string_view root) const override;
    std::optional<std::filesystem::path> ToHost(std::string_view p) const override { return Host().ToHost(p); }
    std::optional<std::string> ToWindows(const std::filesystem::path& p) const override { return Host().ToWindows(p); }
    std::optional<std::string> Canonical(std::string_view p) const override { return Host().Canonical(p); }
    bool FileExists(std::string_view p) const override { return Host().FileExists(p); }
    bool FolderExists(std::string_view p) const override { return Host().FolderExists(p); }
    std::optional<std::uint64_t> FileLength(std::string_view p) const override { return Host().FileLength(p); }
    std::vector<platform::DirEntry> List(std::string_view folder, platform::FsError* error) const override {
        return Host().List(folder, error);
    }
    platform::FsStatus CreateFolder(std::string_view p) override { return Host().CreateFolder(p); }
    platform::FsStatus RemoveFolder(std::string_view p) override { return Host().RemoveFolder(p); }
    platform::FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) override {
        return Host().CopyFile(from, to, failIfExists);
    }
    platform::FsStatus Move(std::string_view from, std::string_view to) override { return Host().Move(from, to); }
    platform::FsStatus DeleteFile(std::string_view p) override { return Host().DeleteFile(p); }
    std::optional<std::string> ReadAll(std::string_view p, platform::FsError* error) const override {
        return Host().ReadAll(p, error);
    }
    std::optional<std::string> ReadHead(std::string_view p, std::size_t limit,
                                        platform::FsError* error) const override {
        return Host().ReadHead(p, limit, error);
    }
    platform::FsStatus WriteAll(std::string_view p, std::string_view bytes) override {
        return Host().WriteAll(p, bytes);
    }

private:
    // The host file system for the drives as they are now.
    platform::HostFileSystem& Host() const;
    mutable std::unique_ptr<platform::HostFileSystem> host_;
    mutable std::vector<platform::DriveEntry> built_;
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
