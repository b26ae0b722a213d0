#pragma once
// A file system held in memory, for tests: drives, folders and files with
// Windows naming rules (names found without regard to case), no host behind
// it. It records every call it receives and can be told to fail an
// operation the way a real disk would at the worst moment: access denied,
// disk full, a file that vanished between two calls.

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

#include <map>

PLATFORM_API_BEGIN
namespace platform {

// The operations of IFileSystem, for recording and for faults.
enum class FsOperation {
    Drives,
    GetDriveType,
    ToHost,
    ToWindows,
    Canonical,
    FileExists,
    FolderExists,
    FileLength,
    List,
    CreateFolder,
    RemoveFolder,
    CopyFile,
    Move,
    DeleteFile,
    ReadAll,
    ReadHead,
    WriteAll,
};

std::string_view OperationName(FsOperation operation);

class MemoryFileSystem final : public IFileSystem {
public:
    struct Call {
        FsOperation operation;
        std::string path;  // the first path argument as given
        bool operator==(const Call&) const = default;
    };

    // What a fault does when its operation reaches its path.
    enum class FaultKind {
        Fail,    // the operation fails with the fault's error and changes nothing
        Vanish,  // the file or folder is removed first, then the operation runs
    };
    struct Fault {
        FsOperation operation;
        std::string path;  // compared without regard to case; empty: every path
        FaultKind kind = FaultKind::Fail;
        FsError error = FsError::AccessDenied;
        int times = -1;    // how often it strikes; -1: always
    };

    // Set-up, not recorded: drives, folders (with the folders on the way)
    // and files.
    void AddDrive(char letter, std::string label = {}, DriveType type = DriveType::Fixed);
    void AddFolder(std::string_view path);
    void AddFile(std::string_view path, std::string_view bytes);
    // A file's bytes as stored now; empty when there is none.
    std::optional<std::string> Content(std::string_view path) const;

    void Inject(Fault fault) { faults_.push_back(std::move(fault)); }
    void ClearFaults() { faults_.clear(); }
    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The calls of one operation, by path.
    std::vector<std::string> CallsOf(FsOperation operation) const;

    std::vector<DriveEntry> Drives() const override;
    DriveType GetDriveType(std::string_view root) const override;
    // There is no host behind these files: both are always empty.
    std::optional<std::filesystem::path> ToHost(std::string_view windowsPath) const override;
    std::optional<std::string> ToWindows(const std::filesystem::path& hostPath) const override;
    std::optional<std::string> Canonical(std::string_view windowsPath) const override;

    bool FileExists(std::string_view path) const override;
    bool FolderExists(std::string_view path) const override;
    std::optional<std::uint64_t> FileLength(std::string_view path) const override;
    std::vector<DirEntry> List(std::string_view folder, FsError* error = nullptr) const override;

    FsStatus CreateFolder(std::string_view path) override;
    FsStatus RemoveFolder(std::string_view path) override;
    FsStatus CopyFile(std::string_view from, std::string_view to, bool failIfExists) override;
    FsStatus Move(std::string_view from, std::string_view to) override;
    FsStatus DeleteFile(std::string_view path) override;

    std::optional<std::string> ReadAll(std::string_view path, FsError* error = nullptr) const override;
    std::optional<std::string> ReadHead(std::string_view path, std::size_t limit,
                                        FsError* error = nullptr) const override;
    FsStatus WriteAll(std::string_view path, std::string_view bytes) override;

private:
    struct Entry {
        std::string path;  // as created, in its own letter case
        bool folder = false;
        std::string bytes;
    };
    struct DriveInfo {
        std::string label;
        DriveType type = DriveType::Fixed;
    };
    // A path looked up: its key, and what stands in the way.
    struct Lookup {
        FsError error = FsError::None;  // InvalidName or PathNotFound
        std::string key;                // the folded path
        std::string display;            // the path with the case found where names exist
        const Entry* entry = nullptr;   // null: the last name does not exist
    };

    // Records the call and runs the faults that strike it; the error of a
    // failing fault, else None.
    FsError Enter(FsOperation operation, std::string_view path) const;
    Lookup Find(std::string_view path) const;
    void RemoveTree(const std::string& key) const;
    std::optional<std::string> Read(FsOperation operation, std::string_view path, std::size_t limit,
                                    FsError* error) const;

    std::map<char, DriveInfo> drives_;
    // By folded Windows path; roots are not stored. Mutable because a
    // vanishing fault may strike a reading call.
    mutable std::map<std::string, Entry> entries_;
    mutable std::vector<Fault> faults_;
    mutable std::vector<Call> calls_;
};

}  // namespace platform
PLATFORM_API_END
