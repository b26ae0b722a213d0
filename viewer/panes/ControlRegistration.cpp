/*
 * Makes sure the registry's in-process server entry for the DjVu control's class names an existing
 * file. If it does not, the library beside the program is loaded and its DllRegisterServer export
 * is called.
 */
#include "viewer/panes/ControlRegistration.h"

#include <filesystem>

#include "control/object/IDjVuCtl.h"
#include "platform/modules/LastError.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/registry/Registry.h"

using namespace platform;

namespace viewer {

HRESULT EnsureControlRegistered(const std::string& programFolder) {
    const std::string key = "CLSID\\" + GuidToString(vellora::CLSID_DjVuCtl) + "\\InprocServer32";
    std::error_code ec;
    if (std::optional<std::string> registered = RegReadString(HKEY_CLASSES_ROOT, key)) {
        std::string host = HostPathOf(*registered);
        // An entry whose host file is gone counts as missing, so the library is registered again.
        if (!host.empty() && std::filesystem::exists(host, ec)) return S_OK;
    }
    std::string library = WindowsPathOf((std::filesystem::path(programFolder) / kControlLibraryFile).string());
    HMODULE module = LoadLibraryA(library.c_str());
    // A library that fails to load reports the loader's last error as an HRESULT.
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    HRESULT hr = registerServer ? registerServer() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    // The library is freed whether or not registration worked; hr keeps the result.
    FreeLibrary(module);
    return hr;
}

}  // namespace viewer
