/*
 * Records each call the control fires on its event connection. Invoke renders the arguments
 * through Show and Text into one line. It appends that line to its own calls and, when a shared
 * vector is given, to that vector too, so several sinks can be read in one order. It then runs
 * action. refs only counts references and never deletes the sink, so the sink must outlive its
 * connection.
 */
#pragma once
// An event sink for _IDjVuCtlEvents that records every Invoke: the DISPID,
// the call's locale and flags, and the arguments in their natural order.
// A test may give it something to do during the call.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "control/object/IDjVuCtl.h"
#include "platform/text/CodePages.h"

namespace testing_support {

class RecordingSink final : public platform::IDispatch {
public:
    using Action = std::function<void(platform::DISPID, platform::DISPPARAMS*)>;

    // shared is not owned and may be null; when given, it must stay alive as long as the sink can
    // be invoked.
    explicit RecordingSink(std::string name, std::vector<std::string>* shared = nullptr)
        : name_(std::move(name)), shared_(shared) {}

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        if (!object) return platform::E_POINTER;
        *object = nullptr;
        // Answering the event interface with the IDispatch pointer lets a connection point's
        // Advise accept the sink.
        if (iid != platform::IID_IUnknown && iid != platform::IID_IDispatch && iid != vellora::DIID__IDjVuCtlEvents)
            return platform::E_NOINTERFACE;
        *object = static_cast<platform::IDispatch*>(this);
        AddRef();
        return platform::S_OK;
    }
    platform::ULONG AddRef() override { return ++refs; }
    // refs going back to 0 shows that the control dropped every reference it took.
    platform::ULONG Release() override { return --refs; }   // lives on the test's stack
    platform::HRESULT GetTypeInfoCount(platform::UINT*) override { return platform::E_NOTIMPL; }
    platform::HRESULT GetTypeInfo(platform::UINT, platform::LCID, platform::ITypeInfo**) override { return platform::E_NOTIMPL; }
    platform::HRESULT GetIDsOfNames(const platform::IID&, platform::OLECHAR**, platform::UINT, platform::LCID,
                          platform::DISPID*) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT Invoke(platform::DISPID member, const platform::IID& iid, platform::LCID locale, platform::WORD flags,
                   platform::DISPPARAMS* params, platform::VARIANT*, platform::EXCEPINFO*, platform::UINT*) override {
        // An iid other than GUID_NULL is flagged with " iid?". A page change to 3 reads "sink 2
        // lcid=1024 flags=1 (I4 3)".
        std::string line = name_ + " " + std::to_string(member) + (iid == platform::GUID_NULL ? "" : " iid?") +
                           " lcid=" + std::to_string(locale) + " flags=" + std::to_string(flags) + " (";
        // DISPPARAMS keeps arguments last-first, so walking from cArgs down prints them in call
        // order: with cArgs 2, rgvarg[1] comes before rgvarg[0]. Null params print "()".
        for (platform::UINT i = params ? params->cArgs : 0; i > 0; --i) {
            line += Show(params->rgvarg[i - 1]);
            if (i > 1) line += ", ";
        }
        line += ")";
        calls.push_back(line);
        if (shared_) shared_->push_back(line);
        // The line is stored before action runs, so the call is recorded even if the action
        // releases the control or re-enters it.
        if (action) action(member, params);
        return platform::S_OK;
    }

    static std::string Text(platform::BSTR text) {
        if (!text) return "null";
        return "\"" + platform::ToNarrow(platform::CP_UTF8, platform::BstrView(text)).value_or("?") + "\"";
    }
    static std::string Show(const platform::VARIANT& v) {
        using namespace platform;
        switch (v.vt) {
            case VT_I4: return "I4 " + std::to_string(v.lVal);
            case VT_BSTR: return Text(v.bstrVal);
            // A by-reference string holding a null BSTR shows as "&null".
            case VT_BSTR | VT_BYREF: return "&" + Text(*v.pbstrVal);
            case VT_BOOL | VT_BYREF: return std::string("&") + (*v.pboolVal ? "TRUE" : "FALSE");
            default: return "vt" + std::to_string(v.vt);
        }
    }

    std::vector<std::string> calls;
    Action action;
    std::atomic<platform::ULONG> refs{0};

private:
    std::string name_;
    std::vector<std::string>* shared_;
};

}  // namespace testing_support
