#pragma once
// What the plug-in record consults while it looks for and loads the
// plug-in file: its own module's path, the module loader, the registry under
// HKEY_LOCAL_MACHINE and the shell's file associations. The system one
// serves the control library; tests put their own in its place.

#include <optional>
#include <string>
#include <string_view>

#include "platform/modules/ModuleLoader.h"

namespace vellora {

class IPluginEnvironment {
public:
    virtual ~IPluginEnvironment() = default;
    // The full Windows path of the control library's own file.
    virtual std::optional<std::string> OwnModulePath() = 0;
    virtual platform::HMODULE LoadModule(const std::string& path) = 0;
    virtual platform::FARPROC ModuleExport(platform::HMODULE module, const char* name) = 0;
    virtual platform::DWORD LastError() = 0;
    // A text value ("" names the default value) of a key under
    // HKEY_LOCAL_MACHINE, as read with a buffer of `capacity` bytes; empty
    // when the key or value is missing or does not fit.
    virtual std::optional<std::string> MachineValue(std::string_view key, std::string_view name, size_t capacity) = 0;
    virtual bool MachineKeyExists(std::string_view key) = 0;
    // The name of the index-th subkey, empty past the last one.
    virtual std::optional<std::string> MachineSubkey(std::string_view key, platform::DWORD index) = 0;
    // The program the shell opens HTML files with, empty when none.
    virtual std::optional<std::string> HtmlProgram() = 0;
};

// The real services: the module loader, the registry, and a scratch HTML
// file in a private temporary folder for the association look-up.
class SystemPluginEnvironment : public IPluginEnvironment {
public:
    // ownAddress: any address inside the control library, to find its file.
    explicit SystemPluginEnvironment(const void* ownAddress) : ownAddress_(ownAddress) {}
    std::optional<std::string> OwnModulePath() override;
    platform::HMODULE LoadModule(const std::string& path) override;
    platform::FARPROC ModuleExport(platform::HMODULE module, const char* name) override;
    platform::DWORD LastError() override;
    std::optional<std::string> MachineValue(std::string_view key, std::string_view name, size_t capacity) override;
    bool MachineKeyExists(std::string_view key) override;
    std::optional<std::string> MachineSubkey(std::string_view key, platform::DWORD index) override;
    std::optional<std::string> HtmlProgram() override;

private:
    const void* ownAddress_;
};

}  // namespace vellora
