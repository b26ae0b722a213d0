/*
 * ControlTest is a gtest fixture on a temporary registry. Before each test it creates a CDjVuCtl
 * over a plug-in library loaded beside the "full" recording plug-in, and afterwards it releases
 * that control. Put, PutText and PutNumber send property puts through Invoke. Get reads a property
 * back as text. InstanceLines filters the recorder's log down to the instance's life-cycle calls.
 * SetUp switches the ANSI code page to 1251 and TearDown passes 0, so text conversion during a
 * test runs under that code page.
 */
#pragma once
// A control on the recording plug-in, driven through IDispatch::Invoke, for
// the tests of the control object.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/object/CDjVuCtl.h"
#include "platform/ui/Dialogs.h"
#include "platform/text/CodePages.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/control/host/TempDocument.h"
#include "tests/platform/registry/RegistryTestFixture.h"

namespace testing_support {

using namespace vellora;
using namespace platform;
using platform::ui::FakeDialogs;

// A control on the recording plug-in, driven through IDispatch::Invoke.
class ControlTest : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        SetThreadAnsiCodePage(1251);
        // Cleared before the control is built, so a test sees only lines logged from this point
        // on.
        recorder_.Clear();
        control_ = new CDjVuCtl(library_);
    }
    void TearDown() override {
        // control_ stays null if SetUp stopped before creating it.
        if (control_) control_->Release();
        SetThreadAnsiCodePage(0);
        TempRegistry::TearDown();
    }

    // Put owns value: it is cleared after Invoke whatever the result, which frees the BSTR PutText
    // allocated.
    HRESULT Put(DISPID id, VARIANT value) {
        DISPID named = DISPID_PROPERTYPUT;
        // One argument, named DISPID_PROPERTYPUT, as IDispatch requires for a property put.
        DISPPARAMS params{&value, &named, 1, 1};
        HRESULT hr = control_->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
        VariantClear(&value);
        return hr;
    }
    HRESULT PutText(DISPID id, const char16_t* text) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        // A null text puts a VT_BSTR whose pointer is null, not an allocated empty string.
        v.bstrVal = text ? SysAllocString(text) : nullptr;
        return Put(id, v);
    }
    HRESULT PutNumber(DISPID id, LONG number) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = number;
        return Put(id, v);
    }
    // The result of a property get, as text.
    std::optional<std::u16string> Get(DISPID id) {
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // A failed Invoke yields nullopt, distinct from any text.
        if (FAILED(control_->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr)))
            return std::nullopt;
        VARIANT text;
        VariantInit(&text);
        std::optional<std::u16string> out;
        // A null BSTR reads as "(null)" so it differs from ""; other types go through
        // VariantChangeType, e.g. VT_I4 150 becomes "150", and a failed conversion leaves nullopt.
        if (result.vt == VT_BSTR && !result.bstrVal)
            out = u"(null)";
        else if (SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR)))
            out = std::u16string(BstrView(text.bstrVal));
        VariantClear(&text);
        VariantClear(&result);
        return out;
    }
    // The instance's life-cycle calls, without the document streams.
    std::vector<std::string> InstanceLines() const {
        std::vector<std::string> lines;
        // Of the NPP_ lines, those starting "NPP_New ", "NPP_Destroy " or "NPP_SetWindow" are kept
        // in logged order.
        for (auto& line : recorder_.Lines("NPP_"))
            if (line.rfind("NPP_New ", 0) == 0 || line.rfind("NPP_Destroy ", 0) == 0 ||
                line.rfind("NPP_SetWindow", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    void CreateWindow() {
        // A 320 by 240 window with no parent; on failure ASSERT_NE returns from this helper only,
        // so the calling test goes on unless it checks for a fatal failure.
        window_ = control_->CreateControlWindow(nullptr, RECT{0, 0, 320, 240});
        ASSERT_NE(window_, nullptr);
    }

    // Members are built in declaration order, and library_ is built from environment_, so that
    // order must be kept.
    Recorder recorder_{"full"};
    TestPluginEnvironment environment_{BesidePlugin("full")};
    PluginLibrary library_{environment_};
    CDjVuCtl* control_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace testing_support
