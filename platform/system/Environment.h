#pragma once
// Environment variables and the program's own folder, as a Windows program
// sees them: names compared without regard to letter case, paths in
// Windows form.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/fs/FileSystem.h"

PLATFORM_API_BEGIN
namespace platform {

class IEnvironment {
public:
    virtual ~IEnvironment() = default;

    // The value of a variable; empty when it is not set. "windir" and
    // "WINDIR" name the same variable.
    virtual std::optional<std::string> Get(std::string_view name) const = 0;
    // Sets a variable for this process (nullopt removes it), as
    // SetEnvironmentVariable does; the host's environment is left alone.
    virtual void Set(std::string_view name, std::optional<std::string> value) = 0;
    // The folder the program was started from, as a Windows path without a
    // final backslash except at a root ("C:\Program Files\Viewer", "C:\").
    // Empty when it cannot be named on any drive.
    virtual std::string ProgramFolder() const = 0;
};

// Orders variable names without regard to ASCII letter case.
struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The process environment.
//
// "windir" and "SystemRoot" give the emulated Windows folder (by default
// "C:\Windows") and "SystemDrive" its drive, whatever the host sets, since a
// host value would not be a Windows path. Every other name is looked up in
// the host's environment, first exactly, then without regard to case.
// Variables set with Set() come first of all.
//
// The program folder is the folder set with SetProgramFolder(), else the
// folder of the running executable (/proc/self/exe) as the file system names
// it, such as "Z:\usr\lib\viewer".
class HostEnvironment final : public IEnvironment {
public:
    explicit HostEnvironment(const IFileSystem& fileSystem, std::string windowsFolder = "C:\\Windows");

    std::optional<std::string> Get(std::string_view name) const override;
    void Set(std::string_view name, std::optional<std::string> value) override;
    std::string ProgramFolder() const override;

    // A Windows path; an empty text goes back to the executable's folder.
    void SetProgramFolder(std::string windowsPath);

private:
    const IFileSystem& fileSystem_;
    std::string windowsFolder_;
    std::string programFolder_;
    std::map<std::string, std::optional<std::string>, LessNoCase> set_;
};

// A scripted environment that records what was asked of it.
class FakeEnvironment final : public IEnvironment {
public:
    // Starts with windir "C:\Windows" and the given program folder.
    explicit FakeEnvironment(std::string programFolder = "C:\\Program Files\\Viewer");

    std::optional<std::string> Get(std::string_view name) const override;
    void Set(std::string_view name, std::optional<std::string> value) override;
    std::string ProgramFolder() const override;

    void SetProgramFolder(std::string windowsPath) { programFolder_ = std::move(windowsPath); }

    // Every call, in order: "Get windir", "Set NAME=VALUE", "Unset NAME",
    // "ProgramFolder".
    mutable std::vector<std::string> calls;

private:
    std::map<std::string, std::string, LessNoCase> variables_;
    std::string programFolder_;
};

}  // namespace platform
PLATFORM_API_END
