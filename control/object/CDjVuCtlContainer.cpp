// What the control offers a container beyond its own interface: its class
// information, quick activation, property pages, and the advise
// connections of its object, view and data.
#include "control/object/CDjVuCtl.h"
#include "control/object/DjVuCtlTypeInfo.h"

using namespace platform;

namespace vellora {

namespace {

constexpr HRESULT DV_E_DVASPECT = MakeHresult(0x8004006B);

}  // namespace

// ---- IProvideClassInfo, IProvideClassInfo2 ----

HRESULT CDjVuCtl::GetClassInfo(ITypeInfo** info) {
    // The class type information comes from DjVuCtlClassTypeInfo, which fills info.
    if (!info) return E_POINTER;
    return DjVuCtlClassTypeInfo(info);
}

HRESULT CDjVuCtl::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    *guid = GUID_NULL;
    // The GUID is cleared first, so an unsupported kind returns GUID_NULL along with E_INVALIDARG;
    // the default source dispatch interface is the only kind answered.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = DIID__IDjVuCtlEvents;
    return S_OK;
}

// ---- ISpecifyPropertyPages ----

HRESULT CDjVuCtl::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    // There are no property pages: the reply is an empty counted array, which leaves the caller
    // nothing to free.
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

// ---- IQuickActivate ----

HRESULT CDjVuCtl::QuickActivate(QACONTAINER* container, QACONTROL* control) {
    if (!container || !control) return E_POINTER;
    // Structures smaller than the current layout are refused, so no field past the end of a
    // caller's structure is read or written.
    if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) return E_INVALIDARG;
    // The client site is set first; if that fails, the control structure is left untouched.
    HRESULT hr = SetClientSite(container->pClientSite);
    if (FAILED(hr)) return hr;
    // The container's advise sink becomes the view sink for the content aspect, with no flags.
    if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    // Zeroing the whole reply clears every cookie and field the container may have left, and the
    // caller's size is then written back.
    ULONG size = control->cbSize;
    *control = QACONTROL{};
    control->cbSize = size;
    control->dwMiscStatus = kMiscStatus;
    GetViewStatus(&control->dwViewStatus);
    // The container's event sink is connected to the events' point; a sink
    // that does not take the events leaves the cookie 0. The control has no
    // point for property notifications.
    if (container->pUnkEventSink) {
        DWORD cookie = 0;
        if (SUCCEEDED(events_.Advise(container->pUnkEventSink, &cookie))) control->dwEventCookie = cookie;
    }
    return S_OK;
}

// Both content-extent calls forward to the IOleObject extent methods with the content aspect.
HRESULT CDjVuCtl::SetContentExtent(SIZEL* size) { return SetExtent(DVASPECT_CONTENT, size); }

HRESULT CDjVuCtl::GetContentExtent(SIZEL* size) { return GetExtent(DVASPECT_CONTENT, size); }

// ---- IDataObject ----

HRESULT CDjVuCtl::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_POINTER;
    *medium = STGMEDIUM{};
    // The medium is zeroed before the refusal, so a caller that releases it frees nothing; no data
    // format is offered.
    return DV_E_FORMATETC;
}

HRESULT CDjVuCtl::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_POINTER;
    return DV_E_FORMATETC;
}

HRESULT CDjVuCtl::QueryGetData(FORMATETC* format) {
    if (!format) return E_POINTER;
    return DV_E_FORMATETC;
}

HRESULT CDjVuCtl::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    // The target device is nulled so that a caller reading it after E_NOTIMPL finds no pointer.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT CDjVuCtl::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT CDjVuCtl::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
    if (formats) *formats = nullptr;
    return E_NOTIMPL;
}

HRESULT CDjVuCtl::DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) {
    // The connection is zeroed before the checks, so every failure returns 0.
    if (connection) *connection = 0;
    if (!format || !sink || !connection) return E_INVALIDARG;
    HRESULT hr = dataAdvise_.Advise(sink, format, advf, connection);
    if (SUCCEEDED(hr) && (advf & ADVF_PRIMEFIRST)) {
        // The sink is told at once, with an empty medium: there is no data
        // to render.
        ComPtr<IAdviseSink> hold(sink);
        // With ADVF_ONLYONCE the connection is dropped before the sink is called, so the sink gets
        // one notice and the returned cookie no longer names a live connection; hold keeps the
        // sink alive across both steps.
        if (advf & ADVF_ONLYONCE) dataAdvise_.Unadvise(*connection);
        STGMEDIUM empty{};
        // The sink gets a copy of the format, so any change it makes stays out of the caller's
        // structure.
        FORMATETC asked = *format;
        sink->OnDataChange(&asked, &empty);
    }
    return hr;
}

HRESULT CDjVuCtl::DUnadvise(DWORD connection) { return dataAdvise_.Unadvise(connection); }

HRESULT CDjVuCtl::EnumDAdvise(IEnumSTATDATA** advises) { return dataAdvise_.Enumerate(advises); }

// ---- IOleObject's advise sinks ----

HRESULT CDjVuCtl::Advise(IAdviseSink* sink, DWORD* connection) {
    if (connection) *connection = 0;
    if (!sink || !connection) return E_INVALIDARG;
    // Sinks of the OLE object are registered with no format and no flags.
    return oleAdvise_.Advise(sink, nullptr, 0, connection);
}

HRESULT CDjVuCtl::Unadvise(DWORD connection) { return oleAdvise_.Unadvise(connection); }

HRESULT CDjVuCtl::EnumAdvise(IEnumSTATDATA** advises) { return oleAdvise_.Enumerate(advises); }

// ---- IViewObject's advise sink ----

HRESULT CDjVuCtl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // A sink whose aspects leave out the content aspect is refused; a null sink always succeeds
    // and clears the registration.
    if (sink && !(aspects & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    viewSink_ = sink;
    viewAspects_ = sink ? aspects : 0;
    viewFlags_ = sink ? flags : 0;
    if (sink && (flags & ADVF_PRIMEFIRST)) {
        ComPtr<IAdviseSink> hold(sink);
        // ADVF_ONLYONCE clears the registration before the first notice, through this same method
        // with a null sink; -1 passes the whole content as the index.
        if (flags & ADVF_ONLYONCE) SetAdvise(0, 0, nullptr);
        hold->OnViewChange(DVASPECT_CONTENT, -1);
    }
    return S_OK;
}

HRESULT CDjVuCtl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_.get();
        // The caller receives its own reference to the sink and must release it.
        if (*sink) (*sink)->AddRef();
    }
    return S_OK;
}

void CDjVuCtl::FireViewChange() {
    // While the control is in place with a window, its whole client area is invalidated and
    // erased, and the view sink is not told.
    if (window_ && inPlaceSite_) {
        InvalidateRect(window_, nullptr, TRUE);
        return;
    }
    if (!viewSink_) return;
    // The copy keeps the sink alive, because clearing an ADVF_ONLYONCE registration releases
    // viewSink_ before the notice goes out.
    ComPtr<IAdviseSink> sink = viewSink_;
    if (viewFlags_ & ADVF_ONLYONCE) SetAdvise(0, 0, nullptr);
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}

}  // namespace vellora
