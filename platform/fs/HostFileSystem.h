#pragma once
// IFileSystem over folders of the host: each drive letter stands for a host
// folder, Windows paths are resolved to host paths name by name.
//
// Name resolution: a name that exists with exactly the letter case given is
// taken; otherwise the names of the folder that equal it without regard to
// case (FoldCase) are candidates and the first of them in byte order is
// taken, so "readme.TXT" finds "README.txt" and, when both "Readme.txt" and
// "README.txt" exist, always "README.txt".
//
// A drive whose host folder is missing behaves like a drive without a
// medium: every access fails with DeviceNotReady. Host names that hold a
// character Windows refuses (such as ':' or '?') appear with that character
// replaced by a private-use one (HostNameToWindows), and can be named so.
//
// Failures, as a Windows program sees them:
//   malformed path or refused character   InvalidName
//   unmapped drive, missing folder on the
//   way, a file where a folder is expected PathNotFound
//   drive folder missing (no medium)       DeviceNotReady
//   missing last name                      FileNotFound
//   reading, deleting or copying a folder,
//   writing onto a folder or a root, copy
//   of a file onto itself, host EACCES     AccessDenied
//   create over, move onto, copy with
//   failIfExists onto an existing name     AlreadyExists
//   removing a folder with entries         NotEmpty
//   moving a folder to another host file
//   system, disk full, other host errors   Other
// Pipes and devices are never read or written (AccessDenied), so no call
// can block. Copies are written beside the target and then renamed over it,
// so a failed copy leaves the target as it was.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/WindowsPath.h"

PLATFORM_API_BEGIN
namespace platform {

// The Windows error a failed host call stands for.
FsError FsErrorFromErrno(int error);

class HostFileSystem final : public IFileSystem {
public:
    // Where drive types are looked up. The mount table text is asked for on
    // every GetDriveType call, as mounts change while a program runs.
    struct MountSource {
        std::function<std::string()> mountInfo;      // default: /proc/self/mountinfo
        std::filesystem::path sysRoot = "/sys";      // removable flags of block devices
    };

    explicit HostFileSystem(std::vector<DriveEntry> drives);
    HostFileSystem(std::vector<DriveEntry> drives, MountSource mounts);

    std::vector<DriveEntry> Drives() const override;
    DriveType GetDriveType(std::string_view root) const override;

    std::optional<std::filesystem::path> ToHost(std::string_view windowsPath) const override;
    std::optional<std::string> ToWindows(const std::filesystem::path& hostPath) const override;
    std::optional<std::string> Canonical(std::string_view windowsPath) const override;

    bool FileExists(std::string_view path) const override;
    bool FolderExists(std::string_view path) const override;
    std::optional<std::uint64_t> FileLength(std::string_view path) const override;

    std::vector<DirEntry> List(std::string_view folder, FsError* error = nullptr) const override;
    std::vector<DirEntry> ListWithoutLengths(std::string_view folder, FsError* error = nullptr) const override;

    FsStatus CreateFolder(std::string_view path) override;
    FsStatus RemoveFolder(std::string_view path) override;
    FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) override;
    FsStatus Move(std::string_view from, std::string_view to) override;
    FsStatus DeleteFile(std::string_view path) override;

    std::optional<std::string> ReadAll(std::string_view path, FsError* error = nullptr) const override;
    std::optional<std::string> ReadHead(std::string_view path, std::size_t limit,
                                        FsError* error = nullptr) const override;
    FsStatus WriteAll(std::string_view path, std::string_view bytes) override;

    // Makes GetDriveType report `type` for a drive whatever its mount, for
    // scenarios and tests that need a CD-ROM or a network drive.
    void OverrideDriveType(char letter, DriveType type);

    // A Windows path resolved against the disk.
    struct Resolved {
        FsError error = FsError::None;    // None, InvalidName, PathNotFound, AccessDenied, DeviceNotReady
        std::filesystem::path host;       // valid when error is None
        WindowsPath windows;              // names in their letter case on disk where they exist
        bool exists = false;              // the last name exists (a broken link counts)
        bool isRoot = false;
    };
    Resolved Resolve(std::string_view windowsPath) const;

private:
    const DriveEntry* Drive(char letter) const;
    enum class Lengths { Read, Skip };
    std::vector<DirEntry> ListFolder(std::string_view folder, Lengths lengths, FsError* error) const;

    std::vector<DriveEntry> drives_;
    MountSource mounts_;
    std::vector<std::pair<char, DriveType>> typeOverrides_;
};

}  // namespace platform
PLATFORM_API_END
