/*
 * Windows-style module loading over the host's dlopen, dlsym and dladdr. Each dlopen handle gets
 * one ModuleRecord in g_modules, and the HMODULE handed out is that record's address; a handle is
 * accepted only while its dlopen handle is still a key of the map, checked under g_mutex.
 * LoadLibraryA and ModuleFromAddress create records, FreeLibrary counts loads down and drops the
 * record with dlclose at zero, and GetProcAddress and GetModuleFileNameA only read them. Paths
 * cross between Windows and host form through the file system picked by SetModuleFileSystem, read
 * under the same mutex.
 */
#include "platform/modules/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/modules/LastError.h"

namespace platform {

struct ModuleRecord {
    void* handle = nullptr;      // from dlopen; null for the program itself
    std::string hostPath;
    // A record made by ModuleFromAddress starts at 0, so FreeLibrary refuses it until LoadLibraryA
    // loads the same module.
    int loads = 0;               // loads through LoadLibraryA not yet freed
};

namespace {

std::mutex g_mutex;
const IFileSystem* g_fileSystem = nullptr;   // set for tests and tools; else the process's
std::map<void*, std::unique_ptr<ModuleRecord>> g_modules;   // by dlopen handle

// Callers hold g_mutex, so SetModuleFileSystem cannot swap the file system while a path is being
// mapped.
const IFileSystem& Mapping() { return g_fileSystem ? *g_fileSystem : FileSystem(); }

std::string MapToHost(std::string_view windowsPath) {
    if (auto host = Mapping().ToHost(windowsPath)) return host->string();
    return {};
}

// A path no drive covers keeps its text with slashes turned, e.g. "/opt/x/lib.so" comes back as
// "\opt\x\lib.so".
std::string MapToWindows(std::string_view hostPath) {
    if (auto windows = Mapping().ToWindows(std::filesystem::path(hostPath))) return *windows;
    std::string path(hostPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Resolves symlinks and relative parts; when realpath fails the path is returned as given.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    return path;
}

}  // namespace

std::string HostPathOf(std::string_view windowsPath) {
    std::lock_guard lock(g_mutex);
    return MapToHost(windowsPath);
}

std::string WindowsPathOf(std::string_view hostPath) {
    std::lock_guard lock(g_mutex);
    return MapToWindows(hostPath);
}

void SetModuleFileSystem(const IFileSystem* fileSystem) {
    std::lock_guard lock(g_mutex);
    g_fileSystem = fileSystem;
}

HMODULE LoadLibraryA(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    std::string host = MapToHost(path);
    struct stat st {};
    if (host.empty() || stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A name without a folder would make the host loader search its own
    // folders; a Windows program means the current folder here.
    if (host.find('/') == std::string::npos) host = "./" + host;
    // RTLD_NOW binds every symbol at once, so a library with unresolved symbols fails here and is
    // reported as ERROR_BAD_EXE_FORMAT.
    void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    // dlopen of an already loaded file returns the same handle, so a second load finds this record
    // and returns the same HMODULE. Two loads: dlopen counts 1 then 2, dlclose brings it back to
    // 1, loads becomes 2; two FreeLibrary calls take loads to 0 and close the last count. When
    // loads is 0 (a ModuleFromAddress record) this load's count is kept.
    auto& slot = g_modules[handle];
    if (!slot) {
        slot = std::make_unique<ModuleRecord>();
        slot->handle = handle;
        slot->hostPath = RealPath(host);
    } else if (slot->loads > 0) {
        // The host loader counted this load too; one count per module is
        // enough to keep it in place.
        dlclose(handle);
    }
    ++slot->loads;
    return slot.get();
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard lock(g_mutex);
    // The loads check rejects records made by ModuleFromAddress and never loaded through
    // LoadLibraryA.
    if (!module || !g_modules.count(module->handle) || module->loads <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--module->loads == 0) {
        // Copied first because erase destroys the record that module points to.
        void* handle = module->handle;
        g_modules.erase(handle);
        dlclose(handle);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* handle = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (module && !g_modules.count(module->handle)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A null module looks the symbol up in the program's global scope; the lock is dropped
        // before dlsym so the lookup does not hold it.
        handle = module ? module->handle : dlopen(nullptr, RTLD_NOW);
    }
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc;
    static_assert(sizeof proc == sizeof symbol);
    // Copying the bytes turns the object pointer from dlsym into a function pointer without
    // casting between the two kinds; the static_assert guards the sizes.
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    std::string host;
    std::string windows;
    {
        std::lock_guard lock(g_mutex);
        if (module) {
            if (!g_modules.count(module->handle)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return 0;
            }
            host = module->hostPath;
        } else {
            host = RealPath("/proc/self/exe");
        }
        windows = MapToWindows(host);
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With "C:\a.dll" (8 chars) and size 8, seven chars and a zero byte are written and 8 is
    // returned; size 9 copies all and returns 8.
    if (windows.size() >= size) {
        std::memcpy(buffer, windows.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, windows.c_str(), windows.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(windows.size());
}

HMODULE ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    // RTLD_NOLOAD yields a handle only for a module already in the process and never loads one.
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    // The program itself does not open by its name; it is the null name.
    if (!handle && RealPath(info.dli_fname) == RealPath("/proc/self/exe")) handle = dlopen(nullptr, RTLD_NOW);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto& slot = g_modules[handle];
    if (!slot) {
        slot = std::make_unique<ModuleRecord>();
        slot->handle = handle;
        std::string name = info.dli_fname;
        // A name without '/' is taken as the program itself, so its path comes from
        // /proc/self/exe.
        slot->hostPath = RealPath(name.find('/') == std::string::npos ? "/proc/self/exe" : name);
    } else {
        dlclose(handle);   // the RTLD_NOLOAD open counted once more
    }
    return slot.get();
}

}  // namespace platform
