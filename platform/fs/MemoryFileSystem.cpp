/*
 * Keeps every folder and file in one map keyed by the folded Windows path. Roots are implied by
 * the drives map and never stored, so a three-character key counts as a folder whenever its drive
 * exists. Each IFileSystem call first passes through Enter, which records it and runs the injected
 * faults. It then resolves its path with Find, which walks the path name by name and restores the
 * letter case stored for each name it finds. Set-up calls and Content bypass Enter.
 */
#include "platform/fs/MemoryFileSystem.h"

#include "kernel/AsciiCase.h"
#include "platform/fs/WindowsPath.h"

#include <algorithm>

namespace platform {
namespace {

// Indexed by FsOperation, so the order here must follow the enum; the assertion below catches a
// missing or extra name but not two names swapped.
constexpr std::string_view kOperationNames[] = {
    "Drives",       "GetDriveType", "ToHost",     "ToWindows", "Canonical", "FileExists",
    "FolderExists", "FileLength",   "List",       "CreateFolder", "RemoveFolder", "CopyFile",
    "Move",         "DeleteFile",   "ReadAll",    "ReadHead",  "WriteAll",
};
static_assert(std::size(kOperationNames) == static_cast<std::size_t>(FsOperation::WriteAll) + 1);

// The key of an entry below `folderKey`, and whether `key` lies below it at all.
bool IsInside(const std::string& key, const std::string& folderKey) {
    // Roots already end in a backslash and other keys get one, so c:\a holds c:\a\b but not c:\ab,
    // and a key never lies inside itself.
    const std::string prefix = folderKey.back() == '\\' ? folderKey : folderKey + "\\";
    return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

std::string ParentKey(const std::string& key) {
    const std::size_t slash = key.rfind('\\');
    // A name right below a root has its last backslash at index 2, so its parent keeps that
    // backslash and equals the root key: c:\a gives c:\, while c:\a\b gives c:\a.
    return slash == 2 ? key.substr(0, 3) : key.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

}  // namespace

std::string_view OperationName(FsOperation operation) { return kOperationNames[static_cast<std::size_t>(operation)]; }

void MemoryFileSystem::AddDrive(char letter, std::string label, DriveType type) {
    // Keyed by the upper-case letter; adding a letter again replaces its label and type and leaves
    // its entries alone.
    drives_[kernel::AsciiUpper(letter)] = {std::move(label), type};
}

void MemoryFileSystem::AddFolder(std::string_view path) {
    WindowsPathResult parsed = ParseWindowsPath(path);
    // An unparsable path is ignored without a report; names that already exist keep their stored
    // letter case, and only missing ones take the case given.
    if (parsed.error != FsError::None) return;
    WindowsPath way{parsed.path.drive, {}};
    for (const std::string& name : parsed.path.components) {
        way.components.push_back(name);
        const std::string display = FormatWindowsPath(way);
        const std::string key = FoldCase(display);
        if (!entries_.count(key)) entries_[key] = {display, true, {}};
    }
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
    WindowsPathResult parsed = ParseWindowsPath(path);
    // A bare root is ignored like an unparsable path; an existing entry with the same folded key
    // is replaced and takes the new letter case.
    if (parsed.error != FsError::None || parsed.path.components.empty()) return;
    WindowsPath folder = parsed.path;
    folder.components.pop_back();
    AddFolder(FormatWindowsPath(folder));
    const std::string display = FormatWindowsPath(parsed.path);
    entries_[FoldCase(display)] = {display, false, std::string(bytes)};
}

std::optional<std::string> MemoryFileSystem::Content(std::string_view path) const {
    // Skips Enter, so checking contents in a test neither trips faults nor adds to Calls.
    const Lookup found = Find(path);
    if (found.entry == nullptr || found.entry->folder) return std::nullopt;
    return found.entry->bytes;
}

std::vector<std::string> MemoryFileSystem::CallsOf(FsOperation operation) const {
    std::vector<std::string> paths;
    for (const Call& call : calls_) {
        if (call.operation == operation) paths.push_back(call.path);
    }
    return paths;
}

FsError MemoryFileSystem::Enter(FsOperation operation, std::string_view path) const {
    // Recorded before any fault runs, so a call that fails still shows up in Calls.
    calls_.push_back({operation, std::string(path)});
    // Faults are tried in injection order: the first matching Fail returns at once and leaves
    // later faults untouched, while a matching Vanish removes the path and its contents and lets
    // later faults strike too.
    for (Fault& fault : faults_) {
        if (fault.operation != operation || fault.times == 0) continue;
        if (!fault.path.empty() && !EqualsIgnoreCase(fault.path, path)) continue;
        // Only positive counts go down, so -1 strikes forever and 1 strikes once, then sits at 0
        // and is skipped. A Vanish counts as a strike even when the path is already gone.
        if (fault.times > 0) --fault.times;
        if (fault.kind == FaultKind::Fail) return fault.error;
        const Lookup found = Find(path);
        if (found.entry != nullptr) RemoveTree(found.key);
    }
    return FsError::None;
}

// A drive that was not added gives PathNotFound, as does a missing or non-folder name before the
// last. For a stored C:\Docs, c:\DOCS\new.txt gives display C:\Docs\new.txt, a null entry and no
// error when new.txt is missing. After an error, display and key are incomplete.
MemoryFileSystem::Lookup MemoryFileSystem::Find(std::string_view path) const {
    Lookup result;
    WindowsPathResult parsed = ParseWindowsPath(path);
    if (parsed.error != FsError::None) {
        result.error = parsed.error;
        return result;
    }
    if (!drives_.count(parsed.path.drive)) {
        result.error = FsError::PathNotFound;
        return result;
    }
    WindowsPath way{parsed.path.drive, {}};
    const std::size_t count = parsed.path.components.size();
    for (std::size_t i = 0; i < count; ++i) {
        way.components.push_back(parsed.path.components[i]);
        auto it = entries_.find(FoldCase(FormatWindowsPath(way)));
        if (it == entries_.end()) {
            if (i + 1 < count) result.error = FsError::PathNotFound;
            break;
        }
        if (i + 1 < count && !it->second.folder) {
            result.error = FsError::PathNotFound;
            break;
        }
        way.components.back() = NameOf(it->second.path);
        if (i + 1 == count) result.entry = &it->second;
    }
    result.display = FormatWindowsPath(way);
    result.key = FoldCase(result.display);
    return result;
}

void MemoryFileSystem::RemoveTree(const std::string& key) const {
    // One pass over the whole map, erasing the entry and everything below it.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first == key || IsInside(it->first, key)) it = entries_.erase(it);
        else ++it;
    }
}

std::vector<DriveEntry> MemoryFileSystem::Drives() const {
    // The result of Enter is ignored, so a Fail fault cannot change the list; drives come out in
    // ascending letter order.
    Enter(FsOperation::Drives, {});
    std::vector<DriveEntry> drives;
    for (const auto& [letter, info] : drives_) drives.push_back({letter, {}, info.label});
    return drives;
}

DriveType MemoryFileSystem::GetDriveType(std::string_view root) const {
    // Any fault makes the drive look absent. Only the drive letter of root is used, so any path on
    // a known drive gives its type.
    if (Enter(FsOperation::GetDriveType, root) != FsError::None) return DriveType::NoRootDir;
    WindowsPathResult parsed = ParseWindowsPath(root);
    if (parsed.error != FsError::None) return DriveType::NoRootDir;
    auto it = drives_.find(parsed.path.drive);
    return it == drives_.end() ? DriveType::NoRootDir : it->second.type;
}

std::optional<std::filesystem::path> MemoryFileSystem::ToHost(std::string_view windowsPath) const {
    // Recorded so tests can see the call, but the result is empty whatever the faults.
    Enter(FsOperation::ToHost, windowsPath);
    return std::nullopt;
}

std::optional<std::string> MemoryFileSystem::ToWindows(const std::filesystem::path& hostPath) const {
    Enter(FsOperation::ToWindows, hostPath.string());
    return std::nullopt;
}

std::optional<std::string> MemoryFileSystem::Canonical(std::string_view windowsPath) const {
    if (Enter(FsOperation::Canonical, windowsPath) != FsError::None) return std::nullopt;
    // Only the folders on the way must exist: a missing last name is kept as given, while each
    // found name takes its stored case.
    const Lookup found = Find(windowsPath);
    if (found.error != FsError::None) return std::nullopt;
    return found.display;
}

bool MemoryFileSystem::FileExists(std::string_view path) const {
    if (Enter(FsOperation::FileExists, path) != FsError::None) return false;
    const Lookup found = Find(path);
    return found.entry != nullptr && !found.entry->folder;
}

bool MemoryFileSystem::FolderExists(std::string_view path) const {
    if (Enter(FsOperation::FolderExists, path) != FsError::None) return false;
    const Lookup found = Find(path);
    if (found.error != FsError::None) return false;
    // A three-character key is a root, and Find has already confirmed that its drive exists.
    const bool root = found.key.size() == 3;
    return root || (found.entry != nullptr && found.entry->folder);
}

std::optional<std::uint64_t> MemoryFileSystem::FileLength(std::string_view path) const {
    if (Enter(FsOperation::FileLength, path) != FsError::None) return std::nullopt;
    const Lookup found = Find(path);
    if (found.entry == nullptr || found.entry->folder) return std::nullopt;
    return found.entry->bytes.size();
}

std::vector<DirEntry> MemoryFileSystem::List(std::string_view folder, FsError* error) const {
    const auto report = [&](FsError e) {
        if (error != nullptr) *error = e;
        return std::vector<DirEntry>{};
    };
    if (FsError e = Enter(FsOperation::List, folder); e != FsError::None) return report(e);
    const Lookup found = Find(folder);
    if (found.error != FsError::None) return report(found.error);
    // A file or a missing name gives PathNotFound.
    if (found.key.size() != 3 && (found.entry == nullptr || !found.entry->folder)) return report(FsError::PathNotFound);
    std::vector<DirEntry> entries;
    for (const auto& [key, entry] : entries_) {
        // IsInside admits every descendant and ParentKey then keeps only direct children; the scan
        // covers the whole map, and folders are listed with length 0.
        if (!IsInside(key, found.key) || ParentKey(key) != found.key) continue;
        entries.push_back({NameOf(entry.path), entry.folder, false, entry.folder ? 0 : entry.bytes.size()});
    }
    // Sorted by name without regard to case, whatever order FoldCase gives the map keys.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return LessIgnoreCase(a.name, b.name); });
    if (error != nullptr) *error = FsError::None;
    return entries;
}

FsStatus MemoryFileSystem::CreateFolder(std::string_view path) {
    if (FsError e = Enter(FsOperation::CreateFolder, path); e != FsError::None) return {e};
    const Lookup found = Find(path);
    if (found.error != FsError::None) return {found.error};
    // Parents must exist, as Find gives PathNotFound otherwise; an existing name of either kind,
    // or a root, gives AlreadyExists.
    if (found.entry != nullptr || found.key.size() == 3) return {FsError::AlreadyExists};
    entries_[found.key] = {found.display, true, {}};
    return {};
}

FsStatus MemoryFileSystem::RemoveFolder(std::string_view path) {
    if (FsError e = Enter(FsOperation::RemoveFolder, path); e != FsError::None) return {e};
    const Lookup found = Find(path);
    if (found.error != FsError::None) return {found.error};
    // A root has no entry, so removing one gives FileNotFound like a missing name; a file gives
    // PathNotFound.
    if (found.entry == nullptr) return {FsError::FileNotFound};
    if (!found.entry->folder) return {FsError::PathNotFound};
    for (const auto& [key, entry] : entries_) {
        if (IsInside(key, found.key)) return {FsError::NotEmpty};
    }
    entries_.erase(found.key);
    return {};
}

FsStatus MemoryFileSystem::CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    // Faults and the record see only the source path, so a fault aimed at the target path never
    // strikes here.
    if (FsError e = Enter(FsOperation::CopyFile, from); e != FsError::None) return {e};
    const Lookup source = Find(from);
    if (source.error != FsError::None) return {source.error};
    if (source.entry == nullptr) return {FsError::FileNotFound};
    if (source.entry->folder) return {FsError::AccessDenied};
    const Lookup target = Find(to);
    if (target.error != FsError::None) return {target.error};
    if (target.entry != nullptr && target.entry->folder) return {FsError::AccessDenied};
    if (target.entry != nullptr && failIfExists) return {FsError::AlreadyExists};
    // Copied out first because the assignment below replaces the entry source points at when both
    // paths name the same file.
    const std::string bytes = source.entry->bytes;
    // An existing target keeps its stored letter case; a new one takes the case given.
    const std::string display = target.entry != nullptr ? target.entry->path : target.display;
    entries_[target.key] = {display, false, bytes};
    return {};
}

FsStatus MemoryFileSystem::Move(std::string_view from, std::string_view to) {
    // Faults and the record see only the source path; the target's parent folders must exist.
    if (FsError e = Enter(FsOperation::Move, from); e != FsError::None) return {e};
    const Lookup source = Find(from);
    if (source.error != FsError::None) return {source.error};
    if (source.entry == nullptr) return {FsError::FileNotFound};
    const Lookup target = Find(to);
    if (target.error != FsError::None) return {target.error};
    // A new letter case of the same name is a rename, not a clash.
    if (target.entry != nullptr && target.key != source.key) return {FsError::AlreadyExists};
    // Moving c:\a to c:\a\b lies inside the source and is refused, as the tree would have to
    // contain itself.
    if (IsInside(target.key, source.key)) return {FsError::AccessDenied};
    // Each moved path keeps its tail after the old path behind the target display: moving C:\Docs
    // to D:\Old turns C:\Docs\a.txt into D:\Old\a.txt.
    const std::size_t oldLength = source.entry->path.size();
    std::vector<std::pair<std::string, Entry>> moved;
    // Entries are gathered and erased before any is inserted. Inserting while walking could meet
    // the new keys again. A rename that changes only letter case also has to free its old key,
    // which is the same as its new one.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first == source.key || IsInside(it->first, source.key)) {
            Entry entry = it->second;
            entry.path = target.display + entry.path.substr(oldLength);
            moved.emplace_back(FoldCase(entry.path), std::move(entry));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, entry] : moved) entries_[key] = std::move(entry);
    return {};
}

FsStatus MemoryFileSystem::DeleteFile(std::string_view path) {
    if (FsError e = Enter(FsOperation::DeleteFile, path); e != FsError::None) return {e};
    const Lookup found = Find(path);
    if (found.error != FsError::None) return {found.error};
    if (found.entry == nullptr) return {FsError::FileNotFound};
    if (found.entry->folder) return {FsError::AccessDenied};
    entries_.erase(found.key);
    return {};
}

std::optional<std::string> MemoryFileSystem::Read(FsOperation operation, std::string_view path, std::size_t limit,
                                                  FsError* error) const {
    const auto report = [&](FsError e) -> std::optional<std::string> {
        if (error != nullptr) *error = e;
        return std::nullopt;
    };
    // Records the operation passed in, so ReadAll and ReadHead stay apart in Calls and in faults.
    if (FsError e = Enter(operation, path); e != FsError::None) return report(e);
    const Lookup found = Find(path);
    if (found.error != FsError::None) return report(found.error);
    // A root comes back from Find without an entry and gives AccessDenied rather than
    // FileNotFound.
    if (found.entry == nullptr) return report(found.key.size() == 3 ? FsError::AccessDenied : FsError::FileNotFound);
    if (found.entry->folder) return report(FsError::AccessDenied);
    if (error != nullptr) *error = FsError::None;
    // substr clamps limit, so npos or a limit beyond the size returns every byte.
    return found.entry->bytes.substr(0, limit);
}

std::optional<std::string> MemoryFileSystem::ReadAll(std::string_view path, FsError* error) const {
    return Read(FsOperation::ReadAll, path, std::string::npos, error);
}

std::optional<std::string> MemoryFileSystem::ReadHead(std::string_view path, std::size_t limit, FsError* error) const {
    return Read(FsOperation::ReadHead, path, limit, error);
}

FsStatus MemoryFileSystem::WriteAll(std::string_view path, std::string_view bytes) {
    if (FsError e = Enter(FsOperation::WriteAll, path); e != FsError::None) return {e};
    const Lookup found = Find(path);
    if (found.error != FsError::None) return {found.error};
    // Creates or replaces the whole file; missing parents give PathNotFound through Find, and an
    // existing file keeps its stored letter case.
    if (found.key.size() == 3 || (found.entry != nullptr && found.entry->folder)) return {FsError::AccessDenied};
    const std::string display = found.entry != nullptr ? found.entry->path : found.display;
    entries_[found.key] = {display, false, std::string(bytes)};
    return {};
}

}  // namespace platform
