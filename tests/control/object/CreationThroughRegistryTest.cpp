// The control library as a container meets it: registered under its class
// identifier, loaded through InprocServer32, created by its class object,
// driven through IDispatch only.
#include <gtest/gtest.h>

#include "control/object/IDjVuCtl.h"
#include "platform/com/ClassRegistry.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/registry/Registry.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace platform;
using namespace testing_support;

namespace {

using CreationThroughRegistry = TempRegistry;

TEST_F(CreationThroughRegistry, ContainerCreatesTheControlAndSetsProperties) {
    // The InprocServer32 default value names the library, so creation by class identifier finds
    // this library.
    const std::string clsidKey = "CLSID\\" + GuidToString(vellora::CLSID_DjVuCtl) + "\\InprocServer32";
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, clsidKey, "", WindowsForm(VELLORA_LIBRARY_PATH)), ERROR_SUCCESS);
    // The library's own folder has no plug-in; the browser key leads to it.
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe", "",
                             WindowsForm(VariantFolder("full") + "/netscape.exe")),
              ERROR_SUCCESS);
    Recorder recorder("full");
    // Cleared before creation, so the single NP_Initialize counted below comes from this
    // CoCreateInstance.
    recorder.Clear();

    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(vellora::CLSID_DjVuCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()),
              S_OK);
    EXPECT_EQ(recorder.Lines("NP_Initialize").size(), 1u);

    OLECHAR name[] = u"zoom";
    OLECHAR* names[] = {name};
    DISPID id = 0;
    // Lookup of the lowercase "zoom" succeeds, so names are matched regardless of case; the
    // property's DISPID is 20.
    ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 20);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"150");
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    EXPECT_EQ(control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    VariantClear(&value);
    // The put reaches the plug-in as "Zoom" with the text in the text slot and every other slot
    // zero.
    EXPECT_EQ(recorder.Lines("djvup_SetProperty"),
              std::vector<std::string>{"djvup_SetProperty \"Zoom\" instance=bare text=\"150\" real=0 i32=0 i16=0 flag=0"});
    // Primes the recording plug-in's answer for a text get of "ZOOM", the name the get asks by.
    recorder.Answer("text:ZOOM", "150");
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(result.bstrVal), u"150");
    VariantClear(&result);

    ComPtr<IUnknown> typed;
    // The control also answers its own interface; the reference is dropped at once, so only
    // control holds the object below.
    EXPECT_EQ(control->QueryInterface(vellora::IID_IDjVuCtl, typed.OutVoid()), S_OK);
    typed.Reset();

    // The unload query while the object lives keeps the plug-in; after its
    // release the query shuts the plug-in down.
    HMODULE module = LoadLibraryA(WindowsForm(VELLORA_LIBRARY_PATH).c_str());
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    // S_FALSE while control still holds the object.
    EXPECT_EQ(canUnload(), S_FALSE);
    control.Reset();
    EXPECT_TRUE(recorder.Lines("NP_Shutdown").empty());
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_EQ(recorder.Lines("NP_Shutdown").size(), 1u);
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    // Registration must still succeed after the plug-in has been shut down.
    EXPECT_EQ(registerServer(), S_OK);
}

TEST_F(CreationThroughRegistry, AnOuterObjectGetsTheControlsOwnUnknownOnly) {
    const std::string clsidKey = "CLSID\\" + GuidToString(vellora::CLSID_DjVuCtl) + "\\InprocServer32";
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, clsidKey, "", WindowsForm(VELLORA_LIBRARY_PATH)), ERROR_SUCCESS);
    // Outer counts its references, and its QueryInterface refuses everything, so any interface
    // obtained below comes from the control itself.
    struct Outer final : IUnknown {
        HRESULT QueryInterface(const IID&, void** object) override {
            if (object) *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        long refs = 1;
    } outer;
    ComPtr<IDispatch> refused;
    // With an outer object, any interface but IUnknown is refused and the out pointer stays null.
    EXPECT_EQ(CoCreateInstance(vellora::CLSID_DjVuCtl, &outer, CLSCTX_INPROC_SERVER, IID_IDispatch, refused.OutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(refused);
    ComPtr<IUnknown> inner;
    // Asking for IUnknown under an outer object succeeds and gives the control's own unknown.
    ASSERT_EQ(CoCreateInstance(vellora::CLSID_DjVuCtl, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.OutVoid()),
              S_OK);
    ASSERT_TRUE(inner);
    ComPtr<IDispatch> typed;
    ASSERT_EQ(inner->QueryInterface(IID_IDispatch, typed.OutVoid()), S_OK);
    // refs starts at 1; the IDispatch from the inner unknown adds to the outer's count and its
    // release takes it back. Delegated interfaces count on the outer object, while holding the
    // inner unknown leaves that count unchanged.
    EXPECT_EQ(outer.refs, 2);
    typed.Reset();
    EXPECT_EQ(outer.refs, 1);
}

}  // namespace
