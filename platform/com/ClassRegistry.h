#pragma once
// Creating objects by class identifier, the way the platform does: the
// class's key HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names the module,
// the module is loaded and its DllGetClassObject gives the class object.

#include "platform/PlatformApi.h"
#include "platform/com/Com.h"

PLATFORM_API_BEGIN
namespace platform {

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

using DllGetClassObjectFunc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunc = HRESULT (*)();

// REGDB_E_CLASSNOTREG when the class or its InprocServer32 key is missing
// or only out-of-process servers are asked for; the module loader's error as
// an HRESULT when the module does not load; CO_E_ERRORINDLL when it has no
// DllGetClassObject. Modules stay loaded.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Asks each module loaded here whether it can be unloaded (DllCanUnloadNow);
// the modules themselves stay in the process.
void CoFreeUnusedLibraries();

}  // namespace platform
PLATFORM_API_END
