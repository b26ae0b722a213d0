// The program and the modules it loads share one platform: the control
// library, created here the way a container creates it (registry,
// InprocServer32, class object), works with the file system and the code
// page this program set, and shows it in what it asks of the recording
// plug-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/object/IDjVuCtl.h"
#include "platform/com/ClassRegistry.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePages.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace platform;
using namespace testing_support;

namespace {

constexpr char kBrowserKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe";

class ProcessWideState : public TempRegistry {
protected:
    void TearDown() override {
        SetFileSystem(nullptr);
        SetProcessAnsiCodePage(0);
        TempRegistry::TearDown();
    }

    // Registers Vellora under its class and names the browser whose plug-in
    // folder the control searches; the library's own folder has no plug-in.
    void Register(const std::string& browserPath) {
        const std::string clsidKey = "CLSID\\" + GuidToString(vellora::CLSID_DjVuCtl) + "\\InprocServer32";
        ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, clsidKey, "", WindowsForm(VELLORA_LIBRARY_PATH)), ERROR_SUCCESS);
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kBrowserKey, "", browserPath), ERROR_SUCCESS);
    }

    static ComPtr<IDispatch> CreateControl() {
        ComPtr<IDispatch> control;
        EXPECT_EQ(CoCreateInstance(vellora::CLSID_DjVuCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   control.OutVoid()),
                  S_OK);
        return control;
    }

    static void PutText(IDispatch* control, const char16_t* property, const char16_t* text) {
        std::u16string name(property);
        OLECHAR* names[] = {name.data()};
        DISPID id = 0;
        ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS put{&value, &named, 1, 1};
        EXPECT_EQ(control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
        VariantClear(&value);
    }
};

// A drive that only this program maps: the control finds the plug-in in the
// browser folder on that drive, so its module loader maps paths through the
// file system this program put in place.
TEST_F(ProcessWideState, ControlSearchesThroughTheProgramsFileSystem) {
    SetFileSystem(std::make_shared<HostFileSystem>(std::vector<DriveEntry>{
        {'P', RECORDING_PLUGIN_ROOT, "plugins"},
        {'Z', "/", ""},
    }));
    Register("P:\\full\\netscape.exe");
    Recorder recorder("full");
    ASSERT_TRUE(recorder.Loaded());
    recorder.Clear();

    ComPtr<IDispatch> control = CreateControl();
    ASSERT_TRUE(control);
    EXPECT_EQ(recorder.Lines("NP_GetEntryPoints").size(), 1u);
    EXPECT_EQ(recorder.Lines("NP_Initialize").size(), 1u);
}

// The ANSI code page this program chose is the one the control converts
// texts for the plug-in with: "é" is byte E9 in code page 1252 and has no
// place in 1251, the default.
TEST_F(ProcessWideState, ControlConvertsWithTheProgramsCodePage) {
    SetProcessAnsiCodePage(1252);
    Register(WindowsForm(VariantFolder("full") + "/netscape.exe"));
    Recorder recorder("full");
    ASSERT_TRUE(recorder.Loaded());
    recorder.Clear();

    ComPtr<IDispatch> control = CreateControl();
    ASSERT_TRUE(control);
    PutText(control.get(), u"zoom", u"\u00E9");
    EXPECT_EQ(recorder.Lines("djvup_SetProperty"),
              std::vector<std::string>{"djvup_SetProperty \"Zoom\" instance=bare text=\"\xE9\" real=0 i32=0 i16=0 flag=0"});
}

}  // namespace
