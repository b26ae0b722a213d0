#pragma once
// The module loader: LoadLibraryA, GetProcAddress and GetModuleFileNameA over
// the host's dynamic loader. Paths are Windows paths ("C:\Program Files\..."):
// they reach the host through the process-wide file system of
// platform/fs/FileSystem.h and its drive map, unless another file system is
// set with SetModuleFileSystem.

#include <string>
#include <string_view>

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

class IFileSystem;

struct ModuleRecord;
using HMODULE = ModuleRecord*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

// The file system that maps Windows paths to host paths and back in place of
// the process-wide one; null goes back to the process-wide one. The object
// must outlive its use here.
void SetModuleFileSystem(const IFileSystem* fileSystem);

// The mapping in force: a Windows path as a host path (empty when it cannot
// be mapped), and a host path as a Windows path (a host path no drive covers
// comes back with '/' turned into '\' and no drive).
std::string HostPathOf(std::string_view windowsPath);
std::string WindowsPathOf(std::string_view hostPath);

// Loads a module, or counts one more load of a module already loaded (the
// same handle comes back). Null on failure with the last error set:
// ERROR_MOD_NOT_FOUND when the file is missing, ERROR_BAD_EXE_FORMAT when it
// is no loadable library, ERROR_INVALID_PARAMETER for a null or empty path.
HMODULE LoadLibraryA(const char* path);
// Undoes one load; the module leaves the process with its last load.
BOOL FreeLibrary(HMODULE module);
// Null with ERROR_PROC_NOT_FOUND when the module has no such export.
FARPROC GetProcAddress(HMODULE module, const char* name);
// The module's full Windows path, cut to fit the buffer with a zero byte at
// its end. Returns the length copied without the zero byte; when the path
// was cut, returns size and sets ERROR_INSUFFICIENT_BUFFER. A null module
// stands for the program itself.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
// The module whose code or data holds the address, as a module that was
// not loaded through LoadLibraryA (FreeLibrary leaves it in place).
HMODULE ModuleFromAddress(const void* address);

}  // namespace platform
PLATFORM_API_END
