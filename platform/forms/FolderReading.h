#pragma once
// One user action reads a folder once. While a FolderReadingScope is open on
// a thread, the folder and file lists on that thread share what they read:
// a folder read once in the scope is not read again, so a folder change
// (the folder list, then the file list it points) or a start-up restore
// (folder, remembered file, every file) costs one reading. Outside any
// scope every read goes to the file system. Scopes nest; the outermost one
// keeps the readings.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform::forms {

using FolderEntries = std::shared_ptr<const std::vector<DirEntry>>;

class FolderReadingScope {
public:
    FolderReadingScope();
    ~FolderReadingScope();
    FolderReadingScope(const FolderReadingScope&) = delete;
    FolderReadingScope& operator=(const FolderReadingScope&) = delete;

private:
    bool outermost_;
};

// The entries of a folder without their lengths: the scope's reading when
// there is one, else a new one (kept by the scope, if any).
FolderEntries ReadFolder(const IFileSystem& fs, std::string_view folder);
// A new reading whatever the scope holds, which then holds this one: for an
// explicit refresh.
FolderEntries RereadFolder(const IFileSystem& fs, std::string_view folder);
// Hands the open scope a reading of `folder` made beforehand, by
// fs.ListWithoutLengths, possibly on another thread: the lists of this
// action use it instead of reading the folder. Without an open scope it is
// dropped.
void AdoptReading(const IFileSystem& fs, std::string_view folder, FolderEntries entries);

}  // namespace platform::forms
PLATFORM_API_END
