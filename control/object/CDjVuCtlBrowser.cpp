// The browser functions that need the control: opening an address the
// plug-in asks for, and its status text. In a host that is no browser
// (such as the viewer's form) the browser-only branches do nothing.
#include "control/object/CDjVuCtl.h"
#include "kernel/AsciiCase.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/WebBrowser.h"
#include "platform/text/CodePages.h"

namespace vellora {

using namespace platform;

namespace {

// Opens the address in a new Internet Explorer window, when there is one.
void OpenInExplorer(const std::u16string& address) {
    ComPtr<IWebBrowserApp> browser;
    if (FAILED(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_ALL, IID_IWebBrowserApp,
                                browser.OutVoid())) ||
        !browser)
        return;
    browser->put_Visible(VARIANT_TRUE);
    Bstr url(address);
    VARIANT flags, empty[3];
    VariantInit(&flags);
    flags.vt = VT_I4;
    flags.lVal = 0;
    for (auto& v : empty) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(u"");
    }
    browser->Navigate(url.get(), &flags, &empty[0], &empty[1], &empty[2]);
    for (auto& v : empty) VariantClear(&v);
}

}  // namespace

NPError CDjVuCtl::OnGetURL(const char* url, const char* target) {
    // The request may replace the document, or a sink may let the control go.
    AddRef();
    NPError result = GetUrl(url, target);
    Release();
    return result;
}

NPError CDjVuCtl::GetUrl(const char* url, const char* target) {
    std::u16string address = url ? ToWide(CP_THREAD_ACP, url).value_or(std::u16string()) : std::u16string();
    std::optional<std::u16string> frame;
    if (target) frame = ToWide(CP_THREAD_ACP, target).value_or(std::u16string());
    std::u16string resolved = ResolveSrc(address, nullptr, nullptr);

    if (!frame) {
        OpenDocument(resolved);
        return NPERR_NO_ERROR;
    }
    size_t dot = resolved.rfind(u'.');
    std::u16string_view extension =
        dot == std::u16string::npos ? std::u16string_view() : std::u16string_view(resolved).substr(dot + 1);
    bool document = kernel::EqualsIgnoreAsciiCase(extension, u"djvu") || kernel::EqualsIgnoreAsciiCase(extension, u"djv");
    bool sameWindow = kernel::EqualsIgnoreAsciiCase(*frame, u"_self") || kernel::EqualsIgnoreAsciiCase(*frame, u"_top");
    if (document && sameWindow) {
        Bstr value(resolved);
        put_SRC(value.get());
        return NPERR_NO_ERROR;
    }
    OpenInExplorer(resolved);
    return NPERR_NO_ERROR;
}

// The status line belongs to a hosting browser; without one there is none.
void CDjVuCtl::OnStatus(const char*) {}

}  // namespace vellora
