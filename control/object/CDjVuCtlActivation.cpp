// The control towards its container: in-place activation in the site's
// window, UI activation on focus, extents, and the view the container draws.
#include "control/object/CDjVuCtl.h"

using namespace platform;

namespace vellora {

namespace {

// Every extent, draw and hit-test method here returns this error for any aspect other than
// DVASPECT_CONTENT.
constexpr HRESULT DV_E_DVASPECT = MakeHresult(0x8004006B);
// The hit tests report only these two results: the whole of the bounds counts as hit, with no
// transparent or "near" areas.
constexpr DWORD HITRESULT_OUTSIDE = 0;
constexpr DWORD HITRESULT_HIT = 3;

// The test is half-open, so left and top edges are inside and right and bottom are not. For r =
// {0,0,10,10}, (9,9) is inside and (10,5) is outside.
bool Inside(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// ---- activation ----

HRESULT CDjVuCtl::InPlaceActivate(HWND parent, const RECT* position, bool uiActivate) {
    // Activation needs a site to ask for IOleInPlaceSite. Without SetClientSite, or a site passed
    // to DoVerb, it fails with E_UNEXPECTED.
    if (!clientSite_) return E_UNEXPECTED;
    // The in-place site is fetched and told OnInPlaceActivate only on the first activation. A
    // later call, such as UI activation after in-place activation, reuses it.
    if (!inPlaceSite_) {
        ComPtr<IOleInPlaceSite> site;
        if (FAILED(clientSite_->QueryInterface(IID_IOleInPlaceSite, site.OutVoid())) || !site) return E_FAIL;
        // Only an exact S_OK allows activation, so S_FALSE refuses it too.
        if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
        site->OnInPlaceActivate();
        inPlaceSite_ = site;
    }
    HWND siteWindow = nullptr;
    // The site's window becomes the control window's parent. DoVerb's parent is used only when the
    // site gives none.
    if (FAILED(inPlaceSite_->GetWindow(&siteWindow)) || !siteWindow) siteWindow = parent;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> document;
    // where and clip start as the verb's position, or empty without one, and GetWindowContext may
    // overwrite both.
    RECT where = position ? *position : RECT{};
    RECT clip = where;
    OLEINPLACEFRAMEINFO frameInfo{sizeof(OLEINPLACEFRAMEINFO), FALSE, nullptr, nullptr, 0};
    // With no position from the verb, a zero-width rectangle from the site is replaced by the clip
    // rectangle, so the window is not created without width.
    if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Out(), document.Out(), &where, &clip, &frameInfo)) &&
        position == nullptr && where.right == where.left)
        where = clip;
    // The first activation creates the window, and with it the plug-in instance. On failure the
    // site is told of deactivation and dropped, so the next call starts over. Later activations
    // only move and show the existing window.
    if (!window_) {
        if (!siteWindow || !CreateControlWindow(siteWindow, where)) {
            inPlaceSite_->OnInPlaceDeactivate();
            inPlaceSite_.Reset();
            return E_FAIL;
        }
    } else {
        SetObjectRects(&where, &clip);
        ShowWindow(window_, SW_SHOW);
    }
    // Focus goes to the window before the frame and document window learn the active object.
    // Either of those may be absent.
    if (uiActivate) {
        UIActivate();
        if (frame) frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
        if (document) document->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
    }
    return S_OK;
}

void CDjVuCtl::UIActivate() {
    // While already UI-active this does nothing, so OnUIActivate is sent once per activation.
    if (uiActive_ || !inPlaceSite_) return;
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
    if (window_ && GetFocus() != window_) SetFocus(window_);
}

// Reports focus changes to the container's control site. A site without IOleControlSite is skipped
// without error.
void CDjVuCtl::TellSiteOfFocus(bool gotFocus) {
    if (!clientSite_) return;
    ComPtr<IOleControlSite> site;
    if (SUCCEEDED(clientSite_->QueryInterface(IID_IOleControlSite, site.OutVoid())) && site)
        site->OnFocus(gotFocus ? TRUE : FALSE);
}

// ---- IOleObject ----

HRESULT CDjVuCtl::SetClientSite(IOleClientSite* site) {
    // A null site is accepted and clears the site, after which activation fails with E_UNEXPECTED.
    clientSite_ = site;
    return S_OK;
}

HRESULT CDjVuCtl::GetClientSite(IOleClientSite** site) {
    // The caller gets its own reference. With no site, null is returned with S_OK.
    if (!site) return E_POINTER;
    *site = clientSite_.get();
    if (*site) (*site)->AddRef();
    return S_OK;
}

HRESULT CDjVuCtl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT CDjVuCtl::Close(DWORD saveOption) {
    // Deactivation comes first, so the window is gone before the save and the close notice reach
    // the container.
    InPlaceDeactivate();
    // The site is asked to save only for OLECLOSE_SAVEIFDIRTY with a pending change. Any other
    // save option never saves.
    if (saveOption == OLECLOSE_SAVEIFDIRTY && requiresSave_ && clientSite_) {
        clientSite_->SaveObject();
        requiresSave_ = false;
    }
    // Advise sinks learn of the close whether or not a save happened.
    oleAdvise_.SendOnClose();
    return S_OK;
}

HRESULT CDjVuCtl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}
HRESULT CDjVuCtl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
HRESULT CDjVuCtl::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

HRESULT CDjVuCtl::DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND parent, const RECT* position) {
    // A site passed with the verb is adopted only when none is set, so an existing site is kept.
    if (site && !clientSite_) SetClientSite(site);
    switch (verb) {
    // The primary and UI-activate verbs activate fully. Show and in-place activate stop short of
    // UI activation.
    case OLEIVERB_PRIMARY:
    case OLEIVERB_UIACTIVATE: return InPlaceActivate(parent, position, true);
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE: return InPlaceActivate(parent, position, false);
    // Hide leaves the control in-place active, keeping its site and its hidden window.
    case OLEIVERB_HIDE:
        UIDeactivate();
        if (window_) ShowWindow(window_, SW_HIDE);
        return S_OK;
    // An unknown positive verb gets OLEOBJ_S_INVALIDVERB, a success code. Unknown negative verbs
    // get E_NOTIMPL.
    default: return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT CDjVuCtl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs) *verbs = nullptr;
    return OLEOBJ_E_NOVERBS;
}
HRESULT CDjVuCtl::Update() { return S_OK; }
HRESULT CDjVuCtl::IsUpToDate() { return S_OK; }

HRESULT CDjVuCtl::GetUserClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_DjVuCtl;
    return S_OK;
}

HRESULT CDjVuCtl::GetUserType(DWORD, LPOLESTR* type) {
    if (type) *type = nullptr;
    return E_NOTIMPL;
}

HRESULT CDjVuCtl::SetExtent(DWORD aspect, SIZEL* size) {
    // Only the content aspect has an extent. Setting {5080,5080} on a new control changes nothing,
    // so no notices are sent.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    bool changed = size->cx != extent_.cx || size->cy != extent_.cy;
    extent_ = *size;
    // The control recomposes on resize: its data and view change with it.
    if (changed) {
        // The reference keeps the control alive while sinks are told, even if one of them releases
        // it.
        ComPtr<IUnknown> hold(static_cast<IDjVuCtl*>(this));
        dataAdvise_.SendOnDataChange(static_cast<IDataObject*>(this));
        FireViewChange();
    }
    return S_OK;
}

HRESULT CDjVuCtl::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
}

HRESULT CDjVuCtl::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
}

HRESULT CDjVuCtl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleWindow, IOleInPlaceObject ----

HRESULT CDjVuCtl::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = window_;
    // A control without a window reports E_FAIL together with a null window.
    return window_ ? S_OK : E_FAIL;
}

HRESULT CDjVuCtl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT CDjVuCtl::InPlaceDeactivate() {
    if (!inPlaceSite_) return S_OK;
    UIDeactivate();
    // The window goes; the plug-in instance stays until the object goes.
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    // The site is copied and cleared before OnInPlaceDeactivate, so a re-entrant call finds no
    // site and returns at once.
    ComPtr<IOleInPlaceSite> site = inPlaceSite_;
    inPlaceSite_.Reset();
    site->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT CDjVuCtl::UIDeactivate() {
    // Returns S_OK when not UI-active. The site gets OnUIDeactivate with FALSE, meaning no undo
    // state is kept.
    if (!uiActive_) return S_OK;
    uiActive_ = false;
    if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
}

// Only the position is used, and the clip rectangle is ignored. With no window the rectangles are
// accepted and forgotten.
HRESULT CDjVuCtl::SetObjectRects(const RECT* position, const RECT*) {
    if (!position) return E_POINTER;
    if (window_)
        MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    return S_OK;
}

HRESULT CDjVuCtl::ReactivateAndUndo() { return E_NOTIMPL; }

HRESULT CDjVuCtl::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) {
    if (result) *result = 0;
    return S_FALSE;   // always windowed: messages go to the window
}

HRESULT CDjVuCtl::GetDropTarget(IDropTarget** target) {
    if (target) *target = nullptr;
    return E_NOTIMPL;
}

// ---- IOleInPlaceActiveObject ----

HRESULT CDjVuCtl::TranslateAccelerator(MSG*) { return S_FALSE; }
HRESULT CDjVuCtl::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT CDjVuCtl::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT CDjVuCtl::ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT CDjVuCtl::EnableModeless(BOOL) { return S_OK; }

// ---- IOleControl ----

HRESULT CDjVuCtl::GetControlInfo(CONTROLINFO*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::OnMnemonic(MSG*) { return S_OK; }
HRESULT CDjVuCtl::OnAmbientPropertyChange(DISPID) { return S_OK; }
HRESULT CDjVuCtl::FreezeEvents(BOOL) { return S_OK; }

// ---- IViewObject, IViewObject2, IViewObjectEx ----

HRESULT CDjVuCtl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw, const RECTL* bounds, const RECTL*,
                       ContinueDrawing, ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!draw || !bounds) return E_INVALIDARG;
    // The only thing drawn is the plug-in's load error, if there is one. Otherwise nothing is
    // drawn and the call still succeeds.
    DrawLoadError(draw, *bounds);
    return S_OK;
}

HRESULT CDjVuCtl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) {
    if (colours) *colours = nullptr;
    // S_FALSE with a null palette tells the caller that no colour set is offered.
    return S_FALSE;
}
HRESULT CDjVuCtl::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT CDjVuCtl::Unfreeze(DWORD) { return E_NOTIMPL; }
// The index and device are ignored, so the view's extent is the object's extent.
HRESULT CDjVuCtl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) { return GetExtent(aspect, size); }

HRESULT CDjVuCtl::GetRect(DWORD, RECTL*) { return E_NOTIMPL; }

HRESULT CDjVuCtl::GetViewStatus(DWORD* status) {
    if (!status) return E_POINTER;
    *status = 0;
    return S_OK;
}

HRESULT CDjVuCtl::QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG, DWORD* hit) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!bounds || !hit) return E_POINTER;
    *hit = Inside(*bounds, location.x, location.y) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT CDjVuCtl::QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG, DWORD* hit) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!bounds || !location || !hit) return E_POINTER;
    // Rectangles hit only when they share interior area, so touching edges miss. Location
    // {10,0,20,10} against bounds {0,0,10,10} is outside.
    bool overlap = location->left < bounds->right && location->right > bounds->left &&
                   location->top < bounds->bottom && location->bottom > bounds->top;
    *hit = overlap ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT CDjVuCtl::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) { return E_NOTIMPL; }

}  // namespace vellora
