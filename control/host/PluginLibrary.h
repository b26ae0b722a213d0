#pragma once
// The process-wide record of the plug-in library npdjvu.dll: found and
// loaded once, initialised, shared by every control object through a holder
// count, shut down when the module may unload and nobody holds it.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/contract/PluginContract.h"
#include "control/host/PluginEnvironment.h"
#include "platform/sync/CriticalSection.h"

namespace vellora {

// Load failures, kept in the status as negative codes.
enum PluginLoadCode : std::int32_t {
    kPluginNotLoaded = -1,
    kGetEntryPointsMissing = -2,
    kGetEntryPointsFailed = -3,
    kInitializeMissing = -5,
    kInitializeFailed = -6,
    kShutdownMissing = -7,
    kPrivateExportMissing = -8,
    kNotificationExportMissing = -9,
    kComplexEventExportMissing = -10,
    kDoHyperlinkMissing = -11,
    kPasswordExportMissing = -12,
};

class PluginLibrary {
public:
    static constexpr size_t kMaxCandidates = 30;
    static constexpr size_t kFolderBytes = 4096;
    static constexpr size_t kErrorTextBytes = 4096;
    static constexpr const char* kFileName = "npdjvu.dll";

    explicit PluginLibrary(IPluginEnvironment& environment);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The record of this process, on the system's services.
    static PluginLibrary& Process();

    // One more holder; loads and initialises the library when nobody held it.
    // Answers whether the caller holds the library: false when the load
    // failed, and then the caller's end must not count down the holders.
    bool Acquire();
    // From a control object's end (false, false, whether its Acquire held
    // the library), or from the unload query (whether nothing is left, true).
    void Release(bool unloadAllowed, bool fromUnloadQuery, bool held = true);

    // Positive: the number of holders. Negative: the last load failure.
    std::int32_t Status() const { return status_; }
    bool Ready() const { return status_ > 0; }
    platform::HMODULE Module() const { return module_; }
    bool UnloadAllowed() const { return unloadAllowed_ != 0; }
    const PluginEntryPoints& Entries() const { return entries_; }
    const NPPluginFuncs& PluginFunctions() const { return pluginFunctions_; }
    const NPNetscapeFuncs& BrowserFunctions() const { return browserFunctions_; }
    // The last load error text; empty at start and never cleared.
    const char* LoadErrorText() const { return errorText_; }
    // The saved data the plug-in leaves at NPP_Destroy, shared by all
    // instances; the record owns it.
    NPSavedData* SharedSavedData() const { return savedData_; }
    void ReplaceSharedSavedData(NPSavedData* data);
    // The folders tried by the last load, in order.
    const std::vector<std::string>& TriedFolders() const { return tried_; }

private:
    void Load();
    bool TryFolders(const std::vector<std::string>& folders, bool& attempted);
    // The folders after the first `taken` candidates, as many as still fit.
    std::vector<std::string> FurtherCandidates(size_t taken);
    void Fail(std::int32_t code, const char* format, bool withErrorCode);
    void LookUpPrivateExports();
    void FreeSavedData();

    IPluginEnvironment& environment_;
    platform::HMODULE module_ = nullptr;
    std::int32_t status_ = 0;
    PluginEntryPoints entries_{};
    std::uint8_t unloadAllowed_ = 0;
    platform::CRITICAL_SECTION lock_{};
    NPPluginFuncs pluginFunctions_{};
    NPNetscapeFuncs browserFunctions_{};
    bool initialised_ = false;   // NP_Initialize called and NP_Shutdown not yet
    NPSavedData* savedData_ = nullptr;
    char errorText_[kErrorTextBytes] = {};
    std::vector<std::string> tried_;
};

}  // namespace vellora
