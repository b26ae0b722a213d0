/*
 * Models the drive, folder and file list boxes on top of an IFileSystem. Text a user or script
 * types is resolved to an existing canonical folder before any list changes. DirListBox remembers
 * the last folder visited on each drive and reads a folder's entries for its subfolders.
 * FileListBox filters a folder's entries by pattern and the hidden flag, keeping indices into that
 * listing. Each rebuild resets or restores the selection and then announces List and ListIndex. A
 * path change also runs the OnChange or OnPathChange handler, inside one shared folder reading so
 * a list following another does not read the disk twice.
 */
#include "platform/forms/FileLists.h"

#include <algorithm>

#include "kernel/AsciiCase.h"
#include "platform/forms/FolderReading.h"

namespace platform::forms {
namespace {

using kernel::IsPathSeparator;
using kernel::JoinWindowsPath;

// 'C' gives "C:\".
std::string RootOf(char letter) { return std::string(1, letter) + ":\\"; }

// Drops a trailing separator except after a root ("C:\").
std::string TidyFolder(std::string path) {
    while (path.size() > 3 && IsPathSeparator(path.back())) path.pop_back();
    // A bare "C:" gets its separator back, so a drive root is always "C:\" and three characters
    // long. For example, "C:\Work\\" tidies to "C:\Work".
    if (path.size() == 2 && path[1] == ':') path += '\\';
    return path;
}

// Resolves `candidate` to an existing folder in its canonical form.
FsError ExistingFolder(const IFileSystem& fs, const std::string& candidate, std::string* out) {
    // The checks run from coarse to fine. First the text needs a drive letter. A drive the file
    // system does not know is PathNotFound. A known drive whose root cannot be read is
    // DeviceNotReady. Last, the canonical form must exist as a folder.
    char letter = DriveLetterOf(candidate);
    if (letter == 0) return FsError::PathNotFound;
    if (fs.GetDriveType(RootOf(letter)) == DriveType::NoRootDir) return FsError::PathNotFound;
    if (!fs.FolderExists(RootOf(letter))) return FsError::DeviceNotReady;
    std::optional<std::string> canonical = fs.Canonical(candidate);
    if (!canonical || !fs.FolderExists(*canonical)) return FsError::PathNotFound;
    *out = TidyFolder(*canonical);
    return FsError::None;
}

}  // namespace

// DriveListBox

DriveListBox::DriveListBox(std::string name, IFileSystem& fs)
    : Control(std::move(name), "DriveListBox"), fs_(fs) {
    Refresh();
    // Starts on the first drive listed. With no drives at all, Drive stays empty.
    if (!entries_.empty()) drive_ = entries_.front().second;
}

std::string DriveListBox::EntryFor(char letter) const {
    // Linear search by upper-case letter. An empty string means the drive is not listed.
    for (const auto& [l, text] : entries_) {
        if (l == letter) return text;
    }
    return {};
}

void DriveListBox::Refresh() {
    entries_.clear();
    for (const DriveEntry& d : fs_.Drives()) {
        // Letter 'C' with label "SYSTEM" becomes "c: [SYSTEM]", keyed by 'C'. With no label it is
        // just "c:".
        std::string text(1, kernel::AsciiLower(d.letter));
        text += ':';
        if (!d.label.empty()) text += " [" + d.label + "]";
        entries_.emplace_back(kernel::AsciiUpper(d.letter), std::move(text));
    }
    // If the current drive is still present, Drive takes its new text, since its label may have
    // changed. If it has vanished, Drive keeps its old text and ListIndex becomes -1.
    if (char current = DriveLetterOf(drive_)) {
        std::string text = EntryFor(current);
        if (!text.empty()) Assign(drive_, text, Property::Drive);
    }
    // Sent even when the list is unchanged.
    Notify(Property::List);
}

FsError DriveListBox::SetDrive(std::string_view text) {
    // Only the first character is used, so "d:\temp" and "D" both select drive D.
    if (text.empty() || !kernel::IsAsciiLetter(text[0])) return FsError::PathNotFound;
    // Re-enumerates first, so a drive added since the last refresh can be chosen.
    Refresh();
    std::string entry = EntryFor(kernel::AsciiUpper(text[0]));
    if (entry.empty()) return FsError::PathNotFound;
    // Compared by letter, so a label change alone updates Drive without running OnChange.
    const bool changed = DriveLetterOf(entry) != DriveLetterOf(drive_);
    Assign(drive_, entry, Property::Drive);
    Notify(Property::ListIndex);
    if (changed && OnChange) OnChange();
    return FsError::None;
}

std::optional<std::string> DriveListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) return std::nullopt;
    return entries_[static_cast<std::size_t>(index)].second;
}

// Not stored; it is recomputed from Drive on each call, and is -1 when that drive is no longer
// listed.
int DriveListBox::ListIndex() const {
    char current = DriveLetterOf(drive_);
    for (int i = 0; i < ListCount(); ++i) {
        if (entries_[static_cast<std::size_t>(i)].first == current) return i;
    }
    return -1;
}

std::vector<std::string> DriveListBox::PropertyNames() const {
    std::vector<std::string> names = Control::PropertyNames();
    // The control's own names come before the common ones. The List(i) names are appended after
    // them.
    names.insert(names.begin(), {"Drive", "ListIndex", "ListCount"});
    for (int i = 0; i < ListCount(); ++i) names.push_back("List(" + std::to_string(i) + ")");
    return names;
}

std::optional<PropertyValue> DriveListBox::GetProperty(std::string_view name) const {
    if (name == "Drive") return drive_;
    if (name == "ListIndex") return std::int64_t{ListIndex()};
    if (name == "ListCount") return std::int64_t{ListCount()};
    if (auto index = ParseIndexedName(name, "List")) {
        if (*index < 0 || *index >= ListCount()) return std::nullopt;
        // The range check above guarantees List returns a value here.
        return *List(static_cast<int>(*index));
    }
    return Control::GetProperty(name);
}

SetResult DriveListBox::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Drive") return SetDrive(text) == FsError::None ? SetResult::Ok : SetResult::Refused;
    if (name == "ListIndex") {
        auto value = ParseInt(text);
        if (!value) return SetResult::BadValue;
        // The clamp keeps a huge input from wrapping when narrowed to int. Both clamp ends lie
        // outside List's range, so "-7" or "99" end as Refused.
        auto entry = List(static_cast<int>(std::clamp<std::int64_t>(*value, -1, ListCount())));
        if (!entry) return SetResult::Refused;
        return SetDrive(*entry) == FsError::None ? SetResult::Ok : SetResult::Refused;
    }
    // Any well-formed List(n) is read-only, whether or not n is in range.
    if (name == "ListCount" || ParseIndexedName(name, "List")) return SetResult::ReadOnly;
    return Control::SetProperty(name, text);
}

// DirListBox

DirListBox::DirListBox(std::string name, IFileSystem& fs) : Control(std::move(name), "DirListBox"), fs_(fs) {}

// "D:" or "D: [label]" goes to the folder last visited on D if it still exists, else D's root.
// "D:\x" is taken as is. "D:x" is relative to D's remembered folder, or to its root. Text with no
// letter needs a current path. "\x" then keeps the current drive, and anything else joins the
// current folder.
std::optional<std::string> DirListBox::Resolve(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    char letter = DriveLetterOf(text);
    if (letter != 0) {
        std::string_view rest = text.substr(2);
        if (rest.empty() || rest.front() == ' ') {
            auto it = driveFolders_.find(letter);
            if (it != driveFolders_.end() && fs_.FolderExists(it->second)) return it->second;
            return RootOf(letter);
        }
        if (IsPathSeparator(rest.front())) return std::string(text);
        auto it = driveFolders_.find(letter);
        return JoinWindowsPath(it != driveFolders_.end() ? it->second : RootOf(letter), rest);
    }
    if (path_.empty()) return std::nullopt;
    if (IsPathSeparator(text.front())) {
        // Two leading separators are refused.
        if (text.size() > 1 && IsPathSeparator(text[1])) return std::nullopt;  // no network paths
        return std::string(path_.substr(0, 2)) + std::string(text);
    }
    return JoinWindowsPath(path_, text);
}

FsError DirListBox::SetPath(std::string_view text) {
    std::optional<std::string> candidate = Resolve(text);
    if (!candidate) return FsError::PathNotFound;
    std::string folder;
    if (FsError e = ExistingFolder(fs_, *candidate, &folder); e != FsError::None) return e;
    // Remembered even when the folder is already current, so a later "D:" returns to it.
    driveFolders_[DriveLetterOf(folder)] = folder;
    // Same folder: no reload and no events.
    if (folder == path_) return FsError::None;
    // The handlers of the change read the new folder too (the file list
    // follows it): they share this reading.
    FolderReadingScope oneReading;
    // The path is set before the reload so the list describes the new folder. Path is announced
    // after the lists are rebuilt, and OnChange runs last, still inside the shared reading.
    path_ = folder;
    Reload(Reading::Shared);
    Notify(Property::Path);
    if (OnChange) OnChange();
    return FsError::None;
}

// Same resolution as SetPath, but nothing is changed, not even the per-drive memory.
std::optional<std::string> DirListBox::FolderFor(std::string_view text) const {
    std::optional<std::string> candidate = Resolve(text);
    std::string folder;
    if (!candidate || ExistingFolder(fs_, *candidate, &folder) != FsError::None) return std::nullopt;
    return folder;
}

// Asks for a fresh reading, so a reading shared in the current scope is not reused.
void DirListBox::Refresh() { Reload(Reading::Fresh); }

void DirListBox::Reload(Reading reading) {
    ancestors_.clear();
    subfolders_.clear();
    if (!path_.empty()) {
        // Ancestors: the root, then each folder on the way down.
        std::string walked = path_.substr(0, 3);
        if (path_.size() > 3) {
            ancestors_.push_back(walked);
            std::size_t start = 3;
            while (true) {
                std::size_t sep = path_.find('\\', start);
                if (sep == std::string::npos) break;
                walked = path_.substr(0, sep);
                ancestors_.push_back(walked);
                start = sep + 1;
            }
        }
        const FolderEntries entries = reading == Reading::Fresh ? RereadFolder(fs_, path_) : ReadFolder(fs_, path_);
        for (const DirEntry& e : *entries) {
            // Hidden folders are left out; only subfolders of the current folder are listed at
            // non-negative indices.
            if (e.isFolder && !e.hidden) subfolders_.push_back(JoinWindowsPath(path_, e.name));
        }
    }
    // Every rebuild moves the selection back to the current folder, index -1.
    listIndex_ = -1;
    Notify(Property::List);
    Notify(Property::ListIndex);
}

std::optional<std::string> DirListBox::List(int index) const {
    if (index >= 0) {
        if (index >= ListCount()) return std::nullopt;
        return subfolders_[static_cast<std::size_t>(index)];
    }
    if (index == -1) return path_;
    // -1 is the current folder, -2 its parent, -3 the grandparent. With "C:\A\B", List(-2) is
    // "C:\A", List(-3) is "C:\" and List(-4) is empty.
    std::size_t up = static_cast<std::size_t>(-index - 2);  // 0 = parent
    if (up >= ancestors_.size()) return std::nullopt;
    return ancestors_[ancestors_.size() - 1 - up];
}

std::optional<std::string> DirListBox::EntryText(int index) const {
    std::optional<std::string> full = List(index);
    if (!full) return std::nullopt;
    // Roots are shown whole; other folders show only their last part, so "C:\A\B" shows "B".
    if (full->size() <= 3) return *full;
    return full->substr(full->rfind('\\') + 1);
}

// Selection is only moved here. Path changes only when SetPath is called.
bool DirListBox::SetListIndex(int index) {
    if (index < FirstIndex() || index >= ListCount()) return false;
    Assign(listIndex_, index, Property::ListIndex);
    return true;
}

std::vector<std::string> DirListBox::PropertyNames() const {
    std::vector<std::string> names = Control::PropertyNames();
    names.insert(names.begin(), {"Path", "ListIndex", "ListCount"});
    // Starts at the first negative index, so ancestor entries are listed too.
    for (int i = FirstIndex(); i < ListCount(); ++i) names.push_back("List(" + std::to_string(i) + ")");
    return names;
}

std::optional<PropertyValue> DirListBox::GetProperty(std::string_view name) const {
    if (name == "Path") return path_;
    if (name == "ListIndex") return std::int64_t{listIndex_};
    if (name == "ListCount") return std::int64_t{ListCount()};
    if (auto index = ParseIndexedName(name, "List")) {
        if (*index < FirstIndex() || *index >= ListCount()) return std::nullopt;
        return *List(static_cast<int>(*index));
    }
    return Control::GetProperty(name);
}

SetResult DirListBox::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Path") return SetPath(text) == FsError::None ? SetResult::Ok : SetResult::Refused;
    if (name == "ListIndex") {
        auto value = ParseInt(text);
        if (!value) return SetResult::BadValue;
        if (*value < FirstIndex() || *value >= ListCount()) return SetResult::Refused;
        SetListIndex(static_cast<int>(*value));
        // A script setting ListIndex also raises Click, even when the index is unchanged, as a
        // user's selection would.
        RaiseClick();
        return SetResult::Ok;
    }
    if (name == "ListCount" || ParseIndexedName(name, "List")) return SetResult::ReadOnly;
    return Control::SetProperty(name, text);
}

// FileListBox

FileListBox::FileListBox(std::string name, IFileSystem& fs) : Control(std::move(name), "FileListBox"), fs_(fs) {}

FsError FileListBox::SetPath(std::string_view text) {
    std::string candidate;
    char letter = DriveLetterOf(text);
    // "D:" or "D: [label]" means D's root; unlike DirListBox, no per-drive folder is remembered. A
    // lettered path is taken as given. Other text joins the current path, or fails when there is
    // none yet.
    if (letter != 0 && (text.size() == 2 || text[2] == ' ')) candidate = RootOf(letter);
    else if (letter != 0) candidate = std::string(text);
    else if (!text.empty() && !path_.empty()) candidate = JoinWindowsPath(path_, text);
    else return FsError::PathNotFound;
    std::string folder;
    if (FsError e = ExistingFolder(fs_, candidate, &folder); e != FsError::None) return e;
    if (folder == path_) return FsError::None;
    FolderReadingScope oneReading;
    path_ = folder;
    // An empty keep drops the selection, since the old name need not exist in the new folder.
    Reread({});
    Notify(Property::Path);
    if (OnPathChange) OnPathChange();
    return FsError::None;
}

void FileListBox::SetPattern(std::string pattern) {
    // An identical pattern changes nothing and keeps the selection.
    if (pattern == pattern_) return;
    pattern_ = std::move(pattern);
    Reread({});
    Notify(Property::Pattern);
    if (OnPatternChange) OnPatternChange();
}

// With no selection (-1), List returns empty and the file name is "".
std::string FileListBox::FileName() const { return List(listIndex_).value_or(std::string()); }

FsError FileListBox::SetFileName(std::string_view text) {
    const kernel::WindowsPathSplit split = kernel::SplitWindowsPath(text);
    // When the text carries a folder, that folder becomes Path first. If it fails, the pattern is
    // left untouched. If no name remains after it, the path has changed yet FileNotFound is
    // returned.
    if (split.hasFolder) {
        if (FsError e = SetPath(split.folder); e != FsError::None) return e;
        text = split.name;
    }
    if (text.empty()) return FsError::FileNotFound;
    SetPattern(std::string(text));
    return FsError::None;
}

void FileListBox::SetHidden(bool v) {
    // Rereads only on a real change, trying to keep the same file selected.
    if (Assign(hidden_, v, Property::Hidden)) Reread(FileName());
}

void FileListBox::SetSystem(bool v) {
    if (Assign(system_, v, Property::System)) Reread(FileName());
}

// A fresh reading that keeps the selected name when it is still listed.
void FileListBox::Refresh() { Reread(FileName(), Reading::Fresh); }

void FileListBox::Reread(std::string_view keep, Reading reading) {
    files_.clear();
    listing_.reset();
    if (!path_.empty()) {
        // files_ stores indices into this listing rather than names, so listing_ must stay alive
        // as long as files_ is non-empty.
        listing_ = reading == Reading::Fresh ? RereadFolder(fs_, path_) : ReadFolder(fs_, path_);
        const FilePattern pattern(pattern_);
        const std::vector<DirEntry>& entries = *listing_;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const DirEntry& e = entries[i];
            if (e.isFolder) continue;
            if (e.hidden && !hidden_) continue;
            if (!pattern.Matches(e.name)) continue;
            files_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    listIndex_ = -1;
    if (!keep.empty()) {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            // Reselects the first entry whose name matches keep exactly, case included. Otherwise
            // ListIndex stays -1.
            if (Name(i) == keep) {
                listIndex_ = static_cast<int>(i);
                break;
            }
        }
    }
    Notify(Property::List);
    Notify(Property::ListIndex);
}

// The index must be below files_.size() and listing_ must be set; List checks the range before
// calling this.
const std::string& FileListBox::Name(std::size_t index) const { return (*listing_)[files_[index]].name; }

std::optional<std::string> FileListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) return std::nullopt;
    return Name(static_cast<std::size_t>(index));
}

bool FileListBox::SetListIndex(int index) {
    // -1 is allowed and means no file is selected.
    if (index < -1 || index >= ListCount()) return false;
    Assign(listIndex_, index, Property::ListIndex);
    return true;
}

std::string FileListBox::SelectedPath() const {
    std::string name = FileName();
    // Empty when nothing is selected, rather than the bare folder.
    return name.empty() ? std::string() : JoinWindowsPath(path_, name);
}

std::vector<std::string> FileListBox::PropertyNames() const {
    std::vector<std::string> names = Control::PropertyNames();
    names.insert(names.begin(), {"Path", "Pattern", "FileName", "ListIndex", "ListCount", "Hidden", "System"});
    for (int i = 0; i < ListCount(); ++i) names.push_back("List(" + std::to_string(i) + ")");
    return names;
}

std::optional<PropertyValue> FileListBox::GetProperty(std::string_view name) const {
    if (name == "Path") return path_;
    if (name == "Pattern") return pattern_;
    if (name == "FileName") return FileName();
    if (name == "ListIndex") return std::int64_t{listIndex_};
    if (name == "ListCount") return std::int64_t{ListCount()};
    if (name == "Hidden") return hidden_;
    if (name == "System") return system_;
    if (auto index = ParseIndexedName(name, "List")) {
        if (*index < 0 || *index >= ListCount()) return std::nullopt;
        return *List(static_cast<int>(*index));
    }
    return Control::GetProperty(name);
}

SetResult FileListBox::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Path") return SetPath(text) == FsError::None ? SetResult::Ok : SetResult::Refused;
    if (name == "Pattern") {
        // Any text is accepted as a pattern, so this always reports Ok.
        SetPattern(std::string(text));
        return SetResult::Ok;
    }
    if (name == "FileName") return SetFileName(text) == FsError::None ? SetResult::Ok : SetResult::Refused;
    if (name == "Hidden" || name == "System") {
        auto value = ParseBool(text);
        if (!value) return SetResult::BadValue;
        name == "Hidden" ? SetHidden(*value) : SetSystem(*value);
        return SetResult::Ok;
    }
    if (name == "ListIndex") {
        auto value = ParseInt(text);
        if (!value) return SetResult::BadValue;
        // As with SetListIndex, -1 clears the selection; Click is still raised.
        if (*value < -1 || *value >= ListCount()) return SetResult::Refused;
        SetListIndex(static_cast<int>(*value));
        RaiseClick();
        return SetResult::Ok;
    }
    if (name == "ListCount" || ParseIndexedName(name, "List")) return SetResult::ReadOnly;
    return Control::SetProperty(name, text);
}

}  // namespace platform::forms
