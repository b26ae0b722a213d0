#pragma once
// Windows path syntax as plain text rules: separators, drive letters,
// joining a folder and a name, splitting a path into folder and name.
// Nothing here looks at a disk.

#include <string>
#include <string_view>

namespace kernel {

// Windows accepts '/' wherever it accepts '\'.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool EndsWithPathSeparator(std::string_view path);

// The drive letter of "C:..." in upper case; 0 when the path names none.
char DriveLetterOf(std::string_view path);

// "C:\Temp" + "a.txt" gives "C:\Temp\a.txt". No '\' is added after a folder
// that already ends in a separator (a drive's root), nor to an empty folder.
std::string JoinWindowsPath(std::string_view folder, std::string_view name);

// A path cut at its last separator: "C:\Temp\a.txt" gives "C:\Temp" and
// "a.txt". The folder keeps its separator where it is a root ("C:\a" gives
// "C:\", "\a" gives "\"); "C:a" gives "C:" and "a"; a bare name has an
// empty folder and `hasFolder` false.
struct WindowsPathSplit {
    std::string_view folder;
    std::string_view name;
    bool hasFolder = false;
};
WindowsPathSplit SplitWindowsPath(std::string_view path);

}  // namespace kernel
