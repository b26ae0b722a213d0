/*
 * Looks up a class identifier's in-process server module in the registry, loads it, and asks its
 * DllGetClassObject for the class object; CoCreateInstance builds on this by asking that class
 * object, as a factory, for one instance. Each loaded module is recorded once in a shared list
 * guarded by a mutex. CoFreeUnusedLibraries later walks a copy of that list and calls each
 * module's DllCanUnloadNow.
 */
#include "platform/com/ClassRegistry.h"

#include <mutex>
#include <vector>

#include "platform/modules/LastError.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/registry/Registry.h"

namespace platform {

namespace {

std::mutex g_mutex;
// Modules loaded by CoGetClassObject, each held by one load; guarded by g_mutex and only ever
// appended to in this file.
std::vector<HMODULE> g_servers;

template <class F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Only in-process servers are supported, so a context such as CLSCTX_LOCAL_SERVER (0x4) alone
    // is answered as if the class were not registered.
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    auto path = RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    HMODULE module = LoadLibraryA(path->c_str());
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    {
        std::lock_guard lock(g_mutex);
        bool known = false;
        // A module already in the list has just been loaded a second time by LoadLibraryA, so that
        // extra load is dropped and the first one keeps it loaded.
        for (HMODULE m : g_servers) known = known || m == module;
        if (known)
            FreeLibrary(module);   // one load per server is kept
        else
            g_servers.push_back(module);
    }
    // The export is looked up after the lock is released; the module stays loaded and listed even
    // when it has no DllGetClassObject.
    auto getClassObject = Export<DllGetClassObjectFunc>(module, "DllGetClassObject");
    if (!getClassObject) return CO_E_ERRORINDLL;
    return getClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // A server that reports success without an object is not dereferenced.
    if (!factory) return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries() {
    std::vector<HMODULE> servers;
    {
        std::lock_guard lock(g_mutex);
        // The list is copied so that DllCanUnloadNow runs without the mutex held; its answers are
        // ignored and no module is freed.
        servers = g_servers;
    }
    for (HMODULE module : servers) {
        if (auto canUnload = Export<DllCanUnloadNowFunc>(module, "DllCanUnloadNow")) canUnload();
    }
}

}  // namespace platform
