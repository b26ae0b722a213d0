#pragma once
// Windows path syntax and Windows-style comparison of names, without any
// access to the disk.

#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform {

// An absolute Windows path taken apart: "c:/Temp\.\a\..\B.txt" gives drive
// 'C' and the components {"Temp", "B.txt"}.
struct WindowsPath {
    char drive = 0;                      // upper case
    std::vector<std::string> components; // no ".", "..", or empty names
};

struct WindowsPathResult {
    WindowsPath path;
    FsError error = FsError::None;       // None, InvalidName or PathNotFound
};

// Parses an absolute path: a drive letter and a colon, then names separated
// by '\' or '/' (repeats count once). "." is dropped; ".." removes the name
// before it and stays at the root when there is none, as Windows does. "C:"
// alone and "C:name" count from the drive's root. A path without a drive
// (relative, "\name", UNC "\\server\share") is PathNotFound; a name with a
// character Windows refuses (< > : " | ? * or a control character) is
// InvalidName, as is a path longer than 32767 bytes.
WindowsPathResult ParseWindowsPath(std::string_view text);

// "C:\" for a root, else "C:\A\B".
std::string FormatWindowsPath(const WindowsPath& path);

// True when the name holds no character Windows refuses in a file name.
bool IsValidWindowsName(std::string_view name);

// Host names may hold characters a Windows name cannot (':', '?', '\\', a
// control character...). Each of them is shown as the private-use character
// U+F000 plus its code, the convention other Windows layers over POSIX
// file systems use, so every host file can be named. WindowsNameToHost
// undoes it; all other text passes unchanged both ways.
std::string HostNameToWindows(std::string_view hostName);
std::string WindowsNameToHost(std::string_view windowsName);

// Letter case folding used for names: UTF-8 text in, UTF-8 text out, upper
// case letters of the Latin, Greek and Cyrillic alphabets replaced by their
// lower case. Bytes that are not valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view text);

// Equal without regard to letter case (compares FoldCase of both).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Orders names without regard to case; names equal that way are ordered by
// their bytes, so the order is total and fixed.
bool LessIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
PLATFORM_API_END
