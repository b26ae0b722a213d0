/*
 * Declares the dual interface through which containers drive the DjVu control. It also declares
 * the identifiers of the interface, its type library, the class and the event interface, and the
 * dispatch table that maps member names to DISPIDs. Early-bound callers use the vtable order
 * below, and late-bound callers use the DISPIDs in VELLORA_DJVUCTL_METHODS and the table, so both
 * must stay fixed. The type information in DjVuCtlTypeInfo.cpp is built from that table, and
 * registration writes these identifiers into the registry.
 */
#pragma once
// The control's dual interface IDjVuCtl, its identifiers and its dispatch
// table. Slots follow IDispatch in this exact order; containers bind by it.

#include "platform/com/DispatchTable.h"
#include "platform/com/Variant.h"

namespace vellora {

using platform::BSTR;
using platform::HRESULT;
using platform::LONG;
using platform::SHORT;
using OLE_COLOR = platform::ULONG;

// Used for IDjVuCtl's type description and in the type library's interface list.
inline constexpr platform::IID IID_IDjVuCtl = {0xA4ACA0C2, 0x144A, 0x11D3, {0xA2, 0x71, 0x00, 0x08, 0xC7, 0x45, 0x0C, 0x4A}};
// Identifies the type library that Registration.cpp registers and unregisters.
inline constexpr platform::GUID LIBID_VELLORALib = {0xA4ACA0B6, 0x144A, 0x11D3, {0xA2, 0x71, 0x00, 0x08, 0xC7, 0x45, 0x0C, 0x4A}};
// The class identifier DllGetClassObject accepts and registration writes, in lower case, wherever
// %CLSID% appears.
inline constexpr platform::CLSID CLSID_DjVuCtl = {0x0E8D0700, 0x75DF, 0x11D3, {0x8B, 0x4A, 0x00, 0x08, 0xC7, 0x45, 0x0C, 0x4A}};
// Identifies the event dispinterface that the coclass lists as its default source.
inline constexpr platform::IID DIID__IDjVuCtlEvents = {0x6CF51FFD, 0x29BA, 0x41B4, {0xAE, 0x45, 0x9D, 0xBB, 0x5E, 0x65, 0x92, 0xEA}};

// Because it derives from IDispatch, the first member, get_SRC, sits in vtable slot 7, after the
// three IUnknown and four IDispatch slots. Inserting, removing or swapping any declaration shifts
// every later slot.
struct IDjVuCtl : platform::IDispatch {
    // Properties come as get/put pairs. By COM convention a getter's BSTR belongs to the caller,
    // who frees it, while a put only borrows the caller's string.
    virtual HRESULT get_SRC(BSTR* value) = 0;
    virtual HRESULT put_SRC(BSTR value) = 0;
    virtual HRESULT get_Flags(BSTR* value) = 0;
    virtual HRESULT put_Flags(BSTR value) = 0;
    virtual HRESULT get_Align(BSTR* value) = 0;
    virtual HRESULT put_Align(BSTR value) = 0;
    virtual HRESULT get_Cache(BSTR* value) = 0;
    virtual HRESULT put_Cache(BSTR value) = 0;
    virtual HRESULT get_Frame(BSTR* value) = 0;
    virtual HRESULT put_Frame(BSTR value) = 0;
    virtual HRESULT get_Highlight(BSTR* value) = 0;
    virtual HRESULT put_Highlight(BSTR value) = 0;
    virtual HRESULT get_Keyboard(BSTR* value) = 0;
    virtual HRESULT put_Keyboard(BSTR value) = 0;
    virtual HRESULT get_Links(BSTR* value) = 0;
    virtual HRESULT put_Links(BSTR value) = 0;
    virtual HRESULT get_Logo(BSTR* value) = 0;
    virtual HRESULT put_Logo(BSTR value) = 0;
    virtual HRESULT get_Menu(BSTR* value) = 0;
    virtual HRESULT put_Menu(BSTR value) = 0;
    virtual HRESULT get_Mode(BSTR* value) = 0;
    virtual HRESULT put_Mode(BSTR value) = 0;
    virtual HRESULT get_Page(BSTR* value) = 0;
    virtual HRESULT put_Page(BSTR value) = 0;
    virtual HRESULT get_Passive(BSTR* value) = 0;
    virtual HRESULT put_Passive(BSTR value) = 0;
    virtual HRESULT get_ScrollBars(BSTR* value) = 0;
    virtual HRESULT put_ScrollBars(BSTR value) = 0;
    virtual HRESULT get_Rotate(BSTR* value) = 0;
    virtual HRESULT put_Rotate(BSTR value) = 0;
    virtual HRESULT get_Thumbnails(BSTR* value) = 0;
    virtual HRESULT put_Thumbnails(BSTR value) = 0;
    virtual HRESULT get_Toolbar(BSTR* value) = 0;
    virtual HRESULT put_Toolbar(BSTR value) = 0;
    virtual HRESULT get_VAlign(BSTR* value) = 0;
    virtual HRESULT put_VAlign(BSTR value) = 0;
    virtual HRESULT get_Zoom(BSTR* value) = 0;
    virtual HRESULT put_Zoom(BSTR value) = 0;
    virtual HRESULT get_noMenu(BSTR* value) = 0;
    virtual HRESULT put_noMenu(BSTR value) = 0;
    virtual HRESULT get_noScrollBars(BSTR* value) = 0;
    virtual HRESULT put_noScrollBars(BSTR value) = 0;
    virtual HRESULT get_noToolbar(BSTR* value) = 0;
    virtual HRESULT put_noToolbar(BSTR value) = 0;
    virtual HRESULT get_NavPane(BSTR* value) = 0;
    virtual HRESULT put_NavPane(BSTR value) = 0;
    virtual HRESULT get_MouseMode(BSTR* value) = 0;
    virtual HRESULT put_MouseMode(BSTR value) = 0;
    // These document queries hold DISPIDs 26 to 31. Methods from CmdHelp to GetLastDjVuError hold
    // 49 to 74, and RotateBy holds 78. No method uses 32 to 48 or 75 to 77.
    virtual HRESULT GetDocPagesCount(LONG* pages) = 0;
    virtual HRESULT GetDocFormatVersion(SHORT* version) = 0;
    virtual HRESULT GetPageResolution(SHORT* dpi) = 0;
    virtual HRESULT GetPageLength(LONG* length) = 0;
    virtual HRESULT GetPageWidth(LONG* width) = 0;
    virtual HRESULT GetDocType(BSTR* type) = 0;
    // Slots are not grouped by kind: this property pair follows the document queries, and later
    // pairs sit among the methods.
    virtual HRESULT get_HAlign(BSTR* value) = 0;
    virtual HRESULT put_HAlign(BSTR value) = 0;
    virtual HRESULT get_DisplayGamma(double* value) = 0;
    virtual HRESULT put_DisplayGamma(double value) = 0;
    virtual HRESULT get_PrintGamma(double* value) = 0;
    virtual HRESULT put_PrintGamma(double value) = 0;
    virtual HRESULT get_PrintMatchScreen(LONG* value) = 0;
    virtual HRESULT put_PrintMatchScreen(LONG value) = 0;
    virtual HRESULT get_PrintHighQuality(LONG* value) = 0;
    virtual HRESULT put_PrintHighQuality(LONG value) = 0;
    virtual HRESULT get_MagSize(SHORT* value) = 0;
    virtual HRESULT put_MagSize(SHORT value) = 0;
    virtual HRESULT get_MagZoom(SHORT* value) = 0;
    virtual HRESULT put_MagZoom(SHORT value) = 0;
    virtual HRESULT get_ZoomFast(LONG* value) = 0;
    virtual HRESULT put_ZoomFast(LONG value) = 0;
    virtual HRESULT get_HyperlinkSimpleBorder(LONG* value) = 0;
    virtual HRESULT put_HyperlinkSimpleBorder(LONG value) = 0;
    virtual HRESULT get_HyperlinkShowAllKey(BSTR* value) = 0;
    virtual HRESULT put_HyperlinkShowAllKey(BSTR value) = 0;
    virtual HRESULT get_ThumbnailFast(LONG* value) = 0;
    virtual HRESULT put_ThumbnailFast(LONG value) = 0;
    virtual HRESULT get_ThumbnailSmart(LONG* value) = 0;
    virtual HRESULT put_ThumbnailSmart(LONG value) = 0;
    virtual HRESULT get_MaxCacheSize(LONG* value) = 0;
    virtual HRESULT put_MaxCacheSize(LONG value) = 0;
    virtual HRESULT get_HelpURL(BSTR* value) = 0;
    virtual HRESULT put_HelpURL(BSTR value) = 0;
    virtual HRESULT get_PostError(LONG* value) = 0;
    virtual HRESULT put_PostError(LONG value) = 0;
    // The Cmd methods take no arguments, so none of them has a row in MethodArgumentNames.
    virtual HRESULT CmdHelp() = 0;
    virtual HRESULT CmdPageInfo() = 0;
    virtual HRESULT CmdDocInfo() = 0;
    virtual HRESULT CmdSavePageAs() = 0;
    virtual HRESULT CmdSaveDocAs() = 0;
    virtual HRESULT CmdFind() = 0;
    virtual HRESULT CmdExportToFile() = 0;
    virtual HRESULT CmdPrint() = 0;
    virtual HRESULT CmdPreferences() = 0;
    virtual HRESULT CmdAboutDjVu() = 0;
    virtual HRESULT ScrollImage(LONG dx, LONG dy) = 0;
    virtual HRESULT NavView(SHORT np) = 0;
    virtual HRESULT SaveAs(BSTR filename, BSTR doctype) = 0;
    virtual HRESULT CopySelectedText() = 0;
    virtual HRESULT SelectAllText() = 0;
    virtual HRESULT UnSelectText() = 0;
    virtual HRESULT CopyImage() = 0;
    virtual HRESULT ExportImageAs(BSTR filename, BSTR fmt) = 0;
    // The color here is OLE_COLOR, an alias of ULONG, while AddHighlightRect below takes its color
    // as a LONG.
    virtual HRESULT HighlightTerm(BSTR exp, LONG matchCase, LONG matchWord, LONG allMatches, OLE_COLOR color) = 0;
    virtual HRESULT AddHighlightRect(LONG x, LONG y, LONG w, LONG h, LONG color) = 0;
    virtual HRESULT RemoveAllHighlightRect() = 0;
    virtual HRESULT RestoreDefaults() = 0;
    virtual HRESULT ClearCache() = 0;
    // The page bounds are numbers, but the zoom is passed as text, as most settings of this
    // interface are.
    virtual HRESULT PrintDocTo(LONG startPage, LONG endPage, BSTR zoom, BSTR printerName, BSTR option) = 0;
    virtual HRESULT ShowMagnifier(LONG show) = 0;
    virtual HRESULT GetLastDjVuError(BSTR* djvuError) = 0;
    virtual HRESULT get_LogoImage(BSTR* value) = 0;
    virtual HRESULT put_LogoImage(BSTR value) = 0;
    // The angle arrives as text, like the Rotate property, not as a number.
    virtual HRESULT RotateBy(BSTR angle) = 0;
    virtual HRESULT get_DisplayMode(BSTR* value) = 0;
    virtual HRESULT put_DisplayMode(BSTR value) = 0;
    virtual HRESULT get_ShowPosition(BSTR* value) = 0;
    virtual HRESULT put_ShowPosition(BSTR value) = 0;
    // PageText and SelectedText have getters only, so callers can read them but never set them.
    virtual HRESULT get_PageText(BSTR* value) = 0;
    virtual HRESULT get_SelectedText(BSTR* value) = 0;
    virtual HRESULT get_Layout(BSTR* value) = 0;
    virtual HRESULT put_Layout(BSTR value) = 0;
    virtual HRESULT get_Prefetch(BSTR* value) = 0;
    virtual HRESULT put_Prefetch(BSTR value) = 0;
    // For UserId and Password the put comes before the get. Reordering them to match the other
    // pairs would swap their slots and break callers bound to this layout.
    virtual HRESULT put_UserId(BSTR value) = 0;
    virtual HRESULT get_UserId(BSTR* value) = 0;
    virtual HRESULT put_Password(BSTR value) = 0;
    virtual HRESULT get_Password(BSTR* value) = 0;
};

// The methods of IDjVuCtl with their DISPIDs.
#define VELLORA_DJVUCTL_METHODS(X) \
    X(GetDocPagesCount, 26) X(GetDocFormatVersion, 27) X(GetPageResolution, 28) X(GetPageLength, 29) \
    X(GetPageWidth, 30) X(GetDocType, 31) X(CmdHelp, 49) X(CmdPageInfo, 50) X(CmdDocInfo, 51) \
    X(CmdSavePageAs, 52) X(CmdSaveDocAs, 53) X(CmdFind, 54) X(CmdExportToFile, 55) X(CmdPrint, 56) \
    X(CmdPreferences, 57) X(CmdAboutDjVu, 58) X(ScrollImage, 59) X(NavView, 60) X(SaveAs, 61) \
    X(CopySelectedText, 62) X(SelectAllText, 63) X(UnSelectText, 64) X(CopyImage, 65) X(ExportImageAs, 66) \
    X(HighlightTerm, 67) X(AddHighlightRect, 68) X(RemoveAllHighlightRect, 69) X(RestoreDefaults, 70) \
    X(ClearCache, 71) X(PrintDocTo, 72) X(ShowMagnifier, 73) X(GetLastDjVuError, 74) X(RotateBy, 78)

// The properties and methods of IDjVuCtl by name and DISPID.
platform::DispatchTable DjVuCtlDispatchTable();

}  // namespace vellora
