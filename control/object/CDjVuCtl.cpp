#include "control/object/CDjVuCtl.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/AsciiCase.h"
#include "platform/text/CodePages.h"

namespace vellora {

using namespace platform;

namespace {

std::atomic<long> g_liveObjects{0};

Text FromBstr(BSTR value) {
    if (!value) return std::nullopt;
    return std::u16string(BstrView(value));
}

bool IsEmpty(const Text& text) { return !text || text->empty(); }

// Hands a copy of a text to the caller; a null BSTR for an absent one.
HRESULT Hand(const Text& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!text) return S_OK;
    *out = BstrFrom(*text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT HandWord(bool value, BSTR* out) { return Hand(std::u16string(value ? u"TRUE" : u"FALSE"), out); }

constexpr std::uint32_t kLongestText = 0x3FFFFFF0;

// The host side of the shared text object.
void AssignText(DjvupText* self, const char* text, std::uint32_t length) {
    if (!self) return;
    std::free(self->data);
    self->data = nullptr;
    self->length = 0;
    // A length beyond what any BSTR can carry is refused before anything is
    // read or allocated; the size is reckoned wide, so it cannot wrap.
    if (!text || length > kLongestText) return;
    self->data = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!self->data) return;
    std::memcpy(self->data, text, length);
    self->data[length] = '\0';
    self->length = length;
}

const char* kWindowClassPrefix = "Vellora:";

}  // namespace

bool TruthWord(const Text& text) {
    if (!text) return true;
    return !(kernel::EqualsIgnoreAsciiCase(*text, u"false") || kernel::EqualsIgnoreAsciiCase(*text, u"no"));
}

long CDjVuCtl::LiveObjects() { return g_liveObjects.load(); }

CDjVuCtl::CDjVuCtl(PluginLibrary& library) : library_(library), events_(this, DIID__IDjVuCtlEvents) {
    ++g_liveObjects;
    holdsLibrary_ = library_.Acquire();
}

CDjVuCtl::~CDjVuCtl() {
    instance_.Destroy(library_);
    events_.DisconnectAll();
    library_.Release(false, false, holdsLibrary_);
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    --g_liveObjects;
}

// ---- IUnknown, IDispatch, connection points ----

HRESULT CDjVuCtl::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IDjVuCtl)
        *object = static_cast<IDjVuCtl*>(this);
    else if (iid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CDjVuCtl::AddRef() { return ++refs_; }

ULONG CDjVuCtl::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT CDjVuCtl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CDjVuCtl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CDjVuCtl::GetIDsOfNames(const IID&, OLECHAR** names, UINT count, LCID, DISPID* ids) {
    return DispatchGetIDsOfNames(DjVuCtlDispatchTable(), names, count, ids);
}

HRESULT CDjVuCtl::Invoke(DISPID member, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO*, UINT* argError) {
    return DispatchInvoke(DjVuCtlDispatchTable(), static_cast<IDjVuCtl*>(this), member, flags, params, result,
                          argError);
}

HRESULT CDjVuCtl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    return CreateConnectionPointEnumerator(static_cast<IDjVuCtl*>(this), {&events_}, points);
}

HRESULT CDjVuCtl::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != DIID__IDjVuCtlEvents) return CONNECT_E_NOCONNECTION;
    *point = &events_;
    events_.AddRef();
    return S_OK;
}

// ---- forwarding ----

bool CDjVuCtl::CanForward() const { return library_.Module() != nullptr && library_.Entries().SetProperty; }

HRESULT CDjVuCtl::Forward(const char* name, const Text& value, Form form) {
    std::optional<std::string> narrow;
    if (value) {
        narrow = ToNarrow(form == Form::Utf8 ? CP_UTF8 : CP_THREAD_ACP, *value);
        if (!narrow) return E_OUTOFMEMORY;
    }
    if (!CanForward()) return S_OK;
    library_.Entries().SetProperty(&instance_.record, name, narrow ? narrow->c_str() : nullptr, 0, 0, 0, 0);
    return S_OK;
}

void CDjVuCtl::ForwardNumber(const char* name, double real, std::int32_t i32, std::int16_t i16, std::uint32_t flag) {
    if (CanForward()) library_.Entries().SetProperty(&instance_.record, name, nullptr, real, i32, i16, flag);
}

std::optional<std::u16string> CDjVuCtl::Query(const char* name, double* real, std::int32_t* i32, std::int16_t* i16,
                                              std::uint8_t* flag) {
    if (library_.Module() == nullptr || !library_.Entries().GetProperty) return std::nullopt;
    DjvupText text{nullptr, 0, &AssignText};
    library_.Entries().GetProperty(&instance_.record, name, &text, real, i32, i16, flag);
    std::u16string wide;
    if (text.data) wide = ToWide(CP_THREAD_ACP, std::string_view(text.data, text.length)).value_or(std::u16string());
    std::free(text.data);
    return wide;
}

// ---- the behaviour kinds ----

HRESULT CDjVuCtl::PutFlag(std::uint8_t& flag, const char* name, BSTR value, Form form) {
    Text text = FromBstr(value);
    flag = TruthWord(text) ? 1 : 0;
    return Forward(name, text, form);
}

HRESULT CDjVuCtl::GetFlag(std::uint8_t& flag, const char* name, BSTR* value) {
    if (!value) return E_POINTER;
    Query(name, nullptr, nullptr, nullptr, &flag);
    return HandWord(flag != 0, value);
}

HRESULT CDjVuCtl::PutTextQueried(Text& stored, const char* name, BSTR value, Form form) {
    stored = FromBstr(value);
    return Forward(name, stored, form);
}

HRESULT CDjVuCtl::GetTextQueried(Text& stored, const char* name, BSTR* value) {
    if (!value) return E_POINTER;
    if (auto answer = Query(name)) stored = std::move(*answer);
    return Hand(stored, value);
}

HRESULT CDjVuCtl::PutStored(Text& stored, const char* name, BSTR value, Form form) {
    stored = FromBstr(value);
    return name ? Forward(name, stored, form) : S_OK;
}

HRESULT CDjVuCtl::GetStored(const Text& stored, BSTR* value) { return Hand(stored, value); }

HRESULT CDjVuCtl::GetLive(const char* name, const Text& stored, BSTR* value) {
    if (!value) return E_POINTER;
    // A plug-in that cannot be asked leaves the stored text as the answer.
    auto answer = Query(name);
    return Hand(answer ? Text(std::move(*answer)) : stored, value);
}

HRESULT CDjVuCtl::PutFlagNumber(std::uint8_t& flag, const char* name, bool set) {
    flag = set ? 1 : 0;
    ForwardNumber(name, 0, 0, 0, flag);
    return S_OK;
}

HRESULT CDjVuCtl::PutCredential(Text& stored, const char* name, BSTR value) {
    if (instance_.Exists()) {
        HRESULT hr = Forward(name, FromBstr(value), Form::Ansi);
        settings_.credentialsSupplied = true;
        return hr;
    }
    stored = FromBstr(value);
    return S_OK;
}

// ---- properties ----

HRESULT CDjVuCtl::get_SRC(BSTR* value) { return GetStored(settings_.address, value); }

HRESULT CDjVuCtl::put_SRC(BSTR value) {
    bool windowExists = WindowExists();
    bool hadAddress = !IsEmpty(settings_.address);
    // Outside a web page the address is used as given.
    settings_.address = FromBstr(value);
    settings_.page = std::u16string();
    settings_.rotate = std::u16string(u"0");
    settings_.layout = std::u16string();
    settings_.prefetch = std::u16string();
    if (IsEmpty(settings_.address)) {
        if (windowExists) RecreateEmptyInstance();
        return S_FALSE;
    }
    if (windowExists) {
        if (hadAddress)
            ReplaceDocument();
        else
            OpenDocument(*settings_.address);
    }
    return S_OK;
}

HRESULT CDjVuCtl::get_Flags(BSTR* value) { return GetStored(settings_.flags, value); }
HRESULT CDjVuCtl::put_Flags(BSTR value) { return PutStored(settings_.flags, "Flags", value, Form::Utf8); }
HRESULT CDjVuCtl::get_Align(BSTR* value) { return GetTextQueried(settings_.hAlign, "HAlign", value); }
HRESULT CDjVuCtl::put_Align(BSTR value) { return PutTextQueried(settings_.hAlign, "HAlign", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Cache(BSTR* value) { return GetFlag(settings_.cacheFlag, "Cache", value); }
HRESULT CDjVuCtl::put_Cache(BSTR value) { return PutFlag(settings_.cacheFlag, "Cache", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Frame(BSTR* value) { return GetFlag(settings_.frameFlag, "Frame", value); }
HRESULT CDjVuCtl::put_Frame(BSTR value) { return PutFlag(settings_.frameFlag, "Frame", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Highlight(BSTR* value) { return GetStored(settings_.highlight, value); }
HRESULT CDjVuCtl::put_Highlight(BSTR value) { return PutStored(settings_.highlight, "HIGHLIGHT", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Keyboard(BSTR* value) { return GetFlag(settings_.keyboardFlag, "Keyboard", value); }
HRESULT CDjVuCtl::put_Keyboard(BSTR value) { return PutFlag(settings_.keyboardFlag, "Keyboard", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Links(BSTR* value) { return GetFlag(settings_.linksFlag, "Links", value); }
HRESULT CDjVuCtl::put_Links(BSTR value) { return PutFlag(settings_.linksFlag, "Links", value, Form::Utf8); }
HRESULT CDjVuCtl::get_Logo(BSTR* value) { return GetFlag(settings_.logoFlag, "Logo", value); }
HRESULT CDjVuCtl::put_Logo(BSTR value) { return PutFlag(settings_.logoFlag, "Logo", value, Form::Utf8); }
HRESULT CDjVuCtl::get_Menu(BSTR* value) { return GetTextQueried(settings_.menu, "Menu", value); }
HRESULT CDjVuCtl::put_Menu(BSTR value) {
    settings_.menuFlag = TruthWord(FromBstr(value)) ? 1 : 0;
    return PutTextQueried(settings_.menu, "Menu", value, Form::Ansi);
}
HRESULT CDjVuCtl::get_Mode(BSTR* value) { return GetTextQueried(settings_.mode, "Mode", value); }
HRESULT CDjVuCtl::put_Mode(BSTR value) { return PutTextQueried(settings_.mode, "Mode", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Page(BSTR* value) { return GetTextQueried(settings_.page, "PAGE", value); }
HRESULT CDjVuCtl::put_Page(BSTR value) { return PutTextQueried(settings_.page, "Page", value, Form::Utf8); }
HRESULT CDjVuCtl::get_Passive(BSTR* value) { return GetStored(settings_.passive, value); }
HRESULT CDjVuCtl::put_Passive(BSTR value) {
    if (SysStringLen(value) == 0) return S_OK;   // empty or absent keeps the previous text
    settings_.passive = FromBstr(value);
    return S_OK;
}
HRESULT CDjVuCtl::get_ScrollBars(BSTR* value) { return GetFlag(settings_.scrollBarsFlag, "ScrollBars", value); }
HRESULT CDjVuCtl::put_ScrollBars(BSTR value) { return PutFlag(settings_.scrollBarsFlag, "ScrollBars", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Rotate(BSTR* value) { return GetTextQueried(settings_.rotate, "ROTATE", value); }
HRESULT CDjVuCtl::put_Rotate(BSTR value) { return PutTextQueried(settings_.rotate, "Rotate", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Thumbnails(BSTR* value) { return GetStored(settings_.thumbnails, value); }
HRESULT CDjVuCtl::put_Thumbnails(BSTR value) {
    settings_.thumbnails = FromBstr(value);
    return Forward("NavPane", u"Thumbnails," + settings_.thumbnails.value_or(u""), Form::Ansi);
}
HRESULT CDjVuCtl::get_Toolbar(BSTR* value) { return GetStored(settings_.toolbar, value); }
HRESULT CDjVuCtl::put_Toolbar(BSTR value) { return PutStored(settings_.toolbar, "Toolbar", value, Form::Ansi); }
HRESULT CDjVuCtl::get_VAlign(BSTR* value) { return GetTextQueried(settings_.vAlign, "VAlign", value); }
HRESULT CDjVuCtl::put_VAlign(BSTR value) { return PutTextQueried(settings_.vAlign, "VAlign", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Zoom(BSTR* value) { return GetTextQueried(settings_.zoom, "ZOOM", value); }
HRESULT CDjVuCtl::put_Zoom(BSTR value) { return PutTextQueried(settings_.zoom, "Zoom", value, Form::Ansi); }

HRESULT CDjVuCtl::get_noMenu(BSTR* value) { return value ? HandWord(settings_.menuFlag == 0, value) : E_POINTER; }
HRESULT CDjVuCtl::put_noMenu(BSTR value) {
    if (SysStringLen(value) == 0) return S_OK;
    bool noMenu = TruthWord(FromBstr(value));
    settings_.menuFlag = noMenu ? 0 : 1;
    Bstr word(noMenu ? u"NO" : u"YES");
    return put_Menu(word.get());
}
HRESULT CDjVuCtl::get_noScrollBars(BSTR* value) {
    return value ? HandWord(settings_.scrollBarsFlag == 0, value) : E_POINTER;
}
HRESULT CDjVuCtl::put_noScrollBars(BSTR value) {
    if (SysStringLen(value) == 0) return S_OK;
    settings_.scrollBarsFlag = TruthWord(FromBstr(value)) ? 0 : 1;
    return S_OK;
}
HRESULT CDjVuCtl::get_noToolbar(BSTR* value) {
    return value ? HandWord(!TruthWord(settings_.toolbar), value) : E_POINTER;
}
HRESULT CDjVuCtl::put_noToolbar(BSTR value) {
    if (SysStringLen(value) == 0) return S_OK;
    // "no toolbar" leaves a false word behind, so that the toolbar is off in
    // the next instance; the opposite makes the toolbar text absent.
    if (TruthWord(FromBstr(value)))
        settings_.toolbar = std::u16string(u"FALSE");
    else
        settings_.toolbar.reset();
    return S_OK;
}
HRESULT CDjVuCtl::get_NavPane(BSTR* value) { return GetTextQueried(settings_.navPane, "NavPane", value); }
HRESULT CDjVuCtl::put_NavPane(BSTR value) { return PutTextQueried(settings_.navPane, "NavPane", value, Form::Ansi); }
HRESULT CDjVuCtl::get_MouseMode(BSTR* value) { return GetTextQueried(settings_.mouseMode, "MouseMode", value); }
HRESULT CDjVuCtl::put_MouseMode(BSTR value) { return PutTextQueried(settings_.mouseMode, "MouseMode", value, Form::Ansi); }
HRESULT CDjVuCtl::get_HAlign(BSTR* value) { return GetTextQueried(settings_.hAlign, "HAlign", value); }
HRESULT CDjVuCtl::put_HAlign(BSTR value) { return PutTextQueried(settings_.hAlign, "HAlign", value, Form::Ansi); }

HRESULT CDjVuCtl::get_DisplayGamma(double* value) {
    if (!value) return E_POINTER;
    Query("DisplayGamma", &settings_.displayGamma);
    *value = settings_.displayGamma;
    return S_OK;
}
HRESULT CDjVuCtl::put_DisplayGamma(double value) {
    settings_.displayGamma = value;
    ForwardNumber("DisplayGamma", value, 0, 0, 0);
    return S_OK;
}
HRESULT CDjVuCtl::get_PrintGamma(double* value) {
    if (!value) return E_POINTER;
    Query("PrintGamma", &settings_.printGamma);
    *value = settings_.printGamma;
    return S_OK;
}
HRESULT CDjVuCtl::put_PrintGamma(double value) {
    settings_.printGamma = value;
    ForwardNumber("PrintGamma", value, 0, 0, 0);
    return S_OK;
}

namespace {
// A flag-slot number as its get answers it; some read as set only when the
// plug-in left exactly 1.
HRESULT GetFlagNumber(std::uint8_t flag, LONG* value, bool exactlyOne) {
    *value = exactlyOne ? (flag == 1 ? 1 : 0) : flag;
    return S_OK;
}
}  // namespace

HRESULT CDjVuCtl::get_PrintMatchScreen(LONG* value) {
    if (!value) return E_POINTER;
    Query("PrintMatchScreen", nullptr, nullptr, nullptr, &settings_.printMatchScreen);
    return GetFlagNumber(settings_.printMatchScreen, value, false);
}
HRESULT CDjVuCtl::put_PrintMatchScreen(LONG value) { return PutFlagNumber(settings_.printMatchScreen, "PrintMatchScreen", value != 0); }
HRESULT CDjVuCtl::get_PrintHighQuality(LONG* value) {
    if (!value) return E_POINTER;
    Query("PrintHighQuality", nullptr, nullptr, nullptr, &settings_.printHighQuality);
    return GetFlagNumber(settings_.printHighQuality, value, true);
}
HRESULT CDjVuCtl::put_PrintHighQuality(LONG value) { return PutFlagNumber(settings_.printHighQuality, "PrintHighQuality", value > 0); }

HRESULT CDjVuCtl::get_MagSize(SHORT* value) {
    if (!value) return E_POINTER;
    Query("MagSize", nullptr, nullptr, &settings_.magSize);
    *value = settings_.magSize;
    return S_OK;
}
HRESULT CDjVuCtl::put_MagSize(SHORT value) {
    settings_.magSize = value;
    ForwardNumber("MagSize", 0, 0, value, 0);
    return S_OK;
}
HRESULT CDjVuCtl::get_MagZoom(SHORT* value) {
    if (!value) return E_POINTER;
    Query("MagZoom", nullptr, nullptr, &settings_.magZoom);
    *value = settings_.magZoom;
    return S_OK;
}
HRESULT CDjVuCtl::put_MagZoom(SHORT value) {
    settings_.magZoom = value;
    ForwardNumber("MagZoom", 0, 0, value, 0);
    return S_OK;
}
HRESULT CDjVuCtl::get_ZoomFast(LONG* value) {
    if (!value) return E_POINTER;
    Query("ZoomFast", nullptr, nullptr, nullptr, &settings_.zoomFast);
    return GetFlagNumber(settings_.zoomFast, value, false);
}
HRESULT CDjVuCtl::put_ZoomFast(LONG value) { return PutFlagNumber(settings_.zoomFast, "ZoomFast", value > 0); }
HRESULT CDjVuCtl::get_HyperlinkSimpleBorder(LONG* value) {
    if (!value) return E_POINTER;
    Query("HyperlinkSimpleBorder", nullptr, nullptr, nullptr, &settings_.hyperlinkSimpleBorder);
    return GetFlagNumber(settings_.hyperlinkSimpleBorder, value, false);
}
HRESULT CDjVuCtl::put_HyperlinkSimpleBorder(LONG value) {
    return PutFlagNumber(settings_.hyperlinkSimpleBorder, "HyperlinkSimpleBorder", value > 0);
}
HRESULT CDjVuCtl::get_HyperlinkShowAllKey(BSTR* value) { return GetLive("HyperlinkShowAllKey", settings_.hyperlinkShowAllKey, value); }
HRESULT CDjVuCtl::put_HyperlinkShowAllKey(BSTR value) {
    return PutStored(settings_.hyperlinkShowAllKey, "HyperlinkShowAllKey", value, Form::Ansi);
}
HRESULT CDjVuCtl::get_ThumbnailFast(LONG* value) {
    if (!value) return E_POINTER;
    Query("ThumbnailFast", nullptr, nullptr, nullptr, &settings_.thumbnailFast);
    return GetFlagNumber(settings_.thumbnailFast, value, false);
}
HRESULT CDjVuCtl::put_ThumbnailFast(LONG value) { return PutFlagNumber(settings_.thumbnailFast, "ThumbnailFast", value > 0); }
HRESULT CDjVuCtl::get_ThumbnailSmart(LONG* value) {
    if (!value) return E_POINTER;
    Query("ThumbnailSmart", nullptr, nullptr, nullptr, &settings_.thumbnailSmart);
    return GetFlagNumber(settings_.thumbnailSmart, value, false);
}
HRESULT CDjVuCtl::put_ThumbnailSmart(LONG value) { return PutFlagNumber(settings_.thumbnailSmart, "ThumbnailSmart", value > 0); }
HRESULT CDjVuCtl::get_MaxCacheSize(LONG* value) {
    if (!value) return E_POINTER;
    Query("MaxCacheSize", nullptr, &settings_.maxCacheSize);
    *value = settings_.maxCacheSize;
    return S_OK;
}
HRESULT CDjVuCtl::put_MaxCacheSize(LONG value) {
    settings_.maxCacheSize = value;
    ForwardNumber("MaxCacheSize", 0, value, 0, 0);
    return S_OK;
}
HRESULT CDjVuCtl::get_HelpURL(BSTR* value) { return GetLive("HelpURL", settings_.helpUrl, value); }
HRESULT CDjVuCtl::put_HelpURL(BSTR value) { return PutStored(settings_.helpUrl, "HelpURL", value, Form::Utf8); }
HRESULT CDjVuCtl::get_PostError(LONG* value) {
    if (!value) return E_POINTER;
    *value = settings_.postErrorFlag;
    return S_OK;
}
HRESULT CDjVuCtl::put_PostError(LONG value) { return PutFlagNumber(settings_.postErrorFlag, "PostError", value != 0); }

HRESULT CDjVuCtl::get_LogoImage(BSTR* value) { return GetTextQueried(settings_.logoImage, "LogoImage", value); }
HRESULT CDjVuCtl::put_LogoImage(BSTR value) { return PutTextQueried(settings_.logoImage, "LogoImage", value, Form::Utf8); }
HRESULT CDjVuCtl::get_DisplayMode(BSTR* value) { return GetTextQueried(settings_.mode, "DisplayMode", value); }
HRESULT CDjVuCtl::put_DisplayMode(BSTR value) { return PutTextQueried(settings_.mode, "DisplayMode", value, Form::Ansi); }
HRESULT CDjVuCtl::get_ShowPosition(BSTR* value) { return GetLive("ShowPosition", settings_.showPosition, value); }
HRESULT CDjVuCtl::put_ShowPosition(BSTR value) { return PutStored(settings_.showPosition, "ShowPosition", value, Form::Ansi); }
HRESULT CDjVuCtl::get_PageText(BSTR* value) { return GetLive("PageText", Text(std::u16string()), value); }
HRESULT CDjVuCtl::get_SelectedText(BSTR* value) { return GetLive("SelectedText", Text(std::u16string()), value); }
HRESULT CDjVuCtl::get_Layout(BSTR* value) { return GetLive("Layout", settings_.layout, value); }
HRESULT CDjVuCtl::put_Layout(BSTR value) { return PutStored(settings_.layout, "Layout", value, Form::Ansi); }
HRESULT CDjVuCtl::get_Prefetch(BSTR* value) { return GetLive("PREFETCH", settings_.prefetch, value); }
HRESULT CDjVuCtl::put_Prefetch(BSTR value) { return PutStored(settings_.prefetch, "PREFETCH", value, Form::Ansi); }
HRESULT CDjVuCtl::put_UserId(BSTR value) { return PutCredential(settings_.userId, "USERID", value); }
HRESULT CDjVuCtl::get_UserId(BSTR* value) { return Hand(std::u16string(), value); }
HRESULT CDjVuCtl::put_Password(BSTR value) { return PutCredential(settings_.password, "PASSWORD", value); }
HRESULT CDjVuCtl::get_Password(BSTR* value) { return Hand(std::u16string(), value); }

// ---- methods: their behaviour comes with the commands and events ----

HRESULT CDjVuCtl::GetDocPagesCount(LONG*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetDocFormatVersion(SHORT*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetPageResolution(SHORT*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetPageLength(LONG*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetPageWidth(LONG*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetDocType(BSTR*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdHelp() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdPageInfo() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdDocInfo() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdSavePageAs() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdSaveDocAs() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdFind() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdExportToFile() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdPrint() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdPreferences() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CmdAboutDjVu() { return E_NOTIMPL; }
HRESULT CDjVuCtl::ScrollImage(LONG, LONG) { return E_NOTIMPL; }
HRESULT CDjVuCtl::NavView(SHORT) { return E_NOTIMPL; }
HRESULT CDjVuCtl::SaveAs(BSTR, BSTR) { return E_NOTIMPL; }
HRESULT CDjVuCtl::CopySelectedText() { return E_NOTIMPL; }
HRESULT CDjVuCtl::SelectAllText() { return E_NOTIMPL; }
HRESULT CDjVuCtl::UnSelectText() { return E_NOTIMPL; }
HRESULT CDjVuCtl::CopyImage() { return E_NOTIMPL; }
HRESULT CDjVuCtl::ExportImageAs(BSTR, BSTR) { return E_NOTIMPL; }
HRESULT CDjVuCtl::HighlightTerm(BSTR, LONG, LONG, LONG, OLE_COLOR) { return E_NOTIMPL; }
HRESULT CDjVuCtl::AddHighlightRect(LONG, LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CDjVuCtl::RemoveAllHighlightRect() { return E_NOTIMPL; }
HRESULT CDjVuCtl::RestoreDefaults() { return E_NOTIMPL; }
HRESULT CDjVuCtl::ClearCache() { return E_NOTIMPL; }
HRESULT CDjVuCtl::PrintDocTo(LONG, LONG, BSTR, BSTR, BSTR) { return E_NOTIMPL; }
HRESULT CDjVuCtl::ShowMagnifier(LONG) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetLastDjVuError(BSTR* djvuError) { return Hand(settings_.lastError, djvuError); }
HRESULT CDjVuCtl::RotateBy(BSTR angle) { return put_Rotate(angle); }

// ---- plug-in notifications ----

void CDjVuCtl::OnPluginError(const char* message) {
    if (message) settings_.lastError = ToWide(CP_THREAD_ACP, message).value_or(std::u16string());
}
void CDjVuCtl::OnPluginEvent(const char*, const char*, std::int32_t, std::int32_t) {}
void CDjVuCtl::OnPluginComplexEvent(const char*, const char*, const char*, const char*, std::int32_t) {}
void CDjVuCtl::OnPasswordRequest(DjvupPasswordRequest*, std::uint32_t*) {}
NPError CDjVuCtl::OnGetURL(const char*, const char*) { return NPERR_GENERIC_ERROR; }
void CDjVuCtl::OnStatus(const char*) {}

// ---- window and instance ----

CreationParameters CDjVuCtl::TakeCreationParameters() {
    CreationParameters parameters;
    auto word = [](std::uint8_t flag) { return std::string(flag ? "TRUE" : "FALSE"); };
    parameters.emplace_back("SCROLLBARS", word(settings_.scrollBarsFlag));
    parameters.emplace_back("CACHE", word(settings_.cacheFlag));
    parameters.emplace_back("FRAME", word(settings_.frameFlag));
    parameters.emplace_back("KEYBOARD", word(settings_.keyboardFlag));
    parameters.emplace_back("LINKS", word(settings_.linksFlag));
    parameters.emplace_back("LOGO", word(settings_.logoFlag));
    parameters.emplace_back("POSTERROR", word(settings_.postErrorFlag));
    auto text = [&](const char* name, const Text& value, Form form) {
        if (IsEmpty(value)) return;
        auto narrow = ToNarrow(form == Form::Utf8 ? CP_UTF8 : CP_THREAD_ACP, *value);
        if (narrow) parameters.emplace_back(name, std::move(*narrow));
    };
    text("MODE", settings_.mode, Form::Ansi);
    text("PAGE", settings_.page, Form::Utf8);
    text("HIGHLIGHT", settings_.highlight, Form::Ansi);
    text("ZOOM", settings_.zoom, Form::Ansi);
    text("ROTATE", settings_.rotate, Form::Ansi);
    text("THUMBNAILS", settings_.thumbnails, Form::Ansi);
    text("MENU", settings_.menu, Form::Ansi);
    text("TOOLBAR", settings_.toolbar, Form::Ansi);
    text("HALIGN", settings_.hAlign, Form::Ansi);
    text("VALIGN", settings_.vAlign, Form::Ansi);
    text("PASSIVE", settings_.passive, Form::Ansi);
    text("FLAGS", settings_.flags, Form::Utf8);
    text("NAVPANE", settings_.navPane, Form::Ansi);
    text("MOUSEMODE", settings_.mouseMode, Form::Ansi);
    if (settings_.magSize > 0) parameters.emplace_back("MAGSIZE", std::to_string(settings_.magSize));
    if (settings_.magZoom > 0) parameters.emplace_back("MAGZOOM", std::to_string(settings_.magZoom));
    text("SHOWPOSITION", settings_.showPosition, Form::Ansi);
    text("LOGOIMAGE", settings_.logoImage, Form::Utf8);
    text("LAYOUT", settings_.layout, Form::Ansi);
    text("PREFETCH", settings_.prefetch, Form::Ansi);
    if (!IsEmpty(settings_.userId)) {
        text("USERID", settings_.userId, Form::Ansi);
        settings_.userId = std::u16string();
    }
    if (!IsEmpty(settings_.password)) {
        text("PASSWORD", settings_.password, Form::Ansi);
        settings_.password = std::u16string();
    }
    return parameters;
}

void CDjVuCtl::CreatePluginInstance() {
    if (!library_.Ready()) return;
    instance_.Create(library_, TakeCreationParameters());
    if (!IsEmpty(settings_.address)) OpenDocument(*settings_.address);
}

void CDjVuCtl::RecreateEmptyInstance() {
    if (!WindowExists()) return;
    instance_.Destroy(library_);
    if (library_.Ready()) instance_.Create(library_, {});
    ResizeThroughZero();
}

void CDjVuCtl::ReplaceDocument() {
    if (!WindowExists() || IsEmpty(settings_.address)) return;
    instance_.Destroy(library_);
    CreatePluginInstance();
    ResizeThroughZero();
}

void CDjVuCtl::ResizeThroughZero() {
    if (!window_) return;
    RECT rect{};
    if (!GetWindowRect(window_, &rect)) return;
    MoveWindow(window_, rect.left, rect.top, 0, 0, TRUE);
    MoveWindow(window_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CDjVuCtl::OpenDocument(const std::u16string&) {
    // Document streams are delivered by the stream layer, which is not part
    // of this library yet; the address waits in the settings.
}

LRESULT CDjVuCtl::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* control = create ? static_cast<CDjVuCtl*>(create->lpCreateParams) : nullptr;
        if (!control) return -1;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        control->window_ = window;
        control->instance_.window = NPWindow{};
        control->instance_.window.window = window;
        control->instance_.record.ndata = static_cast<IPluginHost*>(control);
        control->instance_.mimeType = "image/vnd.djvu";
        control->CreatePluginInstance();
        return 0;
    }
    if (message == WM_NCDESTROY) {
        if (auto* control = reinterpret_cast<CDjVuCtl*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
            control->window_ = nullptr;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CDjVuCtl::CreateControlWindow(HWND parent, const RECT& rect) {
    static std::once_flag registered;
    static std::string className;
    std::call_once(registered, [] {
        className = GenerateClassName(kWindowClassPrefix);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &CDjVuCtl::WindowProcedure;
        windowClass.lpszClassName = className.c_str();
        RegisterClassA(&windowClass);
    });
    return CreateWindowExA(0, className.c_str(), "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, this);
}

}  // namespace vellora
