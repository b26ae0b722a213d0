/*
 * Answers FindExecutableA from the registry's file-type associations. The file is resolved and
 * checked on the host, its extension is looked up under HKEY_CLASSES_ROOT for a program
 * identifier, and that identifier's open command is cut down to its program part by ProgramOf.
 */
#include "platform/registry/ShellAssociation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/WindowsPathRules.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/registry/Registry.h"

namespace platform {

namespace {

// The program part of a command line: the quoted text at its start, or
// everything before the first space.
std::string ProgramOf(const std::string& command) {
    // For "\"C:\Program Files\App\app.exe\" \"%1\"" this gives C:\Program Files\App\app.exe, and
    // for "notepad.exe %1" it gives notepad.exe. A quote with no closing quote takes the rest of
    // the line.
    size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    if (command[start] == '"') {
        size_t close = command.find('"', start + 1);
        return command.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    }
    size_t space = command.find(' ', start);
    return command.substr(start, space == std::string::npos ? std::string::npos : space - start);
}

}  // namespace

UINT_PTR FindExecutableA(const char* file, const char* directory, char* result) {
    // Clearing result first leaves it empty on every failure return.
    if (result) result[0] = '\0';
    if (!file || !*file || !result) return SE_ERR_FNF;
    std::string path(file);
    // Any colon or a leading slash counts as absolute. Other paths are joined to directory when
    // one is given.
    bool absolute = path.find(':') != std::string::npos || path[0] == '\\' || path[0] == '/';
    if (!absolute && directory) path = kernel::JoinWindowsPath(directory, path);
    struct stat st {};
    std::string host = HostPathOf(path);
    if (host.empty() || stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return SE_ERR_FNF;

    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("\\/");
    // The dot must come after the last separator, so "C:\dir.d\readme" has no extension and no
    // association.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return SE_ERR_NOASSOC;
    // The extension keeps its dot, as in ".txt", and is used as the key name. That key's default
    // value names the program identifier.
    std::string extension = path.substr(dot);
    auto progId = RegReadString(HKEY_CLASSES_ROOT, extension);
    if (!progId || progId->empty()) return SE_ERR_NOASSOC;
    auto command = RegReadString(HKEY_CLASSES_ROOT, *progId + "\\shell\\open\\command");
    if (!command) return SE_ERR_NOASSOC;
    std::string program = ProgramOf(*command);
    if (program.empty()) return SE_ERR_NOASSOC;
    // The program is cut to MAX_PATH - 1 bytes so the zero byte still fits. Any return value above
    // 32 means success.
    size_t length = std::min<size_t>(program.size(), MAX_PATH - 1);
    std::memcpy(result, program.data(), length);
    result[length] = '\0';
    return 42;
}

}  // namespace platform
