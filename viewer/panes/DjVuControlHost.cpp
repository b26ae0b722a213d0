/*
 * Hosts the DjVu control as an in-place OLE object in a parent window. Create makes the object by
 * class identifier, gives it the Site as client site, activates it in place in a rectangle and
 * keeps only its IDispatch pointer. Every later call reaches the control through that pointer.
 * Site answers the control's container questions from the parent window and a rectangle that Place
 * and OnPosRectChange both update. Members are read and written by name through GetIDsOfNames and
 * Invoke, and the destructor closes the object and detaches the site.
 */
#include "viewer/panes/DjVuControlHost.h"

#include "control/object/IDjVuCtl.h"
#include "kernel/Utf16.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleInterfaces.h"
#include "platform/com/Variant.h"

using namespace platform;

namespace viewer {

// The container's side: client, in-place and control site in one object,
// owned by the host, which outlives the control's use of it.
class DjVuControlHost::Site final : public IOleClientSite, public IOleInPlaceSite, public IOleControlSite {
public:
    Site(HWND parent, RECT place) : parent_(parent), place_(place) {}

    // IUnknown shares the client-site pointer, and IOleWindow is answered by the in-place site.
    // Any other interface gets E_NOINTERFACE with *object left null.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleControlSite)
            *object = static_cast<IOleControlSite*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // The host owns the site; references do not count.
    ULONG AddRef() override { return 2; }
    // Neither count ever reaches zero, so a Release from the control never frees the site.
    ULONG Release() override { return 1; }

    HRESULT SaveObject() override { return S_OK; }
    // The out-pointer is nulled before the failure code is returned.
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IOleContainer** container) override {
        if (container) *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // The control is given the parent window as its window.
    HRESULT GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = parent_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                             OLEINPLACEFRAMEINFO* info) override {
        // The four required out-pointers must be present; info may be null.
        if (!frame || !document || !position || !clip) return E_POINTER;
        *frame = nullptr;   // a form has no in-place frame of its own to share menus with
        *document = nullptr;
        *position = place_;
        *clip = place_;
        // The parent stands as the frame window, with no accelerator table (a null table and zero
        // entries).
        if (info) *info = OLEINPLACEFRAMEINFO{sizeof(OLEINPLACEFRAMEINFO), FALSE, parent_, nullptr, 0};
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    // A move the control asks for is kept as is, so the next GetWindowContext reports it.
    HRESULT OnPosRectChange(const RECT* position) override {
        if (position) place_ = *position;
        return S_OK;
    }

    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch** control) override {
        if (control) *control = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE: the container translates no keystrokes for the control.
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    void SetPlace(const RECT& place) { place_ = place; }

private:
    HWND parent_;
    RECT place_;
};

namespace {

// The name is converted to UTF-16, refusing bad text. A null control, an unconvertible name or an
// unknown member gives an empty result.
std::optional<DISPID> IdOf(IDispatch* control, std::string_view name) {
    auto wide = kernel::Utf8ToUtf16(name, kernel::BadText::Refuse);
    if (!control || !wide) return std::nullopt;
    OLECHAR* names[] = {wide->data()};
    DISPID id = 0;
    if (FAILED(control->GetIDsOfNames(GUID_NULL, names, 1, 0, &id))) return std::nullopt;
    return id;
}

}  // namespace

std::unique_ptr<DjVuControlHost> DjVuControlHost::Create(HWND parent, const RECT& place, HRESULT* error) {
    HRESULT ignored = S_OK;
    // hr refers to *error or to a local, so each assignment below reaches the caller when the
    // caller asked for it.
    HRESULT& hr = error ? *error : ignored;
    std::unique_ptr<DjVuControlHost> host(new DjVuControlHost);
    // The site is made first so it can be handed to SetClientSite and DoVerb.
    host->site_ = std::make_unique<Site>(parent, place);
    ComPtr<IOleObject> object;
    hr = CoCreateInstance(vellora::CLSID_DjVuCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object.OutVoid());
    if (FAILED(hr)) return nullptr;
    // The class asks for its client site before anything else.
    object->SetClientSite(host->site_.get());
    hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, host->site_.get(), 0, parent, &place);
    // Only IDispatch is kept; control_ is the one pointer the host holds to the control.
    if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IDispatch, host->control_.OutVoid());
    // Failed activation or a missing IDispatch closes the object unsaved and detaches the site
    // before null is returned, because the site is destroyed with the host.
    if (FAILED(hr)) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        return nullptr;
    }
    return host;
}

DjVuControlHost::~DjVuControlHost() {
    // A host that Create gave up on before getting IDispatch has no control to close.
    if (!control_) return;
    ComPtr<IOleObject> object;
    // Same order as Create's failure path: close unsaved, then detach the site.
    if (SUCCEEDED(control_->QueryInterface(IID_IOleObject, object.OutVoid()))) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
}

std::optional<std::string> DjVuControlHost::Member(std::string_view name) const {
    std::optional<DISPID> id = IdOf(control_.get(), name);
    if (!id) return std::nullopt;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Read as a form reads a member: a property, or a method without
    // arguments that answers a value (GetDocPagesCount).
    if (FAILED(control_->Invoke(*id, GUID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result, nullptr,
                                nullptr)))
        return std::nullopt;
    // The result is converted to text; for example, a page count of 12 becomes "12". Characters
    // that do not convert are replaced.
    VARIANT text;
    VariantInit(&text);
    std::optional<std::string> out;
    // A null BSTR is read as an empty string.
    if (result.vt == VT_BSTR && !result.bstrVal)
        out = std::string();
    else if (SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR)))
        out = kernel::Utf16ToUtf8(BstrView(text.bstrVal), kernel::BadText::Replace);
    // Both variants are cleared on every path after a successful Invoke.
    VariantClear(&text);
    VariantClear(&result);
    return out;
}

std::optional<std::string> DjVuControlHost::SRC() const { return Member("SRC"); }

// Unlike IdOf, bad characters in the value are replaced rather than refused. A property put needs
// the one argument named DISPID_PROPERTYPUT.
bool DjVuControlHost::SetSRC(const std::string& src) {
    std::optional<DISPID> id = IdOf(control_.get(), "SRC");
    auto wide = kernel::Utf8ToUtf16(src, kernel::BadText::Replace);
    if (!id || !wide) return false;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(wide->c_str());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    HRESULT hr = control_->Invoke(*id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
    // Clearing the variant frees the BSTR allocated above.
    VariantClear(&value);
    return SUCCEEDED(hr);
}

// Null when there is no control, or it does not give IOleWindow.
HWND DjVuControlHost::Window() const {
    ComPtr<IOleWindow> window;
    HWND handle = nullptr;
    if (control_ && SUCCEEDED(control_->QueryInterface(IID_IOleWindow, window.OutVoid()))) window->GetWindow(&handle);
    return handle;
}

void DjVuControlHost::Place(const RECT& place) {
    // The site is updated first, so a later GetWindowContext reports the new rectangle; the
    // control then gets it as both position and clip.
    site_->SetPlace(place);
    ComPtr<IOleInPlaceObject> object;
    if (control_ && SUCCEEDED(control_->QueryInterface(IID_IOleInPlaceObject, object.OutVoid())))
        object->SetObjectRects(&place, &place);
}

void DjVuControlHost::Show(bool visible) {
    // Without a control window this does nothing.
    if (HWND window = Window()) ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

}  // namespace viewer
