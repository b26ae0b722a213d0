/*
 * Stands in for a browser that a control reaches through its client site.
 * BrowserSite::QueryService hands out FakeBrowser for the IWebBrowserApp service and
 * FakePageWindow for IHTMLWindow2. The window in turn hands out its embedded FakeLocation. Each
 * fake appends a text line per meaningful call to calls and answers the rest with E_NOTIMPL.
 * Results are scripted through navigateResults, openResult and href. The fakes count references
 * but never delete themselves, so they must outlive the control that holds them.
 */
#pragma once
// A hosting web browser for tests, as a control finds it through its client
// site's service provider: the browser's application object, the page's
// window and the window's location. Each records the calls a control makes.

#include <deque>
#include <string>
#include <vector>

#include "platform/com/OleInterfaces.h"
#include "platform/com/WebBrowser.h"
#include "platform/text/CodePages.h"

namespace testing_support {

using namespace platform;

// A null BSTR prints "null", so a missing string stays distinct from an empty one. A failed
// conversion prints "?". Unlike the sink's text, there are no quotes.
inline std::string BrowserText(BSTR text) {
    if (!text) return "null";
    return ToNarrow(CP_UTF8, BstrView(text)).value_or("?");
}

// A null pointer prints "none" and VT_EMPTY prints "empty", which separates an argument left out
// from an empty variant. Types not listed print their vt number.
inline std::string BrowserVariant(const VARIANT* v) {
    if (!v) return "none";
    switch (v->vt) {
        case VT_EMPTY: return "empty";
        case VT_I4: return std::to_string(v->lVal);
        case VT_BSTR: return BrowserText(v->bstrVal);
        default: return "vt" + std::to_string(v->vt);
    }
}

// Only Navigate, Refresh2 and put_StatusText act. Any other browser call a control makes fails
// with E_NOTIMPL.
class FakeBrowser final : public IWebBrowserApp {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // *object is cleared before a refusal, so a caller never keeps a stale pointer. Success
        // adds a reference that the caller must release.
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IWebBrowserApp) return E_NOINTERFACE;
        *object = static_cast<IWebBrowserApp*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // refs is a plain count; a test can compare it with its starting value to check that AddRef
    // and Release balance.
    ULONG Release() override { return --refs; }   // lives on the test's stack
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData, VARIANT* headers) override {
        calls.push_back("Navigate " + BrowserText(url) + " flags=" + BrowserVariant(flags) +
                        " frame=" + BrowserVariant(frame) + " post=" + BrowserVariant(postData) +
                        " headers=" + BrowserVariant(headers));
        // Each Navigate consumes one queued answer. With {E_FAIL} queued, the first call fails and
        // every later one returns S_OK.
        if (navigateResults.empty()) return S_OK;
        HRESULT hr = navigateResults.front();
        navigateResults.pop_front();
        return hr;
    }
    HRESULT Refresh2(VARIANT* level) override {
        // A null level logs "Refresh2 none".
        calls.push_back("Refresh2 " + BrowserVariant(level));
        return S_OK;
    }
    HRESULT put_StatusText(BSTR text) override {
        calls.push_back("StatusText " + BrowserText(text));
        return S_OK;
    }
    HRESULT GoBack() override { return E_NOTIMPL; }
    HRESULT GoForward() override { return E_NOTIMPL; }
    HRESULT GoHome() override { return E_NOTIMPL; }
    HRESULT GoSearch() override { return E_NOTIMPL; }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
    HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Container(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Document(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Type(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Left(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Left(LONG) override { return E_NOTIMPL; }
    HRESULT get_Top(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Top(LONG) override { return E_NOTIMPL; }
    HRESULT get_Width(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Width(LONG) override { return E_NOTIMPL; }
    HRESULT get_Height(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Height(LONG) override { return E_NOTIMPL; }
    HRESULT get_LocationName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_LocationURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Quit() override { return E_NOTIMPL; }
    HRESULT ClientToWindow(INT*, INT*) override { return E_NOTIMPL; }
    HRESULT PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_HWND(LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT get_FullName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_StatusText(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ToolBar(INT*) override { return E_NOTIMPL; }
    HRESULT put_ToolBar(INT) override { return E_NOTIMPL; }
    HRESULT get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }

    std::vector<std::string> calls;
    std::deque<HRESULT> navigateResults;   // the answers of Navigate in turn; S_OK after them
    long refs = 0;
};

// Only get_href answers; every other location property and method returns E_NOTIMPL.
class FakeLocation final : public IHTMLLocation {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLLocation) return E_NOINTERFACE;
        *object = static_cast<IHTMLLocation*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }   // lives on the test's stack
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT get_href(BSTR* value) override {
        // A null out pointer is refused before anything is written.
        if (!value) return E_POINTER;
        *value = BstrFrom(href);
        return S_OK;
    }
    HRESULT put_href(BSTR) override { return E_NOTIMPL; }
    HRESULT put_protocol(BSTR) override { return E_NOTIMPL; }
    HRESULT get_protocol(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_host(BSTR) override { return E_NOTIMPL; }
    HRESULT get_host(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_hostname(BSTR) override { return E_NOTIMPL; }
    HRESULT get_hostname(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_port(BSTR) override { return E_NOTIMPL; }
    HRESULT get_port(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_pathname(BSTR) override { return E_NOTIMPL; }
    HRESULT get_pathname(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_search(BSTR) override { return E_NOTIMPL; }
    HRESULT get_search(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_hash(BSTR) override { return E_NOTIMPL; }
    HRESULT get_hash(BSTR*) override { return E_NOTIMPL; }
    HRESULT reload(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT replace(BSTR) override { return E_NOTIMPL; }
    HRESULT assign(BSTR) override { return E_NOTIMPL; }
    HRESULT toString(BSTR*) override { return E_NOTIMPL; }

    std::u16string href;
    long refs = 0;
};

// Of the page window, only get_location and open act; the rest return E_NOTIMPL.
class FakePageWindow final : public IHTMLWindow2 {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLWindow2) return E_NOINTERFACE;
        *object = static_cast<IHTMLWindow2*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }   // lives on the test's stack
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT get_location(IHTMLLocation** out) override {
        if (!out) return E_POINTER;
        *out = &location;
        location.AddRef();
        return S_OK;
    }
    HRESULT open(BSTR url, BSTR name, BSTR features, VARIANT_BOOL replace, IHTMLWindow2** opened) override {
        // opened is always set to null when given, so a control never gets a new window back, even
        // when openResult reports success.
        if (opened) *opened = nullptr;
        calls.push_back("open " + BrowserText(url) + " name=" + BrowserText(name) +
                        " features=" + BrowserText(features) + " replace=" + std::to_string(replace));
        return openResult;
    }
    HRESULT item(VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_length(LONG*) override { return E_NOTIMPL; }
    HRESULT get_frames(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_defaultStatus(BSTR) override { return E_NOTIMPL; }
    HRESULT get_defaultStatus(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_status(BSTR) override { return E_NOTIMPL; }
    HRESULT get_status(BSTR*) override { return E_NOTIMPL; }
    HRESULT setTimeout(BSTR, LONG, VARIANT*, LONG*) override { return E_NOTIMPL; }
    HRESULT clearTimeout(LONG) override { return E_NOTIMPL; }
    HRESULT alert(BSTR) override { return E_NOTIMPL; }
    HRESULT confirm(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT prompt(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Image(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_history(IDispatch**) override { return E_NOTIMPL; }
    HRESULT close() override { return E_NOTIMPL; }
    HRESULT put_opener(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_opener(VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_navigator(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_parent(IHTMLWindow2**) override { return E_NOTIMPL; }

    FakeLocation location;
    std::vector<std::string> calls;
    // Unlike Navigate's queue, this one result answers every open call.
    HRESULT openResult = S_OK;
    long refs = 0;
};

// A client site that offers the browser and, when given, the page's window.
class BrowserSite final : public IOleClientSite, public IServiceProvider {
public:
    // Neither pointer is owned and either may be null. A null page makes the IHTMLWindow2 service
    // fail with E_NOINTERFACE, which simulates a host without a page window.
    BrowserSite(FakeBrowser* browser, FakePageWindow* page) : browser_(browser), page_(page) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown resolves through the IOleClientSite base. Because both bases share this one
        // QueryInterface, asking either for IUnknown yields the same pointer.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IServiceProvider)
            *object = static_cast<IServiceProvider*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // The service GUID picks the object and iid is then asked of that object. For example, the
    // IWebBrowserApp service with IID_IDispatch yields the browser. The IHTMLWindow2 service with
    // IID_IHTMLLocation fails, because the window refuses that interface.
    HRESULT QueryService(REFGUID service, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (service == IID_IWebBrowserApp && browser_) return browser_->QueryInterface(iid, object);
        if (service == IID_IHTMLWindow2 && page_) return page_->QueryInterface(iid, object);
        return E_NOINTERFACE;
    }
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    // The site reports no container rather than an unimplemented call.
    HRESULT GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    // Show requests succeed without doing anything, so a control's activation is not failed by
    // them.
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    long refs = 0;

private:
    FakeBrowser* browser_;
    FakePageWindow* page_;
};

}  // namespace testing_support
