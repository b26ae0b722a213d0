// The library's exports: the class object of DjVuCtl and the module's
// answers to the platform.
#include <atomic>
#include <new>

#include "control/object/CDjVuCtl.h"
#include "control/object/Registration.h"

using namespace platform;

namespace vellora {

namespace {

std::atomic<long> g_locks{0};

class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // The class object lives as long as the module.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // An outer object may only ask for the control's own IUnknown.
        if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        auto* control = new (std::nothrow) CDjVuCtl(PluginLibrary::Process(), outer);
        if (!control) return E_OUTOFMEMORY;
        if (outer) {
            *object = control->InnerUnknown();   // with the constructor's reference
            return S_OK;
        }
        HRESULT hr = control->QueryInterface(iid, object);
        control->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

ClassFactory g_factory;

}  // namespace

}  // namespace vellora

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != vellora::CLSID_DjVuCtl) return CLASS_E_CLASSNOTAVAILABLE;
    return vellora::g_factory.QueryInterface(iid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    bool nothingLeft = vellora::CDjVuCtl::LiveObjects() == 0 && vellora::g_locks == 0;
    vellora::PluginLibrary::Process().Release(nothingLeft, true);
    return nothingLeft ? S_OK : S_FALSE;
}

// Registration: the file types first (their failures never fail it), then
// the class and its type library, whose result is the answer.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    std::optional<std::string> path = vellora::OwnModulePath();
    vellora::RegisterFileTypes(path);
    if (!path) return E_FAIL;
    return vellora::RegisterClass(*path);
}

// The file types stay registered: other programs may have come to rely on them.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return vellora::UnregisterClass(); }
