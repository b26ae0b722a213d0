#pragma once
// The three lists that browse the file system: drives, folders, files.
// They work on Windows paths through the platform's file system.

#include "kernel/WindowsPathRules.h"
#include "platform/PlatformApi.h"
#include "platform/forms/Control.h"
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <map>
#include <memory>

PLATFORM_API_BEGIN
namespace platform::forms {

// Drive letter of a path ("c:\x" -> 'C'), or 0 when it starts with none.
using kernel::DriveLetterOf;

// Entries read "c: [LABEL]" (letter in lower case, label in brackets when
// the volume has one) or "c:".
class DriveListBox : public Control {
public:
    DriveListBox(std::string name, IFileSystem& fs);

    // The current entry as the list reports it.
    const std::string& Drive() const { return drive_; }
    // Takes the drive from the first letter of `text`; raises the change
    // event when the drive differs. Fails with PathNotFound for a letter
    // that is not a drive.
    FsError SetDrive(std::string_view text);
    std::function<void()> OnChange;

    // Rereads the drives and their labels.
    void Refresh();
    int ListCount() const { return static_cast<int>(entries_.size()); }
    std::optional<std::string> List(int index) const;
    int ListIndex() const;

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    std::string EntryFor(char letter) const;
    IFileSystem& fs_;
    std::vector<std::pair<char, std::string>> entries_;
    std::string drive_;
};

// The folder list shows the current folder's ancestors and its subfolders.
// Indexes follow the classic scheme: List(-1) is the current folder, -2 its
// parent and so on up to the root; 0 .. ListCount-1 are the subfolders.
class DirListBox : public Control {
public:
    DirListBox(std::string name, IFileSystem& fs);

    // "C:\" for a root, "C:\Temp" otherwise, letter case as on disk.
    const std::string& Path() const { return path_; }
    // Accepts an absolute path, a path relative to the current folder, or a
    // drive entry ("C:" or "C: [LABEL]"), which means that drive's current
    // folder: the last one this list showed on it, else its root. Raises the
    // change event when the folder differs.
    FsError SetPath(std::string_view text);
    std::function<void()> OnChange;
    // The folder SetPath(text) would show, in the form Path() gives, without
    // going there; empty when SetPath would fail. A front end reads that
    // folder ahead (AdoptReading) so that the change itself reads nothing.
    std::optional<std::string> FolderFor(std::string_view text) const;
    const IFileSystem& FileSystem() const { return fs_; }

    void Refresh();
    int ListCount() const { return static_cast<int>(subfolders_.size()); }
    std::optional<std::string> List(int index) const;
    int ListIndex() const { return listIndex_; }
    bool SetListIndex(int index);
    // Lowest valid index: -(number of ancestors + 1).
    int FirstIndex() const { return -static_cast<int>(ancestors_.size()) - 1; }
    // The text a list shows for an entry: a folder's name, or "C:\" for a root.
    std::optional<std::string> EntryText(int index) const;

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    // Whether a listing may come from the reading scope of the action
    // (FolderReading.h) or must be read anew.
    enum class Reading { Shared, Fresh };
    void Reload(Reading reading);
    std::optional<std::string> Resolve(std::string_view text) const;
    IFileSystem& fs_;
    std::string path_;
    std::vector<std::string> ancestors_;   // root first, parent last
    std::vector<std::string> subfolders_;  // full paths
    std::map<char, std::string> driveFolders_;
    int listIndex_ = -1;
};

// The file list shows the files of a folder that match its pattern.
class FileListBox : public Control {
public:
    FileListBox(std::string name, IFileSystem& fs);

    const std::string& Path() const { return path_; }
    // Raises the path-change event when the folder differs.
    FsError SetPath(std::string_view text);
    const std::string& Pattern() const { return pattern_; }
    void SetPattern(std::string pattern);
    // The selected file's name, "" when none is selected.
    std::string FileName() const;
    // A path with a folder points the list at that folder and makes the name
    // the pattern; a bare name or pattern becomes the pattern.
    FsError SetFileName(std::string_view text);

    // Which files show; hidden means a name starting with '.' on the host.
    bool Hidden() const { return hidden_; }
    void SetHidden(bool v);
    bool System() const { return system_; }
    void SetSystem(bool v);

    // Rereads the folder; the selection stays on the same name if it is
    // still there.
    void Refresh();
    int ListCount() const { return static_cast<int>(files_.size()); }
    std::optional<std::string> List(int index) const;
    int ListIndex() const { return listIndex_; }
    bool SetListIndex(int index);
    // The full Windows path of the selected file, "" when none.
    std::string SelectedPath() const;

    std::function<void()> OnPathChange;
    std::function<void()> OnPatternChange;

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    enum class Reading { Shared, Fresh };
    void Reread(std::string_view keep, Reading reading = Reading::Shared);
    const std::string& Name(std::size_t index) const;
    IFileSystem& fs_;
    std::string path_;
    std::string pattern_ = "*.*";
    bool hidden_ = false;
    bool system_ = false;
    // The folder's entries as read, and which of them the list shows.
    std::shared_ptr<const std::vector<DirEntry>> listing_;
    std::vector<std::uint32_t> files_;
    int listIndex_ = -1;
};

}  // namespace platform::forms
PLATFORM_API_END
