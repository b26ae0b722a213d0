// The plug-in's notifications turned into events of _IDjVuCtlEvents, and
// the firing of events to every connected sink.
#include <cstdio>
#include <cstring>

#include "control/object/CDjVuCtl.h"
#include "control/object/DjVuCtlEvents.h"
#include "kernel/AsciiCase.h"
#include "platform/text/CodePages.h"

namespace vellora {

using namespace platform;

namespace {

// A null input is absent, while a text the code page cannot convert becomes an empty string, so no
// text and an unconvertible text stay distinct.
Text WideOf(UINT codePage, const char* text) {
    if (!text) return std::nullopt;
    return ToWide(codePage, text).value_or(std::u16string());
}

BSTR BstrOf(const Text& text) { return text ? BstrFrom(*text) : nullptr; }

std::optional<std::string> NarrowOf(UINT codePage, BSTR text) {
    if (!text) return std::nullopt;
    return ToNarrow(codePage, BstrView(text)).value_or(std::string());
}

// An absent text stays a null pointer for the plug-in.
const char* CString(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Variants that free what they hold when they go.
struct Arguments {
    // Each variant starts as VT_EMPTY; the destructor's VariantClear frees any BSTR that a
    // TextArgument placed there.
    explicit Arguments(size_t count) : values(count) {
        for (auto& v : values) VariantInit(&v);
    }
    ~Arguments() {
        for (auto& v : values) VariantClear(&v);
    }
    std::vector<VARIANT> values;
};

// The returned variant owns its BSTR; once it is stored in Arguments, that holder frees it.
VARIANT TextArgument(const Text& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrOf(text);
    return v;
}

VARIANT LongArgument(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Keeps the control alive through a notification: a sink may release it.
class Hold {
public:
    // The object must not be null; the reference taken here is dropped on every exit path of the
    // handler.
    explicit Hold(IUnknown* object) : object_(object) { object_->AddRef(); }
    ~Hold() { object_->Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    IUnknown* object_;
};

}  // namespace

void CDjVuCtl::Fire(DISPID event, VARIANT* reversedArguments, UINT count) {
    // A sink may release the control or disconnect itself while it is called.
    AddRef();
    // The arguments go last parameter first, with no named arguments; no result and no exception
    // information are collected.
    DISPPARAMS params{reversedArguments, nullptr, count, 0};
    // The sink list is read before the loop, and each listed sink is released once after its call.
    for (IUnknown* sink : events_.Sinks()) {
        auto* dispatch = static_cast<IDispatch*>(sink);
        dispatch->Invoke(event, GUID_NULL, kLocaleUserDefault, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        sink->Release();
    }
    Release();
}

void CDjVuCtl::FireText(DISPID event, const Text& text) {
    // The event gets a single BSTR argument; an absent text is sent as a null BSTR.
    Arguments arguments(1);
    arguments.values[0] = TextArgument(text);
    Fire(event, arguments.values.data(), 1);
}

void CDjVuCtl::ReportError(const std::string& message) {
    // The text is stored before firing, so a sink that calls GetLastDjVuError sees this message; a
    // message that cannot be converted is stored as empty.
    settings_.lastError = ToWide(CP_THREAD_ACP, message).value_or(std::u16string());
    FireText(kEventPlugInError, settings_.lastError);
}

void CDjVuCtl::OnPluginError(const char* message) {
    Hold hold(static_cast<IDjVuCtl*>(this));
    // A null message fires nothing.
    if (message) ReportError(message);
}

void CDjVuCtl::OnPluginEvent(const char* name, const char* text, std::int32_t value1, std::int32_t value2) {
    Hold hold(static_cast<IDjVuCtl*>(this));
    if (!name) return;
    std::string_view event(name);
    // Event names match without regard to ASCII case; PageLoaded and any unknown name fire
    // nothing.
    auto is = [&](std::string_view candidate) { return kernel::EqualsIgnoreAsciiCase(event, candidate); };
    if (is("PageLoaded")) return;
    if (is("PageChange")) {
        // The page is kept as decimal text, so 7 becomes '7', while the event carries the number
        // itself.
        settings_.page = ToWide(CP_UTF8, std::to_string(value1)).value_or(std::u16string());
        Arguments arguments(1);
        arguments.values[0] = LongArgument(value1);
        Fire(kEventPageChange, arguments.values.data(), 1);
    } else if (is("ZoomChange")) {
        settings_.zoom = WideOf(CP_THREAD_ACP, text);
        FireText(kEventZoomChange, settings_.zoom);
    } else if (is("DisplayModeChange")) {
        static const char16_t* const kModes[] = {u"COLOR", u"BW", u"BACK", u"FORE"};
        // Only the low 16 bits of value2 pick the mode: 0x00010002 gives 2, 'BACK', and 4 or more
        // stores an empty text.
        auto mode = static_cast<std::uint16_t>(value2 & 0xFFFF);
        settings_.mode = std::u16string(mode < 4 ? kModes[mode] : u"");
        FireText(kEventDisplayModeChange, settings_.mode);
    } else if (is("BackForwardChange")) {
        char buffer[32];
        // Each value is cut to its low 16 bits and read as signed, so value1 = 1 and value2 =
        // 0xFFFF give '1,-1'; the longest result, '-32768,-32768', fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%d,%d", static_cast<int>(static_cast<std::int16_t>(value1)),
                      static_cast<int>(static_cast<std::int16_t>(value2)));
        settings_.backForward = ToWide(CP_UTF8, buffer).value_or(std::u16string());
        FireText(kEventBackForwardChange, settings_.backForward);
    } else if (is("ScrollEvent")) {
        // Scroll text is fired but not kept in settings_.
        FireText(kEventScrollEvent, WideOf(CP_THREAD_ACP, text));
    } else if (is("LayoutChange")) {
        settings_.layout = WideOf(CP_THREAD_ACP, text);
        FireText(kEventLayoutChange, settings_.layout);
    }
}

void CDjVuCtl::OnPluginComplexEvent(const char* name, const char* link, const char* target, const char* comment,
                                    std::int32_t flag) {
    Hold hold(static_cast<IDjVuCtl*>(this));
    if (!name || !kernel::EqualsIgnoreAsciiCase(std::string_view(name), "HyperlinkClickEvent")) return;
    // Only the low byte of flag decides whether the link is followed by default.
    VARIANT_BOOL follow = (flag & 0xFF) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    BSTR texts[3] = {BstrOf(WideOf(CP_UTF8, link)), BstrOf(WideOf(CP_UTF8, target)),
                     BstrOf(WideOf(CP_UTF8, comment))};
    // By reference, last argument first: comment, target, address, ValBOOL.
    VARIANT arguments[4];
    for (auto& v : arguments) VariantInit(&v);
    // texts[0], the address, goes to arguments[2], so the reversed array holds comment, target and
    // address, with the flag at index 3.
    for (int i = 0; i < 3; ++i) {
        arguments[2 - i].vt = VT_BSTR | VT_BYREF;
        arguments[2 - i].pbstrVal = &texts[i];
    }
    arguments[3].vt = VT_BOOL | VT_BYREF;
    arguments[3].pboolVal = &follow;
    // Sinks may change the texts and the flag through the references, and the plug-in then follows
    // the link as they left it.
    Fire(kEventHyperlinkClick, arguments, 4);
    if (follow != VARIANT_FALSE && library_.Module() && library_.Entries().DoHyperlink) {
        auto url = NarrowOf(CP_UTF8, texts[0]);
        auto frame = NarrowOf(CP_UTF8, texts[1]);
        auto note = NarrowOf(CP_UTF8, texts[2]);
        // The texts are converted back to UTF-8, and a null BSTR reaches the plug-in as a null
        // pointer.
        library_.Entries().DoHyperlink(&instance_.record, CString(url), CString(frame), CString(note));
    }
    // Arguments passed by reference own nothing, so the three BSTRs are freed here rather than
    // through the variants.
    for (BSTR text : texts) SysFreeString(text);
}

void CDjVuCtl::OnPasswordRequest(DjvupPasswordRequest* request, std::uint32_t* supplied) {
    Hold hold(static_cast<IDjVuCtl*>(this));
    if (!request) return;
    // Stale credentials are cleared before firing, so the request carries only what is supplied
    // during this call.
    settings_.credentialsSupplied = false;
    request->userId[0] = '\0';
    request->password[0] = '\0';
    Arguments arguments(3);
    // Last argument first: nReTry, nRegId, bstrUrl.
    arguments.values[0] = LongArgument(request->retryCount);
    arguments.values[1] = LongArgument(static_cast<LONG>(reinterpret_cast<std::uintptr_t>(this)));
    arguments.values[2] = TextArgument(WideOf(CP_UTF8, request->url));
    Fire(kEventRequestPassword, arguments.values.data(), 3);
    // The reply is nonzero only when credentials were marked as supplied while the event fired.
    if (supplied) *supplied = settings_.credentialsSupplied ? static_cast<std::uint32_t>(events_.SlotCount()) : 0;
    // The flag is reset again so that it never carries over into a later request.
    settings_.credentialsSupplied = false;
}

}  // namespace vellora
