#pragma once
// The web browser's application object as a hosted control or a plug-in
// host sees it, and the service provider through which a container offers
// it. Slots are in the interface's fixed order.

#include "platform/PlatformApi.h"
#include "platform/com/Variant.h"

PLATFORM_API_BEGIN
namespace platform {

inline constexpr IID IID_IServiceProvider = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
inline constexpr IID IID_IWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr CLSID CLSID_InternetExplorer = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Navigate flag: open the address in a new window.
constexpr LONG navOpenInNewWindow = 1;

struct IServiceProvider : IUnknown {
    virtual HRESULT QueryService(REFGUID service, REFIID iid, void** object) = 0;
};

struct IWebBrowserApp : IDispatch {
    // IWebBrowser
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT GoSearch() = 0;
    virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                             VARIANT* headers) = 0;
    virtual HRESULT Refresh() = 0;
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
    virtual HRESULT PutProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;
    virtual HRESULT get_Name(BSTR* value) = 0;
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

}  // namespace platform
PLATFORM_API_END
