#pragma once
// Windows path syntax and Windows-style comparison of names, without any
// access to the disk.

#include <string>
#include <string_view>
#include <vector>

#include "kernel/LetterCase.h"
#include "kernel/WindowsPathRules.h"
#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform {

using kernel::FormatWindowsPath;
using kernel::IsValidWindowsName;
using kernel::WindowsPath;

struct WindowsPathResult {
    WindowsPath path;
    FsError error = FsError::None;       // None, InvalidName or PathNotFound
};

// kernel::NormaliseWindowsPath with its errors as the file system reports
// them: a path without a drive is PathNotFound.
WindowsPathResult ParseWindowsPath(std::string_view text);

// Host names may hold characters a Windows name cannot (':', '?', '\\', a
// control character...). Each of them is shown as the private-use character
// U+F000 plus its code, the convention other Windows layers over POSIX
// file systems use, so every host file can be named. WindowsNameToHost
// undoes it; all other text passes unchanged both ways.
std::string HostNameToWindows(std::string_view hostName);
std::string WindowsNameToHost(std::string_view windowsName);

// Names compare without regard to letter case by the kernel's rules.
using kernel::EqualsIgnoreCase;
using kernel::FoldCase;
using kernel::LessIgnoreCase;

}  // namespace platform
PLATFORM_API_END
