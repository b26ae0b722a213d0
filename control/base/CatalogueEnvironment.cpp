/*
 * Fills the message catalogue's hooks from the real process: variables through getenv, the
 * executable's folder read from /proc/self/exe, the user's LC_CTYPE locale name, disk tests and
 * whole-file reads, the platform registry instance and the process-wide file system.
 */
#include "control/base/CatalogueEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "control/base/BaseError.h"
#include "control/base/FileName.h"
#include "control/base/PlatformRegistryAccess.h"
#include "control/base/XmlReader.h"
#include "platform/fs/FileSystem.h"

namespace control::base {

std::string RunningProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The error_code overload does not throw, so a failed link read yields an empty folder.
    if (ec || exe.empty()) return {};
    // u8string holds char8_t, so the bytes are copied into a plain std::string unchanged.
    const std::u8string s = exe.parent_path().u8string();
    return std::string(s.begin(), s.end());
}

std::string UserLocaleName() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    // An empty name applies the locale named by the environment and returns its name, or null when
    // it cannot be set.
    const char* user = std::setlocale(LC_CTYPE, "");
    std::string name = user != nullptr ? user : previous;
    // Put back only on a change: previous "C" and user "en_US.UTF-8" restores "C".
    if (name != previous) std::setlocale(LC_CTYPE, previous.c_str());
    return name;
}

CatalogueEnvironment CatalogueEnvironment::Process() {
    CatalogueEnvironment env;
    env.getEnv = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
    env.programFolder = RunningProgramFolder;
    env.localeName = UserLocaleName;
    env.isFolder = [](const std::string& p) { return IsFolder(p); };
    env.isFile = [](const std::string& p) { return IsFile(p); };
    env.readFile = ReadWholeFile;
    env.registry = &PlatformRegistryAccess::Instance();
    env.fileSystem = &platform::FileSystem();
    return env;
}

}  // namespace control::base
