#pragma once
// Windows path syntax as plain text rules: separators, drive letters,
// names Windows refuses, joining a folder and a name, splitting a path into
// folder and name, and an absolute path taken apart with "." and ".."
// resolved. Nothing here looks at a disk.

#include <string>
#include <string_view>
#include <vector>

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

// The characters Windows refuses in a file name: < > : " | ? * \ / and
// the control characters.
bool IsRefusedInWindowsName(char c);
bool IsValidWindowsName(std::string_view name);

// An absolute Windows path taken apart: "c:/Temp\.\a\..\B.txt" gives drive
// 'C' and the components {"Temp", "B.txt"}.
struct WindowsPath {
    char drive = 0;                      // upper case
    std::vector<std::string> components; // no ".", "..", or empty names
};

enum class WindowsPathError { None, InvalidName, NoDrive };
struct NormalisedWindowsPath {
    WindowsPath path;
    WindowsPathError error = WindowsPathError::None;
};

inline constexpr std::size_t kMaxWindowsPathBytes = 32767;

// Takes apart an absolute path: a drive letter and a colon, then names
// separated by '\' or '/' (repeats count once). "." is dropped; ".." removes
// the name before it and stays at the root when there is none, as Windows
// does. "C:" alone and "C:name" count from the drive's root. A path without
// a drive (relative, "\name", UNC "\\server\share") is NoDrive; a refused
// character in a name, a drive that is not a letter, or a path longer than
// kMaxWindowsPathBytes is InvalidName. On an error the components are empty.
NormalisedWindowsPath NormaliseWindowsPath(std::string_view text);

// "C:\" for a root, else "C:\A\B".
std::string FormatWindowsPath(const WindowsPath& path);

}  // namespace kernel
