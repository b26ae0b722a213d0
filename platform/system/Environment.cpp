/*
 * Implements the two environments. HostEnvironment answers Get first from its own table of Set
 * calls, then from the emulated Windows folder variables, then from the host process environment.
 * It names the program folder either as set or from the running executable, translated by the file
 * system. FakeEnvironment keeps its variables in a case-blind map seeded with windir, and appends
 * each call to calls.
 */
#include "platform/system/Environment.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "kernel/AsciiCase.h"

extern char** environ;

namespace platform {

namespace {

using kernel::EqualsIgnoreAsciiCase;


std::optional<std::string> HostVariable(std::string_view name) {
    // A name that is empty, contains '=' or contains a zero byte can never match an environ entry,
    // so it is refused before getenv is called.
    if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
    // getenv matches the exact case only. This walk over environ then takes the first entry whose
    // name matches without regard to ASCII case, so "Path" finds PATH.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos && EqualsIgnoreAsciiCase(text.substr(0, equals), name))
            return std::string(text.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

bool LessNoCase::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return kernel::AsciiLower(x) < kernel::AsciiLower(y); });
}

HostEnvironment::HostEnvironment(const IFileSystem& fileSystem, std::string windowsFolder)
    : fileSystem_(fileSystem), windowsFolder_(std::move(windowsFolder)) {}

std::optional<std::string> HostEnvironment::Get(std::string_view name) const {
    // Entries made with Set win over everything else. An entry set to nullopt hides the host
    // variable and gives nullopt.
    if (auto it = set_.find(std::string(name)); it != set_.end()) return it->second;
    if (EqualsIgnoreAsciiCase(name, "windir") || EqualsIgnoreAsciiCase(name, "SystemRoot")) return windowsFolder_;
    // The drive is the folder's first two characters: "C:\Windows" gives "C:".
    if (EqualsIgnoreAsciiCase(name, "SystemDrive")) return windowsFolder_.substr(0, 2);
    return HostVariable(name);
}

void HostEnvironment::Set(std::string_view name, std::optional<std::string> value) {
    set_[std::string(name)] = std::move(value);
}

std::string HostEnvironment::ProgramFolder() const {
    if (!programFolder_.empty()) return programFolder_;
    std::error_code ec;
    // The executable's folder is read afresh on each call. A failing readlink, or a folder the
    // file system cannot name, gives an empty text.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return fileSystem_.ToWindows(executable.parent_path()).value_or("");
}

void HostEnvironment::SetProgramFolder(std::string windowsPath) {
    while (windowsPath.size() > 3 && (windowsPath.back() == '\\' || windowsPath.back() == '/')) windowsPath.pop_back();
    programFolder_ = std::move(windowsPath);
}

FakeEnvironment::FakeEnvironment(std::string programFolder) : programFolder_(std::move(programFolder)) {
    variables_["windir"] = "C:\\Windows";
}

std::optional<std::string> FakeEnvironment::Get(std::string_view name) const {
    calls.push_back("Get " + std::string(name));
    auto it = variables_.find(std::string(name));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
}

void FakeEnvironment::Set(std::string_view name, std::optional<std::string> value) {
    if (value) {
        calls.push_back("Set " + std::string(name) + "=" + *value);
        // A new spelling of an existing name replaces it.
        variables_.erase(std::string(name));
        // Without the erase, emplace would find the old key in its old spelling and insert
        // nothing.
        variables_.emplace(std::string(name), std::move(*value));
    } else {
        calls.push_back("Unset " + std::string(name));
        variables_.erase(std::string(name));
    }
}

std::string FakeEnvironment::ProgramFolder() const {
    calls.push_back("ProgramFolder");
    return programFolder_;
}

}  // namespace platform
