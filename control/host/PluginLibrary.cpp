/*
 * Loads the plug-in module once per process and shares it among all controls through Process().
 * Acquire counts holders and, for the first one, runs Load under lock_: it searches the control's
 * own folder, then folders read from the registry and the shell's HTML association, then resolves
 * the standard entry points and the private exports, registering the notification callbacks.
 * status_ is the holder count while positive and otherwise the last code Fail stored. Release
 * drops a holder or records unload permission, and once the count allows it clears the tables and
 * saved data and calls NP_Shutdown.
 */
#include "control/host/PluginLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/host/BrowserFunctions.h"

namespace vellora {

using namespace platform;

namespace {

template <class F>
F As(FARPROC proc) {
    // The caller must name the exact signature the export has; nothing checks it.
    return reinterpret_cast<F>(proc);
}

// A browser path value made into a plug-in folder: quotes dropped, cut
// after its last backslash, "Plugins\" added.
std::string PluginsFolderOf(std::string value) {
    std::string unquoted;
    for (char c : value)
        if (c != '"') unquoted.push_back(c);
    size_t slash = unquoted.rfind('\\');
    // For example, "\"C:\\App\\web.exe\" %1" becomes "C:\\App\\web.exe %1", then "C:\\App\\", then
    // "C:\\App\\Plugins\\"; a value with no backslash gives the relative folder "Plugins\\".
    unquoted = slash == std::string::npos ? std::string() : unquoted.substr(0, slash + 1);
    return unquoted + "Plugins\\";
}

}  // namespace

PluginLibrary::PluginLibrary(IPluginEnvironment& environment) : environment_(environment) {
    InitializeCriticalSection(&lock_);
}

PluginLibrary::~PluginLibrary() {
    FreeSavedData();
    DeleteCriticalSection(&lock_);
}

PluginLibrary& PluginLibrary::Process() {
    // The environment is constructed before the library, so it is destroyed after it and outlives
    // every use.
    static SystemPluginEnvironment environment(reinterpret_cast<const void*>(&PluginLibrary::Process));
    static PluginLibrary library(environment);
    return library;
}

bool PluginLibrary::Acquire() {
    CriticalSectionLock hold(lock_);
    std::int32_t old = status_;
    // A failed load holds nothing: counting starts again from one, so that a
    // later successful load is usable and its holders are counted right.
    status_ = old > 0 ? old + 1 : 1;
    if (old > 0) return true;
    // A zero size makes Load prepare both tables afresh.
    pluginFunctions_.size = 0;
    browserFunctions_.size = 0;
    Load();
    return status_ > 0;
}

void PluginLibrary::Release(bool unloadAllowed, bool fromUnloadQuery, bool held) {
    CriticalSectionLock hold(lock_);
    if (fromUnloadQuery)
        unloadAllowed_ = unloadAllowed ? 1 : 0;
    else if (held && status_ > 0)
        --status_;   // a failure code stays as it is; a holder whose load failed counts nothing
    // With unloading allowed, the library is released once no holder is left; otherwise only when
    // status_ is at most -1.
    bool release = unloadAllowed_ ? status_ <= 0 : status_ <= -1;
    if (!release) return;
    pluginFunctions_.size = 0;
    browserFunctions_.size = 0;
    FreeSavedData();
    // Shut down only what was initialised, so that repeated unload queries
    // do not shut the plug-in down twice.
    if (module_ && status_ == 0 && initialised_) {
        if (auto shutdown = As<NP_ShutdownProc>(environment_.ModuleExport(module_, "NP_Shutdown"))) shutdown();
        initialised_ = false;
    }
}

void PluginLibrary::ReplaceSharedSavedData(NPSavedData* data) {
    // Handing back the record already kept must not free it.
    if (data == savedData_) return;
    FreeSavedData();
    if (!data) return;
    // The host keeps a record of its own: the plug-in's record is taken over
    // when it came from NPN_MemAlloc and left alone otherwise, and so is its
    // buffer. A buffer that is no such block is not kept, and the length
    // never claims more than the buffer holds.
    auto* kept = static_cast<NPSavedData*>(std::malloc(sizeof(NPSavedData)));
    if (!kept) return;
    kept->len = data->len;
    kept->buf = data->buf;
    if (TakePluginBlock(data)) std::free(data);
    // The buffer is kept only when it came from the plug-in memory functions; for example, len 100
    // with a 64-byte block becomes 64, and len -5 becomes 0.
    std::optional<std::uint32_t> size = TakePluginBlock(kept->buf);
    if (!size) {
        kept->buf = nullptr;
        kept->len = 0;
    } else if (kept->len < 0) {
        kept->len = 0;
    } else if (static_cast<std::uint32_t>(kept->len) > *size) {
        kept->len = static_cast<std::int32_t>(*size);
    }
    savedData_ = kept;
}

void PluginLibrary::FreeSavedData() {
    if (!savedData_) return;
    // buf may be null; freeing it then does nothing.
    std::free(savedData_->buf);
    std::free(savedData_);
    savedData_ = nullptr;
}

void PluginLibrary::Fail(std::int32_t code, const char* format, bool withErrorCode) {
    // Each failure overwrites status_, so when several steps fail the last code stands.
    status_ = code;
    // Without a format the earlier error text stays as it is.
    if (!format) return;
    if (withErrorCode)
        std::snprintf(errorText_, sizeof errorText_, format, static_cast<int>(environment_.LastError()));
    else
        std::snprintf(errorText_, sizeof errorText_, "%s", format);
}

bool PluginLibrary::TryFolders(const std::vector<std::string>& folders, bool& attempted) {
    for (const auto& folder : folders) {
        // A folder that leaves no room for the file name is not tried.
        if (folder.size() + std::strlen(kFileName) >= kFolderBytes) continue;
        attempted = true;
        // tried_ lists every folder an attempt was made in, in order.
        tried_.push_back(folder);
        module_ = environment_.LoadModule(folder + kFileName);
        if (module_) return true;
    }
    return false;
}

std::vector<std::string> PluginLibrary::FurtherCandidates(size_t taken) {
    std::vector<std::string> further;
    // The own folder, when there is one, counts against kMaxCandidates.
    const size_t room = kMaxCandidates - taken;   // candidate 0, when there is one, counts too
    auto add = [&](const std::string& folder) {
        if (further.size() >= room) return;
        // Duplicates are dropped, so each folder is tried at most once and the first source to
        // name it fixes its place.
        for (const auto& known : further)
            if (known == folder) return;
        further.push_back(folder);
    };
    static const char* const kBrowserKeys[] = {
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\netscp6.exe",
        "SOFTWARE\\Classes\\NetscapeMarkup\\shell\\open\\command",
        "SOFTWARE\\Classes\\HtmlDefBrowser\\shell\\open\\command",
    };
    for (const char* key : kBrowserKeys) {
        // The empty name asks for the key's default value.
        if (auto value = environment_.MachineValue(key, "", kFolderBytes)) add(PluginsFolderOf(*value));
    }
    if (auto program = environment_.HtmlProgram(); program && !program->empty()) add(PluginsFolderOf(*program));

    static const char* const kNetscapeKeys[] = {
        "SOFTWARE\\Netscape\\Netscape Navigator",
        "SOFTWARE\\Netscape\\Netscape 6",
    };
    for (const char* key : kNetscapeKeys) {
        if (!environment_.MachineKeyExists(key)) continue;
        // Stops once room is used up or the enumeration ends; empty names (too long to read) are
        // skipped.
        for (DWORD index = 0; further.size() < room; ++index) {
            auto name = environment_.MachineSubkey(key, index);
            if (!name) break;
            if (name->empty()) continue;
            std::string main = std::string(key) + "\\" + *name + "\\Main";
            if (!environment_.MachineKeyExists(main)) continue;
            // The plug-in directory is used as it stands plus a backslash; the install directory
            // only as a fallback, with "Plugins\\" appended.
            if (auto plugins = environment_.MachineValue(main, "Plugins Directory", kFolderBytes))
                add(*plugins + "\\");
            else if (auto install = environment_.MachineValue(main, "Install Directory", kFolderBytes))
                add(*install + "Plugins\\");
        }
    }
    return further;
}

void PluginLibrary::Load() {
    // Both are reset so a reload starts from a clean search and clean private entries.
    tried_.clear();
    entries_ = PluginEntryPoints{};
    bool attempted = false;
    bool loaded = false;
    std::vector<std::string> first;
    if (auto own = environment_.OwnModulePath()) {
        size_t slash = own->rfind('\\');
        // The folder keeps its trailing backslash so kFileName can be appended directly; a path
        // without one gives an empty folder, leaving the search to the loader.
        first.push_back(slash == std::string::npos ? std::string() : own->substr(0, slash + 1));
        loaded = TryFolders(first, attempted);
    } else {
        // With the own path unknown, success rests on the module kept from an earlier load.
        loaded = module_ != nullptr;   // the module from an earlier load
    }
    if (!loaded) {
        bool furtherAttempted = false;
        loaded = TryFolders(FurtherCandidates(first.size()), furtherAttempted);
        // When no further folder could even be tried, the result again rests on module_.
        if (!furtherAttempted) loaded = module_ != nullptr;
    }
    if (!loaded) {
        module_ = nullptr;
        // The message includes LastError's value from the failed load.
        Fail(kPluginNotLoaded, "InternalError: ErrorCode %d : Plugin DLL(npdjvu.dll) can not be loaded", true);
        return;
    }

    if (auto getEntryPoints = As<NP_GetEntryPointsProc>(environment_.ModuleExport(module_, "NP_GetEntryPoints"))) {
        // A zero size means a fresh table; since Acquire zeroes it before loading, each load from
        // Acquire starts from an empty table.
        if (pluginFunctions_.size == 0) {
            pluginFunctions_ = NPPluginFuncs{};
            pluginFunctions_.size = sizeof(NPPluginFuncs);
        }
        // A failure is recorded but loading goes on, so the later steps still run.
        if (getEntryPoints(&pluginFunctions_) != NPERR_NO_ERROR)
            Fail(kGetEntryPointsFailed, "InternalError:  NP_GetEntryPoints function call was failed", false);
    } else {
        Fail(kGetEntryPointsMissing, "InternalError: ErrorCode %d : NP_GetEntryPoints function can not be obtained", true);
    }

    if (auto initialize = As<NP_InitializeProc>(environment_.ModuleExport(module_, "NP_Initialize"))) {
        if (browserFunctions_.size == 0) browserFunctions_ = BrowserFunctionTable();
        // Set before the call, so Release also calls NP_Shutdown after NP_Initialize reported an
        // error.
        initialised_ = true;
        if (initialize(&browserFunctions_) != NPERR_NO_ERROR)
            Fail(kInitializeFailed, "InternalError:  NP_Initialize function call was failed", false);
    } else {
        Fail(kInitializeMissing, "InternalError: ErrorCode %d : NP_Initialize function can not be obtained", true);
    }

    // Only checked for presence here; Release looks the export up again when it needs it.
    if (!environment_.ModuleExport(module_, "NP_Shutdown"))
        Fail(kShutdownMissing, "InternalError: ErrorCode %d : NP_Shutdown function can not be obtained", true);

    LookUpPrivateExports();
}

void PluginLibrary::LookUpPrivateExports() {
    // found is filled in the order of kPrivateExportNames and copied byte for byte into entries_,
    // so entries_ must hold the same entries in that order; the assertion checks only the size.
    FARPROC found[std::size(kPrivateExportNames)] = {};
    for (size_t i = 0; i < std::size(kPrivateExportNames); ++i) {
        found[i] = environment_.ModuleExport(module_, kPrivateExportNames[i]);
        const std::string_view name = kPrivateExportNames[i];
        if (found[i]) {
            // Callbacks are handed to the plug-in as soon as each setter is found.
            if (name == "djvup_ErrorFunc") As<djvup_ErrorFunc_t>(found[i])(&VelloraErrorCallback);
            if (name == "djvup_EventFunc") As<djvup_EventFunc_t>(found[i])(&VelloraEventCallback);
            if (name == "djvup_ComplexEventFunc") As<djvup_ComplexEventFunc_t>(found[i])(&VelloraComplexEventCallback);
            if (name == "djvup_SetPasswordFunc") As<djvup_SetPasswordFunc_t>(found[i])(&VelloraPasswordCallback);
            continue;
        }
        // A missing debug-output export records no failure.
        if (name == "djvup_WriteDebugInfoToFile") continue;   // optional
        if (name == "djvup_ErrorFunc" || name == "djvup_EventFunc")
            Fail(kNotificationExportMissing, nullptr, false);
        else if (name == "djvup_ComplexEventFunc")
            Fail(kComplexEventExportMissing, nullptr, false);
        else if (name == "djvup_DoHyperlink")
            Fail(kDoHyperlinkMissing, nullptr, false);
        else if (name == "djvup_SetPasswordFunc")
            Fail(kPasswordExportMissing, nullptr, false);
        else
            Fail(kPrivateExportMissing, nullptr, false);
    }
    static_assert(sizeof entries_ == sizeof found);
    std::memcpy(&entries_, found, sizeof entries_);
}

}  // namespace vellora
