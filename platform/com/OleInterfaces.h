/*
 * Declares the control-side interfaces (object, in-place, active object, view, control, data,
 * quick activation, property pages) and the container-side ones (client, in-place and control
 * sites, frame, advise and property notification sinks) as abstract structs whose pure virtual
 * functions must keep their present order, since callers reach them by slot position. Each
 * interface derives from IUnknown directly or through IOleWindow or another base, and its IID
 * constant is what QueryInterface compares against. Plain structs carry the data passed between
 * the two sides, and forward-declared types appear only behind pointers.
 */
#pragma once
// The OLE interfaces between an embedded control and its container: the
// control's object, in-place and view interfaces, and the container's
// client, in-place and control sites. Declared with the slots in their
// binary order; types a control here never looks into are left opaque.

#include "platform/PlatformApi.h"
#include "platform/com/Com.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform {

// Opaque: nothing here reads them, so only pointers to them may be passed.
struct IMoniker;
struct IDataObject;
struct IEnumOLEVERB;
struct IAdviseSink;
struct IEnumSTATDATA;
struct IOleContainer;
struct IDropTarget;
struct LOGPALETTE;
struct DVTARGETDEVICE;
struct DVEXTENTINFO;
using HACCEL = void*;
using ULONG_PTR = UINT_PTR;
using LPCOLESTR = const OLECHAR*;
using LPOLESTR = OLECHAR*;
using RECTL = RECT;
using SIZEL = SIZE;

// The HIMETRIC side of TransformCoords uses whole-number coordinates and the container side uses
// floats.
struct POINTL {
    LONG x;
    LONG y;
};

struct POINTF {
    float x;
    float y;
};

// Filled by the container in GetWindowContext; cb holds the structure's size.
struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    void* hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
};

// Filled by the control in GetControlInfo; hAccel with cAccel entries gives the keys the control
// reacts to as mnemonics.
struct CONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};

// These values are the binary identities QueryInterface compares field by field through
// operator==; any changed digit makes the interface unreachable to the other side.
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceUIWindow = {0x00000115, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceActiveObject = {0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceSite = {0x00000119, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject2 = {0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObjectEx = {0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
inline constexpr IID IID_IOleInPlaceObjectWindowless = {0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr IID IID_IOleControl = {0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IOleControlSite = {0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// OLEOBJ_S_INVALIDVERB differs from OLEOBJ_E_NOVERBS only in the top bit, which makes it a success
// code rather than a failure.
constexpr HRESULT OLE_E_NOCONNECTION = MakeHresult(0x80040004);
constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = MakeHresult(0x80040010);
constexpr HRESULT OLEOBJ_E_NOVERBS = MakeHresult(0x80040180);
constexpr HRESULT OLEOBJ_S_INVALIDVERB = MakeHresult(0x00040180);
constexpr HRESULT E_NOTOOLSPACE = MakeHresult(0x800401A1);

// Verb numbers for DoVerb: 0 is the primary verb and the negative ones are predefined actions.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// The aspect argument of Draw, GetExtent and the other view calls.
constexpr DWORD DVASPECT_CONTENT = 1;
// Values for the saveOption argument of Close.
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;
// Distinct bits ORed together in the status GetMiscStatus returns; test them with a mask, not
// equality.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Base of every in-place interface below; GetWindow yields a window handle for the object or site.
struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;
};

struct IOleInPlaceUIWindow : IOleWindow {
    virtual HRESULT GetBorder(RECT* border) = 0;
    virtual HRESULT RequestBorderSpace(const RECT* widths) = 0;
    virtual HRESULT SetBorderSpace(const RECT* widths) = 0;
    // Named with struct because IOleInPlaceActiveObject is declared further down.
    virtual HRESULT SetActiveObject(struct IOleInPlaceActiveObject* object, LPCOLESTR name) = 0;
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    // The menu-width argument and the SetMenu descriptor are passed as untyped pointers.
    virtual HRESULT InsertMenus(HMENU shared, void* widths) = 0;
    virtual HRESULT SetMenu(HMENU shared, void* descriptor, HWND activeObject) = 0;
    virtual HRESULT RemoveMenus(HMENU shared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR text) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    // Three interfaces here have a TranslateAccelerator, each with its own arguments; this one
    // takes a command id.
    virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

// For a control without a window of its own: the container passes messages through
// OnWindowMessage, and the control stores its answer in result.
struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
    virtual HRESULT GetDropTarget(IDropTarget** target) = 0;
};

// The interface a UI-active object registers with the frame and document through SetActiveObject,
// so they can forward accelerators, activation changes and border resizes.
struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, BOOL frame) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

// The site's side of activation: CanInPlaceActivate, OnInPlaceActivate and OnUIActivate come in on
// the way up, and OnUIDeactivate and OnInPlaceDeactivate on the way down, in that order.
struct IOleInPlaceSite : IOleWindow {
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // Hands back the frame and document windows plus the control's position and clip rectangles;
    // frameInfo's cb must be set before the call.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                     RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;
};

// Slots are in binary order, so a new method can only go in a derived interface, not be inserted
// here.
struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR application, LPCOLESTR document) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
    // verb takes the OLEIVERB values above; parent and position place the control when it
    // activates in place.
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                           const RECT* position) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* type) = 0;
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    // The DWORD written to connection is the only handle for a later Unadvise; EnumAdvise reports
    // the same connections as STATDATA.
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** advises) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;
};

// Calls from the container into the control: mnemonics, ambient property changes by DISPID, and
// holding back events while frozen.
struct IOleControl : IUnknown {
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* message) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;
};

struct IOleControlSite : IUnknown {
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
    // Converts between HIMETRIC units and container units; flags choose the direction and whether
    // the values are positions or sizes.
    virtual HRESULT TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) = 0;
    virtual HRESULT OnFocus(BOOL gotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};

using ContinueDrawing = BOOL (*)(ULONG_PTR argument);

struct IViewObject : IUnknown {
    // Draws into draw within bounds; proceed, when given, is called with argument so the caller
    // can stop a long drawing.
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDevice,
                         HDC draw, const RECTL* bounds, const RECTL* windowBounds, ContinueDrawing proceed,
                         ULONG_PTR argument) = 0;
    virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                                HDC targetDevice, LOGPALETTE** colours) = 0;
    // Freeze returns a key in freeze that Unfreeze takes back.
    virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;
};

struct IViewObject2 : IViewObject {
    virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) = 0;
};

// Each view interface extends the one before, so an IViewObjectEx pointer can be used wherever
// IViewObject or IViewObject2 is expected.
struct IViewObjectEx : IViewObject2 {
    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG closeHint, DWORD* hit) = 0;
    virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG closeHint,
                                 DWORD* hit) = 0;
    virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC targetDevice,
                                     DVEXTENTINFO* info, SIZEL* size) = 0;
};

// ---- data transfer and advise sinks ----

struct IStream;
// Opaque like the types above; only pointers to them cross these interfaces.
struct IStorage;
struct IServiceProvider;
struct IFont;
struct IOleUndoManager;
struct IBindHost;
using CLIPFORMAT = WORD;
using HPALETTE = void*;
using OLE_COLOR = ULONG;

inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IAdviseSink = {0x0000010F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumSTATDATA = {0x00000105, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ISpecifyPropertyPages = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IQuickActivate = {0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};
inline constexpr IID IID_IPropertyNotifySink = {0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

constexpr HRESULT DV_E_FORMATETC = MakeHresult(0x80040064);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeHresult(0x80040003);

// ADVF values are bits for DAdvise's advf and STATDATA::advf; TYMED_NULL in a FORMATETC or
// STGMEDIUM means no medium.
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD ADVF_NODATA = 1;
constexpr DWORD ADVF_PRIMEFIRST = 2;
constexpr DWORD ADVF_ONLYONCE = 4;

// Describes the data asked for: clipboard format, target device (null for the screen), aspect,
// index and the medium types accepted.
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

// tymed says which union member holds the data; pUnkForRelease, when not null, is what must be
// released in place of freeing that member.
struct STGMEDIUM {
    DWORD tymed;
    union {
        void* hBitmap;
        void* hMetaFilePict;
        void* hEnhMetaFile;
        void* hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease;
};

// Notifications from an object to its container; none of them answers.
struct IAdviseSink : IUnknown {
    // Each method returns void, so the sender can't learn whether a notification was handled.
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DWORD aspect, LONG index) = 0;
    virtual void OnRename(IMoniker* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

// One advise connection: what it asked for and the sink (a reference the
// enumerator's caller releases).
struct STATDATA {
    FORMATETC formatetc;
    DWORD advf;
    IAdviseSink* pAdvSink;
    DWORD dwConnection;
};

// ItemEnumerator can implement this with STATDATA items and a Held function returning pAdvSink,
// giving each item handed out an AddRef on its sink.
struct IEnumSTATDATA : IUnknown {
    virtual HRESULT Next(ULONG count, STATDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATDATA** copy) = 0;
};

struct IEnumFORMATETC;

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
    // DAdvise registers the sink for changes in the given format; the connection cookie later goes
    // to DUnadvise.
    virtual HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;
};

// ---- property pages, quick activation ----

struct CAUUID {
    ULONG cElems;
    GUID* pElems;   // null when the list is empty
};

struct ISpecifyPropertyPages : IUnknown {
    // The control fills in the count and an array of property page CLSIDs.
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

struct IPropertyNotifySink : IUnknown {
    virtual HRESULT OnChanged(DISPID id) = 0;
    // OnRequestEdit lets the container refuse a property change before it happens; OnChanged
    // reports one afterwards.
    virtual HRESULT OnRequestEdit(DISPID id) = 0;
};

// What a container hands over in one call instead of the usual sequence
// of site, advise and connection calls.
struct QACONTAINER {
    // cbSize tells the control how much of the structure the container filled.
    ULONG cbSize;
    IOleClientSite* pClientSite;
    IAdviseSink* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    OLE_COLOR colorFore;
    OLE_COLOR colorBack;
    IFont* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    IBindHost* pBindHost;
    IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
};

// What the control answers with.
struct QACONTROL {
    // The control reports its status bits and the cookies of the connections it made to the
    // container's sinks.
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
};

struct IQuickActivate : IUnknown {
    virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
    virtual HRESULT SetContentExtent(SIZEL* size) = 0;
    virtual HRESULT GetContentExtent(SIZEL* size) = 0;
};

}  // namespace platform
PLATFORM_API_END
