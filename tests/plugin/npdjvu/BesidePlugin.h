// The real control driving the real plug-in, as they are installed side by
// side: the environment that makes the loader find npdjvu.dll, and the way a
// page's script puts a text property.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "control/host/PluginEnvironment.h"
#include "control/object/CDjVuCtl.h"
#include "tests/support/HostRootDrive.h"

namespace testsupport {

// The system's services, with the control library's own file placed beside
// the plug-in, so that the loader finds npdjvu.dll there.
class BesidePluginEnvironment : public vellora::SystemPluginEnvironment {
public:
    BesidePluginEnvironment() : SystemPluginEnvironment(nullptr) {}
    std::optional<std::string> OwnModulePath() override {
        const std::string folder = std::filesystem::path(NPDJVU_FILE).parent_path().string();
        return OnHostRoot(folder + "/Vellora.dll");
    }
};

inline platform::HRESULT PutTextProperty(vellora::CDjVuCtl& control, platform::DISPID id, const std::u16string& text) {
    using namespace platform;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text.c_str());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    const HRESULT hr = control.Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    VariantClear(&value);
    return hr;
}

}  // namespace testsupport
