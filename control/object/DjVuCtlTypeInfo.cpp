/*
 * Builds three type descriptions once per process, on first request: the dual IDjVuCtl interface,
 * the _IDjVuCtlEvents dispinterface and the DjVuCtl coclass that joins them. The interface's
 * functions come from the dispatch table with argument names added, and the events come from a
 * fixed list. The coclass is built last because it refers to the other two. A build failure is
 * stored and returned to every later caller in place of a type.
 */
#include "control/object/DjVuCtlTypeInfo.h"

#include <mutex>

#include "control/object/DjVuCtlEvents.h"
#include "control/object/IDjVuCtl.h"

using namespace platform;

namespace vellora {

namespace {

// All three descriptions carry version 1.0, the numbers the type library is also registered with.
constexpr WORD kMajorVersion = 1;
constexpr WORD kMinorVersion = 0;

// The parameter names of the methods that take arguments.
std::vector<std::vector<std::u16string>> MethodArgumentNames() {
    // Each row is a method name followed by its parameter names, in the order IDjVuCtl declares
    // the parameters, e.g. ScrollImage(dx, dy).
    return {
        {u"ScrollImage", u"dx", u"dy"},
        {u"NavView", u"np"},
        {u"SaveAs", u"filename", u"doctype"},
        {u"ExportImageAs", u"filename", u"fmt"},
        {u"HighlightTerm", u"exp", u"bMatchCase", u"bMatchWord", u"allMatches", u"color"},
        {u"AddHighlightRect", u"x", u"y", u"w", u"h", u"color"},
        {u"PrintDocTo", u"startPage", u"endPage", u"Zoom", u"printerName", u"option"},
        {u"ShowMagnifier", u"show"},
        {u"RotateBy", u"angle"},
    };
}

std::vector<TypeFunction> EventFunctions() {
    // Every event is a method-style call with no return value, identified by its constant from
    // DjVuCtlEvents.h.
    auto event = [](const char16_t* name, DISPID id, std::vector<TypeParameter> parameters) {
        return TypeFunction{name, id, INVOKE_FUNC, static_cast<VARTYPE>(VT_VOID), std::move(parameters)};
    };
    // By-reference arguments let a handler write back through them, as HyperlinkClick allows for
    // its flag, URL, target and comment.
    constexpr VARTYPE kTextByReference = VT_BSTR | VT_BYREF;
    return {
        event(u"PageChange", kEventPageChange, {{u"newpage", VT_I4}}),
        event(u"ZoomChange", kEventZoomChange, {{u"newzoom", VT_BSTR}}),
        event(u"DisplayModeChange", kEventDisplayModeChange, {{u"newmode", VT_BSTR}}),
        event(u"BackForwardChange", kEventBackForwardChange, {{u"backforward", VT_BSTR}}),
        event(u"ScrollEvent", kEventScrollEvent, {{u"hv", VT_BSTR}}),
        event(u"HyperlinkClick", kEventHyperlinkClick,
              {{u"ValBOOL", VT_BOOL | VT_BYREF},
               {u"ValUrl", kTextByReference},
               {u"ValTarget", kTextByReference},
               {u"ValComment", kTextByReference}}),
        event(u"PlugInError", kEventPlugInError, {{u"bstrVal", VT_BSTR}}),
        event(u"LayoutChange", kEventLayoutChange, {{u"bstrVal", VT_BSTR}}),
        event(u"RequestPassword", kEventRequestPassword,
              {{u"bstrUrl", VT_BSTR}, {u"nRegId", VT_INT}, {u"nReTry", VT_INT}}),
    };
}

// Built on first use and kept for the process; callers get references.
struct Types {
    ComPtr<ITypeInfo> interface;
    ComPtr<ITypeInfo> events;
    ComPtr<ITypeInfo> coclass;
    // The outcome of the single build, checked by every request before a type is handed out.
    HRESULT result = E_FAIL;
};

const Types& TheTypes() {
    static Types types;
    static std::once_flag built;
    // call_once makes concurrent first callers wait for one build, so every field is complete
    // before anyone reads it.
    std::call_once(built, [] {
        TypeDescription interface{IID_IDjVuCtl, TKIND_DISPATCH, u"IDjVuCtl",
                                  TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION,
                                  kMajorVersion, kMinorVersion,
                                  FunctionsOfTable(DjVuCtlDispatchTable(), MethodArgumentNames()), {}};
        TypeDescription events{DIID__IDjVuCtlEvents, TKIND_DISPATCH, u"_IDjVuCtlEvents", 0, kMajorVersion,
                               kMinorVersion, EventFunctions(), {}};
        HRESULT hr = CreateTypeInfo(std::move(interface), types.interface.Out());
        // Each step runs only if the one before succeeded, so hr ends up holding the first
        // failure.
        if (SUCCEEDED(hr)) hr = CreateTypeInfo(std::move(events), types.events.Out());
        if (SUCCEEDED(hr)) {
            // The coclass names the two built types as its default interface and its default event
            // source, so both must exist first.
            TypeDescription coclass{CLSID_DjVuCtl, TKIND_COCLASS, u"DjVuCtl",
                                    TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL, kMajorVersion, kMinorVersion, {},
                                    {{types.interface.get(), IMPLTYPEFLAG_FDEFAULT},
                                     {types.events.get(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
            hr = CreateTypeInfo(std::move(coclass), types.coclass.Out());
        }
        types.result = hr;
    });
    return types;
}

// Clears the out pointer before any failure and adds a reference on success, because each caller
// owns and releases what it gets.
HRESULT Hand(const ComPtr<ITypeInfo>& type, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (FAILED(TheTypes().result)) return TheTypes().result;
    *info = type.get();
    (*info)->AddRef();
    return S_OK;
}

}  // namespace

HRESULT DjVuCtlInterfaceTypeInfo(ITypeInfo** info) { return Hand(TheTypes().interface, info); }
HRESULT DjVuCtlEventsTypeInfo(ITypeInfo** info) { return Hand(TheTypes().events, info); }
HRESULT DjVuCtlClassTypeInfo(ITypeInfo** info) { return Hand(TheTypes().coclass, info); }

}  // namespace vellora
