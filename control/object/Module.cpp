// The library's exports: the class object of DjVuCtl and the module's
// answers to the platform.
#include <atomic>
#include <new>

#include "control/object/CDjVuCtl.h"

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
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* control = new (std::nothrow) CDjVuCtl();
        if (!control) return E_OUTOFMEMORY;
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

// Registration entries are written by the registration tools of a later
// version; until then the library is registered by hand or by the tests.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() { return E_NOTIMPL; }
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return E_NOTIMPL; }
