#pragma once
// What the message catalogue asks of the world around it, gathered so that
// tests and fuzzers can stand in for each part. The defaults use the real
// process: its environment, its executable, the locale, the disk, the
// registry and the drive map.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "control/base/RegistryAccess.h"

namespace platform {
class IFileSystem;
}

namespace control::base {

struct CatalogueEnvironment {
    // An environment variable, empty when it is not set.
    std::function<std::optional<std::string>(const char* name)> getEnv;
    // The folder of the running program's executable (UTF-8), empty when unknown.
    std::function<std::string()> programFolder;
    // The user's default locale name for character classification.
    std::function<std::string()> localeName;
    // Folder and file tests, and reading a whole file; on the disk by default.
    std::function<bool(const std::string& path)> isFolder;
    std::function<bool(const std::string& path)> isFile;
    // The bytes of a whole file; a BaseError when it cannot be read. Held as
    // a hook so fuzzers can serve files from memory.
    std::function<std::string(const std::string& path)> readFile;

    // The registry; nullptr reads as an empty registry.
    const IRegistryAccess* registry = nullptr;
    // Windows paths ("C:\...") to host folders; nullptr: such folders are
    // taken as not present.
    const platform::IFileSystem* fileSystem = nullptr;

    // The environment of the real process: its variables, the platform's
    // registry and the process-wide Windows-path file system (the one in
    // force when this is called).
    static CatalogueEnvironment Process();
};

// The folder of /proc/self/exe, or empty.
std::string RunningProgramFolder();

// The user's default LC_CTYPE locale name: set from the environment, read,
// and the previous setting put back if it differed.
std::string UserLocaleName();

}  // namespace control::base
