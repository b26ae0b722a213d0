/*
 * Implements the system environment: finding and loading modules through the Windows loader,
 * read-only look-ups under HKEY_LOCAL_MACHINE, and the HTML program reported by the shell for a
 * scratch .HTM file. Every registry call opens and closes its key itself, so no handle outlives a
 * call. The look-ups report failure as an empty optional or false rather than an error code;
 * LoadModule and ModuleExport return null and leave the cause to LastError.
 */
#include "control/host/PluginEnvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/modules/LastError.h"
#include "platform/registry/Registry.h"
#include "platform/registry/ShellAssociation.h"

namespace vellora {

using namespace platform;

std::optional<std::string> SystemPluginEnvironment::OwnModulePath() {
    // Maps the stored address to the module that contains it; with no such module there is no
    // path.
    HMODULE own = ModuleFromAddress(ownAddress_);
    if (!own) return std::nullopt;
    std::vector<char> buffer(4096);
    DWORD length = GetModuleFileNameA(own, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result that fills the whole buffer is treated as cut off, so a path of 4096 characters or
    // more yields nothing.
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), length);
}

HMODULE SystemPluginEnvironment::LoadModule(const std::string& path) { return LoadLibraryA(path.c_str()); }

FARPROC SystemPluginEnvironment::ModuleExport(HMODULE module, const char* name) { return GetProcAddress(module, name); }

DWORD SystemPluginEnvironment::LastError() { return GetLastError(); }

std::optional<std::string> SystemPluginEnvironment::MachineValue(std::string_view key, std::string_view name,
                                                                 size_t capacity) {
    HKEY opened = nullptr;
    // The key is opened with read access only.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<char> buffer(capacity);
    DWORD size = static_cast<DWORD>(capacity);
    DWORD type = 0;
    // size goes in as the buffer's capacity and comes back as the number of bytes stored.
    LONG status = RegQueryValueExA(opened, std::string(name).c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(opened);
    // A value larger than capacity fails the query and yields nothing; non-text types are refused,
    // and an expandable string is returned without expanding it.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // The text ends at its first zero byte, whatever the stored size says.
    std::string value(buffer.data(), size);
    // For example, a stored "abc" plus its zero byte has size 4 and comes back as "abc".
    return value.substr(0, value.find('\0'));
}

bool SystemPluginEnvironment::MachineKeyExists(std::string_view key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

std::optional<std::string> SystemPluginEnvironment::MachineSubkey(std::string_view key, DWORD index) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    char name[256];
    DWORD size = sizeof name;
    // Each call opens the key again and reads just one name, so enumeration costs one open per
    // index.
    LONG status = RegEnumKeyExA(opened, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    // An empty name tells the caller to skip this index and go on, while an empty optional ends
    // the enumeration; FurtherCandidates relies on the difference.
    if (status == ERROR_MORE_DATA) return std::string();   // a name too long to open is skipped
    // Past the last subkey the enumeration fails, which yields an empty optional.
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::string(name, size);
}

std::optional<std::string> SystemPluginEnvironment::HtmlProgram() {
    // The scratch file goes into a folder of its own, so that no file of the
    // user's is overwritten or deleted; only what was created here is removed.
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp fills in the six X characters in place, which needs
    // the writable buffer from data().
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellora-XXXXXX";
    if (!mkdtemp(folder.data())) return std::nullopt;
    std::string file = folder + "/temphtml.HTM";
    std::optional<std::string> program;
    // O_EXCL makes the open fail rather than reuse an existing file; the mode lets only the owner
    // read and write it.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        static const char kText[] = "<HTML><\\HTML>";   // written with its zero byte: 14 bytes
        bool written = write(fd, kText, sizeof kText) == static_cast<ssize_t>(sizeof kText);
        close(fd);
        if (written) {
            char result[MAX_PATH] = {};
            // The shell call answers with a value above 32 on success; an empty result is also
            // treated as no program.
            UINT_PTR code = FindExecutableA(WindowsPathOf(file).c_str(), nullptr, result);
            if (code > 32 && result[0]) program = std::string(result);
        }
        // The file is removed before the folder, since rmdir only removes an empty folder.
        unlink(file.c_str());
    }
    // Runs even when the file could not be created, so the folder made by mkdtemp never stays
    // behind.
    rmdir(folder.c_str());
    return program;
}

}  // namespace vellora
