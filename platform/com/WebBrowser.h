/*
 * Declares the interfaces through which hosted code reaches its browser: a container's service
 * provider hands out the browser application object or the page's window, and the window leads to
 * its location. Callers invoke these methods through the object's slot table, so each
 * declaration's position decides which method a call reaches. Removing, adding or reordering a
 * line shifts every later slot. Because of this, the classes must stay exactly as listed, with no
 * members or virtual functions of their own.
 */
#pragma once
// The web browser's application object as a hosted control or a plug-in
// host sees it, and the service provider through which a container offers
// it. Slots are in the interface's fixed order.

#include "platform/PlatformApi.h"
#include "platform/com/Variant.h"

PLATFORM_API_BEGIN
namespace platform {

// Passed as the iid to QueryInterface on a container's object, to obtain the IServiceProvider
// declared below.
inline constexpr IID IID_IServiceProvider = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
inline constexpr IID IID_IWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// The class identifier of the browser application, for creating it as a separate object rather
// than finding it through a container.
inline constexpr CLSID CLSID_InternetExplorer = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Navigate flag: open the address in a new window.
constexpr LONG navOpenInNewWindow = 1;

// QueryService looks up `service` and returns, in *object, the interface `iid` names. As with
// QueryInterface, a returned reference is the caller's to Release.
struct IServiceProvider : IUnknown {
    virtual HRESULT QueryService(REFGUID service, REFIID iid, void** object) = 0;
};

// Derives from IDispatch, so its own slots come after the IDispatch ones. The IWebBrowser block
// comes before the IWebBrowserApp block, because the application interface extends it.
struct IWebBrowserApp : IDispatch {
    // IWebBrowser
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT GoSearch() = 0;
    // Every argument after the address is an optional VARIANT pointer. Setting flags to a VT_I4
    // holding navOpenInNewWindow opens the address in another window.
    virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                             VARIANT* headers) = 0;
    virtual HRESULT Refresh() = 0;
    // Takes its level as a VARIANT pointer rather than a number, so a caller may pass an empty
    // variant.
    virtual HRESULT Refresh2(VARIANT* level) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_Application(IDispatch** value) = 0;
    virtual HRESULT get_Parent(IDispatch** value) = 0;
    virtual HRESULT get_Container(IDispatch** value) = 0;
    virtual HRESULT get_Document(IDispatch** value) = 0;
    virtual HRESULT get_TopLevelContainer(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_Type(BSTR* value) = 0;
    virtual HRESULT get_Left(LONG* value) = 0;
    virtual HRESULT put_Left(LONG value) = 0;
    virtual HRESULT get_Top(LONG* value) = 0;
    virtual HRESULT put_Top(LONG value) = 0;
    virtual HRESULT get_Width(LONG* value) = 0;
    virtual HRESULT put_Width(LONG value) = 0;
    virtual HRESULT get_Height(LONG* value) = 0;
    virtual HRESULT put_Height(LONG value) = 0;
    virtual HRESULT get_LocationName(BSTR* value) = 0;
    virtual HRESULT get_LocationURL(BSTR* value) = 0;
    virtual HRESULT get_Busy(VARIANT_BOOL* value) = 0;
    // IWebBrowserApp
    virtual HRESULT Quit() = 0;
    virtual HRESULT ClientToWindow(INT* width, INT* height) = 0;
    // Takes the VARIANT by value, so the whole structure is copied into the call. Any BSTR or
    // interface inside it stays owned by the caller.
    virtual HRESULT PutProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;
    virtual HRESULT get_Name(BSTR* value) = 0;
    // The window handle comes back as a pointer-sized integer, not as a handle type.
    virtual HRESULT get_HWND(LONG_PTR* value) = 0;
    virtual HRESULT get_FullName(BSTR* value) = 0;
    virtual HRESULT get_Path(BSTR* value) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_StatusBar(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_StatusBar(VARIANT_BOOL value) = 0;
    virtual HRESULT get_StatusText(BSTR* value) = 0;
    virtual HRESULT put_StatusText(BSTR value) = 0;
    virtual HRESULT get_ToolBar(INT* value) = 0;
    virtual HRESULT put_ToolBar(INT value) = 0;
    virtual HRESULT get_MenuBar(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_MenuBar(VARIANT_BOOL value) = 0;
    virtual HRESULT get_FullScreen(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_FullScreen(VARIANT_BOOL value) = 0;
};

// The page a control sits in, as the hosting browser offers it through the
// service provider: its window and the window's location.
inline constexpr IID IID_IHTMLWindow2 = {0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
inline constexpr IID IID_IHTMLLocation = {0x163BB1E0, 0x6E00, 0x11CF, {0x83, 0x7A, 0x48, 0xDC, 0x04, 0xC1, 0x00, 0x00}};

// Each pair is put before get, as in the interface's order. Swapping them would turn reads into
// writes.
struct IHTMLLocation : IDispatch {
    virtual HRESULT put_href(BSTR value) = 0;
    virtual HRESULT get_href(BSTR* value) = 0;
    virtual HRESULT put_protocol(BSTR value) = 0;
    virtual HRESULT get_protocol(BSTR* value) = 0;
    virtual HRESULT put_host(BSTR value) = 0;
    virtual HRESULT get_host(BSTR* value) = 0;
    virtual HRESULT put_hostname(BSTR value) = 0;
    virtual HRESULT get_hostname(BSTR* value) = 0;
    virtual HRESULT put_port(BSTR value) = 0;
    virtual HRESULT get_port(BSTR* value) = 0;
    virtual HRESULT put_pathname(BSTR value) = 0;
    virtual HRESULT get_pathname(BSTR* value) = 0;
    virtual HRESULT put_search(BSTR value) = 0;
    virtual HRESULT get_search(BSTR* value) = 0;
    virtual HRESULT put_hash(BSTR value) = 0;
    virtual HRESULT get_hash(BSTR* value) = 0;
    virtual HRESULT reload(VARIANT_BOOL flag) = 0;
    virtual HRESULT replace(BSTR url) = 0;
    virtual HRESULT assign(BSTR url) = 0;
    // Returns the whole address as text. As with every BSTR out-parameter here, the caller frees
    // it.
    virtual HRESULT toString(BSTR* text) = 0;
};

// A page window's slots up to open, the last one a control calls; the
// interface goes on after it with members no control here uses.
struct IHTMLWindow2 : IDispatch {
    // IHTMLFramesCollection2
    virtual HRESULT item(VARIANT* index, VARIANT* result) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    // IHTMLWindow2
    virtual HRESULT get_frames(IDispatch** frames) = 0;
    virtual HRESULT put_defaultStatus(BSTR value) = 0;
    virtual HRESULT get_defaultStatus(BSTR* value) = 0;
    virtual HRESULT put_status(BSTR value) = 0;
    virtual HRESULT get_status(BSTR* value) = 0;
    virtual HRESULT setTimeout(BSTR expression, LONG milliseconds, VARIANT* language, LONG* timer) = 0;
    virtual HRESULT clearTimeout(LONG timer) = 0;
    virtual HRESULT alert(BSTR message) = 0;
    virtual HRESULT confirm(BSTR message, VARIANT_BOOL* answer) = 0;
    virtual HRESULT prompt(BSTR message, BSTR proposed, VARIANT* answer) = 0;
    virtual HRESULT get_Image(IDispatch** factory) = 0;
    // The only slot in the window interface that returns a typed location. A caller reaches
    // put_href or assign through it, and must Release the returned reference.
    virtual HRESULT get_location(IHTMLLocation** location) = 0;
    virtual HRESULT get_history(IDispatch** history) = 0;
    virtual HRESULT close() = 0;
    virtual HRESULT put_opener(VARIANT value) = 0;
    virtual HRESULT get_opener(VARIANT* value) = 0;
    virtual HRESULT get_navigator(IDispatch** navigator) = 0;
    virtual HRESULT put_name(BSTR value) = 0;
    virtual HRESULT get_name(BSTR* value) = 0;
    virtual HRESULT get_parent(IHTMLWindow2** parent) = 0;
    // Its replace flag is a VARIANT_BOOL, so true must be VARIANT_TRUE (-1) and not 1. The opened
    // window comes back AddRef'd through the last argument.
    virtual HRESULT open(BSTR url, BSTR name, BSTR features, VARIANT_BOOL replace, IHTMLWindow2** opened) = 0;
};

}  // namespace platform
PLATFORM_API_END
