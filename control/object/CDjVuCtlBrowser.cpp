// The browser functions that need the control: opening an address the
// plug-in asks for, and its status text. Whether a browser hosts the
// control is asked of the client site's service provider each time; in a
// host that is no browser (such as the viewer's form) the browser-only
// branches do nothing.
#include "control/object/CDjVuCtl.h"
#include "kernel/AsciiCase.h"
#include "platform/com/ClassRegistry.h"
#include "platform/text/CodePages.h"

namespace vellora {

using namespace platform;

namespace {

// Variants that free what they hold when they go.
struct Argument {
    // Starts as VT_EMPTY, so a default-made argument passes as an omitted optional parameter; the
    // destructor frees any BSTR it holds.
    Argument() { VariantInit(&value); }
    ~Argument() { VariantClear(&value); }
    static Argument Long(LONG number) {
        Argument a;
        a.value.vt = VT_I4;
        a.value.lVal = number;
        return a;
    }
    static Argument Text(std::u16string_view text) {
        Argument a;
        a.value.vt = VT_BSTR;
        a.value.bstrVal = BstrFrom(text);
        return a;
    }
    static Argument OptionalText(const std::optional<std::u16string>& text) {
        Argument a;
        a.value.vt = VT_BSTR;
        // An absent text passes a null BSTR, while a present empty text passes an allocated empty
        // BSTR.
        a.value.bstrVal = text ? BstrFrom(*text) : nullptr;
        return a;
    }
    // The source is reset to VT_EMPTY so that only the new object's destructor frees the BSTR they
    // would otherwise share.
    Argument(Argument&& other) noexcept : value(other.value) { VariantInit(&other.value); }
    Argument(const Argument&) = delete;
    VARIANT value;
};

// The frame name is passed only as given: with no target the frame argument is a null BSTR; post
// data and headers stay VT_EMPTY.
HRESULT Navigate(IWebBrowserApp& browser, const std::u16string& url, LONG flags,
                 const std::optional<std::u16string>& frame) {
    Bstr address(url);
    Argument flagWord = Argument::Long(flags);
    Argument frameName = Argument::OptionalText(frame);
    Argument postData, headers;
    return browser.Navigate(address.get(), &flagWord.value, &frameName.value, &postData.value, &headers.value);
}

// Opens the address in a new Internet Explorer window, when there is one.
void OpenInExplorer(const std::u16string& address) {
    ComPtr<IWebBrowserApp> browser;
    // Any failure to start the browser leaves the address unopened, with nothing reported to the
    // caller.
    if (FAILED(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_ALL, IID_IWebBrowserApp,
                                browser.OutVoid())) ||
        !browser)
        return;
    browser->put_Visible(VARIANT_TRUE);
    Bstr url(address);
    Argument flags = Argument::Long(0);
    // Frame, post data and headers are passed as empty BSTRs rather than left VT_EMPTY.
    Argument frame = Argument::Text(u""), postData = Argument::Text(u""), headers = Argument::Text(u"");
    browser->Navigate(url.get(), &flags.value, &frame.value, &postData.value, &headers.value);
}

// The page's address, read from its window's location.
class PageLocation final : public IPageLocation {
public:
    // The window pointer is borrowed without a reference, so the caller's ComPtr to it must
    // outlive this object, as it does in ResolveAgainstPage and OnStatus.
    explicit PageLocation(IHTMLWindow2* window) : window_(window) {}
    std::optional<std::u16string> Href() override {
        ComPtr<IHTMLLocation> location;
        // Nothing is returned when either the location or its href cannot be read, and a null href
        // counts as unreadable.
        if (FAILED(window_->get_location(location.Out())) || !location) return std::nullopt;
        Bstr href;
        if (FAILED(location->get_href(href.Out())) || !href.get()) return std::nullopt;
        return std::u16string(href.view());
    }

private:
    IHTMLWindow2* window_;
};

}  // namespace

// Returns null when there is no client site, the site offers no service provider, or the provider
// has no browser; GetUrl and OnStatus take their non-browser branches on null.
ComPtr<IWebBrowserApp> CDjVuCtl::HostingBrowser() const {
    ComPtr<IWebBrowserApp> browser;
    if (!clientSite_) return browser;
    ComPtr<IServiceProvider> provider;
    if (FAILED(clientSite_->QueryInterface(IID_IServiceProvider, provider.OutVoid())) || !provider) return browser;
    // The pointer is reset so that a failed query never hands back whatever the out parameter
    // held.
    if (FAILED(provider->QueryService(IID_IWebBrowserApp, IID_IWebBrowserApp, browser.OutVoid()))) browser.Reset();
    return browser;
}

// Same lookup as HostingBrowser, for the page's HTML window, and null in the same cases.
ComPtr<IHTMLWindow2> CDjVuCtl::PageWindow() const {
    ComPtr<IHTMLWindow2> window;
    if (!clientSite_) return window;
    ComPtr<IServiceProvider> provider;
    if (FAILED(clientSite_->QueryInterface(IID_IServiceProvider, provider.OutVoid())) || !provider) return window;
    if (FAILED(provider->QueryService(IID_IHTMLWindow2, IID_IHTMLWindow2, window.OutVoid()))) window.Reset();
    return window;
}

std::u16string CDjVuCtl::ResolveAgainstPage(std::u16string_view text) {
    ComPtr<IHTMLWindow2> page = PageWindow();
    // Outside a page the text is returned unchanged and baseAddress_ keeps its value.
    if (!page) return std::u16string(text);
    PageLocation location(page.get());
    std::optional<std::u16string> base;
    std::u16string resolved = ResolveSrc(text, &location, &base);
    // Only a base reported by ResolveSrc overwrites baseAddress_; OnStatus later compares it with
    // the live address.
    if (base) baseAddress_ = std::move(base);
    return resolved;
}

NPError CDjVuCtl::OnGetURL(const char* url, const char* target) {
    // The request may replace the document, or a sink may let the control go.
    AddRef();
    NPError result = GetUrl(url, target);
    Release();
    return result;
}

NPError CDjVuCtl::GetUrl(const char* url, const char* target) {
    // Null pointers become an empty address or an absent frame; a text the code page cannot
    // convert becomes empty, so an unconvertible target still counts as present.
    std::u16string address = url ? ToWide(CP_THREAD_ACP, url).value_or(std::u16string()) : std::u16string();
    std::optional<std::u16string> frame;
    if (target) frame = ToWide(CP_THREAD_ACP, target).value_or(std::u16string());
    std::u16string resolved = ResolveAgainstPage(address);

    if (ComPtr<IWebBrowserApp> browser = HostingBrowser())
        return GetUrlInBrowser(*browser.get(), resolved, address, frame);

    // With neither a browser nor a target, the control loads the address itself.
    if (!frame) {
        OpenDocument(resolved);
        return NPERR_NO_ERROR;
    }
    size_t dot = resolved.rfind(u'.');
    std::u16string_view extension =
        dot == std::u16string::npos ? std::u16string_view() : std::u16string_view(resolved).substr(dot + 1);
    bool document = kernel::EqualsIgnoreAsciiCase(extension, u"djvu") || kernel::EqualsIgnoreAsciiCase(extension, u"djv");
    bool sameWindow = kernel::EqualsIgnoreAsciiCase(*frame, u"_self") || kernel::EqualsIgnoreAsciiCase(*frame, u"_top");
    // A DjVu address aimed at _self or _top replaces the control's own document through put_SRC;
    // any other target, such as 'x.html' with '_blank', goes to a new Internet Explorer window.
    if (document && sameWindow) {
        Bstr value(resolved);
        put_SRC(value.get());
        return NPERR_NO_ERROR;
    }
    OpenInExplorer(resolved);
    return NPERR_NO_ERROR;
}

NPError CDjVuCtl::GetUrlInBrowser(IWebBrowserApp& browser, const std::u16string& resolved,
                                  const std::u16string& address, const std::optional<std::u16string>& frame) {
    // An untargeted request with a non-empty address is opened by the control; an empty address
    // with no frame falls through to the page window.
    if (!frame && !address.empty()) {
        OpenDocument(resolved);
        return NPERR_NO_ERROR;
    }
    if (ComPtr<IHTMLWindow2> page = PageWindow()) {
        Bstr url(resolved);
        Bstr name;
        // With no frame the name stays a null BSTR.
        if (frame) name.Reset(BstrFrom(*frame));
        ComPtr<IHTMLWindow2> opened;
        HRESULT hr = page->open(url.get(), name.get(), nullptr, VARIANT_FALSE, opened.Out());
        // Only S_OK counts as success; S_FALSE or any other success code is reported as a generic
        // error.
        return hr == S_OK ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    }
    // Only these two exact words ask a browser for a new window.
    bool newWindow = frame && (*frame == u"_blank" || *frame == u"_new");
    LONG flags = newWindow ? navOpenInNewWindow : 0;
    // A failed request for a named or current frame is tried once more as a new '_blank' window; a
    // failed new-window request is not retried.
    if (Navigate(browser, resolved, flags, frame) == S_OK) return NPERR_NO_ERROR;
    if (flags != 0) return NPERR_GENERIC_ERROR;
    return Navigate(browser, resolved, navOpenInNewWindow, std::u16string(u"_blank")) == S_OK ? NPERR_NO_ERROR
                                                                                            : NPERR_GENERIC_ERROR;
}

void CDjVuCtl::OnStatus(const char* message) {
    // Status text is shown only in a hosting browser; elsewhere the message is dropped.
    ComPtr<IWebBrowserApp> browser = HostingBrowser();
    if (!browser) return;
    // A page that has moved on since the control last read its address is
    // shown afresh.
    if (baseAddress_) {
        std::optional<std::u16string> fresh;
        if (ComPtr<IHTMLWindow2> page = PageWindow()) fresh = PageLocation(page.get()).Href();
        // The page is refreshed only when both addresses are known and differ; level 0 asks for a
        // normal refresh.
        if (fresh && *fresh != *baseAddress_) {
            Argument level = Argument::Long(0);
            browser->Refresh2(&level.value);
        }
        // An unreadable address keeps the old base, so a later call can still compare against it.
        if (fresh) baseAddress_ = fresh;
    }
    // Status text is read as UTF-8, unlike the addresses in GetUrl, which use the thread's ANSI
    // code page.
    std::u16string text = message ? ToWide(CP_UTF8, message).value_or(std::u16string()) : std::u16string();
    Bstr status(text);
    browser->put_StatusText(status.get());
}

}  // namespace vellora
