#pragma once
// The file system as the programs see it: Windows paths ("C:\Temp\a.txt",
// "c:/temp/A.TXT") over folders of the host. Drive letters map to host
// folders; names are found without regard to letter case, as Windows does.
//
// All texts are UTF-8. Paths given to the interface may use '\' or '/';
// paths returned use '\' and keep the letter case found on disk.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

// What failed, in the terms a Windows program would see.
enum class FsError {
    None,
    FileNotFound,      // the last name is missing
    PathNotFound,      // a folder on the way is missing, or no such drive
    AccessDenied,
    AlreadyExists,
    NotEmpty,          // removing a folder that still has entries
    InvalidName,       // characters Windows refuses, or an empty name
    DeviceNotReady,    // a drive without a medium
    DiskFull,          // no room left for what is written
    Other,
};

struct FsStatus {
    FsError error = FsError::None;
    explicit operator bool() const { return error == FsError::None; }
};

// GetDriveTypeA codes.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct DriveEntry {
    char letter = 'C';                 // upper case
    std::filesystem::path hostRoot;    // the host folder the drive's root stands for
    std::string label;                 // volume label, may be empty
};

struct DirEntry {
    std::string name;                  // as on disk
    bool isFolder = false;
    bool hidden = false;               // name starts with '.' on the host
    std::uint64_t length = 0;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // Drives, in letter order.
    virtual std::vector<DriveEntry> Drives() const = 0;
    // GetDriveTypeA of a root such as "C:\"; NoRootDir for an unmapped letter.
    virtual DriveType GetDriveType(std::string_view root) const = 0;

    // Host path of a Windows path, each existing component matched without
    // regard to case (an exact match wins); components that do not exist are
    // kept as given, so the result can name a file about to be created.
    // Empty when the path is malformed or its drive is not mapped.
    virtual std::optional<std::filesystem::path> ToHost(std::string_view windowsPath) const = 0;
    // Windows path of a host path; empty when no drive covers it.
    virtual std::optional<std::string> ToWindows(const std::filesystem::path& hostPath) const = 0;
    // Canonical Windows form: drive letter upper case, '\' separators,
    // "." and ".." resolved, letter case as on disk where the name exists.
    virtual std::optional<std::string> Canonical(std::string_view windowsPath) const = 0;

    virtual bool FileExists(std::string_view path) const = 0;
    virtual bool FolderExists(std::string_view path) const = 0;
    virtual std::optional<std::uint64_t> FileLength(std::string_view path) const = 0;

    // Entries of a folder, hidden ones included, "." and ".." left out,
    // sorted without regard to case. Empty with an error for a missing folder.
    virtual std::vector<DirEntry> List(std::string_view folder, FsError* error = nullptr) const = 0;
    // The same entries for a caller that reads no lengths: a file system may
    // leave every length 0 and so spare itself a look at each file.
    virtual std::vector<DirEntry> ListWithoutLengths(std::string_view folder, FsError* error = nullptr) const {
        return List(folder, error);
    }

    virtual FsStatus CreateFolder(std::string_view path) = 0;
    virtual FsStatus RemoveFolder(std::string_view path) = 0;            // empty folders only
    virtual FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) = 0;
    virtual FsStatus Move(std::string_view from, std::string_view to) = 0;  // rename or move, never replaces
    virtual FsStatus DeleteFile(std::string_view path) = 0;              // for good, no recycle bin

    virtual std::optional<std::string> ReadAll(std::string_view path, FsError* error = nullptr) const = 0;
    // The first `limit` bytes of a file (all of a shorter one), so that a
    // huge or endless file costs no more than the caller wants to read.
    virtual std::optional<std::string> ReadHead(std::string_view path, std::size_t limit,
                                                FsError* error = nullptr) const = 0;
    virtual FsStatus WriteAll(std::string_view path, std::string_view bytes) = 0;  // create or overwrite
};

// Matches a name against a file-list pattern such as "*", "*.jpg" or
// "a?c.txt;*.bmp", without regard to case, the way a Windows file list does.
// Several patterns are separated by ';'; a pattern ending in ".*" also
// matches names without an extension, so "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// A pattern of MatchesPattern read once, for matching many names.
class FilePattern {
public:
    explicit FilePattern(std::string_view pattern);
    bool Matches(std::string_view name) const;

private:
    // The alternatives folded, each ending in ".*" also without that end;
    // `all` when the pattern matches every name ("*", "*.*").
    std::vector<std::string> alternatives_;
    bool all_ = false;
};

// The file system of the process: by default a HostFileSystem over the drive
// map of DriveMap.h (built on first use, creating the emulated Windows folder
// when the default map is in force). Tests and tools may put another in its
// place; passing nullptr goes back to the default. A reference obtained
// before a replacement stays valid until the end of the process.
IFileSystem& FileSystem();
void SetFileSystem(std::shared_ptr<IFileSystem> fileSystem);

}  // namespace platform
PLATFORM_API_END
