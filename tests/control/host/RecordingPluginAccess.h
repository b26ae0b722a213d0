#pragma once
// Test helpers around the recording plug-in: where its variants are, how to
// read its log and set its answers, and a plug-in environment that counts
// what the host looks at.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "control/host/PluginEnvironment.h"
#include "platform/modules/ModuleLoader.h"
#include "tests/support/HostRootDrive.h"

namespace testing_support {

// A host path as a Windows path: the test programs see the host's root as
// drive Z: (tests/support/HostRootDrive.cpp).
inline std::string WindowsForm(const std::string& path) { return testsupport::OnHostRoot(path); }

// The host folder of a variant, holding Plugins/npdjvu.dll.
inline std::string VariantFolder(const std::string& variant) { return std::string(RECORDING_PLUGIN_ROOT) + "/" + variant; }
// A Windows path of a library file sitting beside the variant's plug-in.
inline std::string BesidePlugin(const std::string& variant) {
    return WindowsForm(VariantFolder(variant) + "/Plugins/Vellora.dll");
}

// The log and answers of one loaded variant.
class Recorder {
public:
    explicit Recorder(const std::string& variant) {
        module_ = platform::LoadLibraryA(WindowsForm(VariantFolder(variant) + "/Plugins/npdjvu.dll").c_str());
        if (!module_) return;
        size_ = Get<int (*)()>("recorder_LogSize");
        line_ = Get<const char* (*)(int)>("recorder_LogLine");
        clear_ = Get<void (*)()>("recorder_Clear");
        answer_ = Get<void (*)(const char*, const char*)>("recorder_SetAnswer");
        fireError_ = Get<void (*)(const char*)>("recorder_FireError");
        fireEvent_ = Get<void (*)(const char*, const char*, int, int)>("recorder_FireEvent");
        fireComplex_ = Get<void (*)(const char*, const char*, const char*, const char*, int)>("recorder_FireComplexEvent");
        firePassword_ = Get<const char* (*)(const char*, int)>("recorder_FirePassword");
        userAgent_ = Get<const char* (*)()>("recorder_UserAgent");
        getUrl_ = Get<int (*)(const char*, const char*, int)>("recorder_GetURL");
        written_ = Get<unsigned long long (*)()>("recorder_Written");
    }
    bool Loaded() const { return module_ && size_ && line_; }
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        if (!Loaded()) return lines;
        for (int i = 0; i < size_(); ++i) lines.emplace_back(line_(i));
        return lines;
    }
    // The lines that start with a prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (auto& line : Log())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    // Each call does nothing when the plug-in could not be loaded; the
    // tests then fail on what they expect, not on a crash.
    void Clear() { if (clear_) clear_(); }
    void Answer(const std::string& key, const std::string& value) { if (answer_) answer_(key.c_str(), value.c_str()); }
    void FireError(const char* message) { if (fireError_) fireError_(message); }
    void FireEvent(const char* name, const char* text, int v1, int v2) { if (fireEvent_) fireEvent_(name, text, v1, v2); }
    void FireComplexEvent(const char* name, const char* url, const char* target, const char* comment, int flag) {
        if (fireComplex_) fireComplex_(name, url, target, comment, flag);
    }
    std::string FirePassword(const char* url, int retryCount) {
        const char* answer = firePassword_ ? firePassword_(url, retryCount) : nullptr;
        return answer ? answer : "(none)";
    }
    std::string UserAgent() const {
        const char* ua = userAgent_ ? userAgent_() : nullptr;
        return ua ? ua : "(none)";
    }
    unsigned long long Written() const { return written_ ? written_() : 0; }
    int GetURL(const char* url, const char* target, bool withInstance) {
        return getUrl_ ? getUrl_(url, target, withInstance) : -1;
    }

private:
    template <class F>
    F Get(const char* name) {
        return reinterpret_cast<F>(platform::GetProcAddress(module_, name));
    }
    platform::HMODULE module_ = nullptr;
    int (*size_)() = nullptr;
    const char* (*line_)(int) = nullptr;
    void (*clear_)() = nullptr;
    void (*answer_)(const char*, const char*) = nullptr;
    void (*fireError_)(const char*) = nullptr;
    void (*fireEvent_)(const char*, const char*, int, int) = nullptr;
    void (*fireComplex_)(const char*, const char*, const char*, const char*, int) = nullptr;
    const char* (*firePassword_)(const char*, int) = nullptr;
    const char* (*userAgent_)() = nullptr;
    int (*getUrl_)(const char*, const char*, int) = nullptr;
    unsigned long long (*written_)() = nullptr;
};

// The system's services with the library's own path chosen by the test, and
// a record of the registry reads and load attempts.
class TestPluginEnvironment : public vellora::SystemPluginEnvironment {
public:
    explicit TestPluginEnvironment(std::optional<std::string> ownPath)
        : SystemPluginEnvironment(nullptr), own_(std::move(ownPath)) {}
    std::optional<std::string> OwnModulePath() override { return own_; }
    void SetOwnModulePath(std::optional<std::string> path) { own_ = std::move(path); }
    platform::HMODULE LoadModule(const std::string& path) override {
        loads.push_back(path);
        return SystemPluginEnvironment::LoadModule(path);
    }
    std::optional<std::string> MachineValue(std::string_view key, std::string_view name, size_t capacity) override {
        registryReads.push_back(std::string(key) + "|" + std::string(name));
        return SystemPluginEnvironment::MachineValue(key, name, capacity);
    }
    bool MachineKeyExists(std::string_view key) override {
        registryReads.push_back(std::string(key));
        return SystemPluginEnvironment::MachineKeyExists(key);
    }
    std::optional<std::string> MachineSubkey(std::string_view key, platform::DWORD index) override {
        registryReads.push_back(std::string(key) + "#" + std::to_string(index));
        return SystemPluginEnvironment::MachineSubkey(key, index);
    }
    std::optional<std::string> HtmlProgram() override {
        ++htmlLookups;
        return SystemPluginEnvironment::HtmlProgram();
    }

    std::vector<std::string> loads;
    std::vector<std::string> registryReads;
    int htmlLookups = 0;

private:
    std::optional<std::string> own_;
};

}  // namespace testing_support
