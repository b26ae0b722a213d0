#pragma once
// The shell's answer to "which program opens this file", read from the
// file-type associations under HKEY_CLASSES_ROOT: the extension's key names
// a program identifier, whose "shell\open\command" holds the command line.

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

constexpr UINT_PTR SE_ERR_FNF = 2;
constexpr UINT_PTR SE_ERR_PNF = 3;
constexpr UINT_PTR SE_ERR_OOM = 8;
constexpr UINT_PTR SE_ERR_NOASSOC = 31;

// Writes the program's path (at most MAX_PATH bytes with the zero byte) into
// result and answers a value greater than 32; on failure result is empty and
// the answer is an SE_ERR_ code. The file must exist.
UINT_PTR FindExecutableA(const char* file, const char* directory, char* result);

}  // namespace platform
PLATFORM_API_END
