/*
 * Drives one asynchronous URL-moniker download and forwards its data to a DocumentStreams sink.
 * Start builds the moniker and bind context, registers this object as the callback and asks for
 * storage as a stream. OnStartBinding, OnDataAvailable and OnStopBinding then arrive in that
 * order. Data and the end of the transfer go to DataSink or RefuseTooLarge for the attached
 * dataDownLoad, until Detach cuts the link. The reference count starts at 1, held by the owning
 * document. Each interface pointer held is released through Let.
 */
#include "control/host/BindStatusCallback.h"

#include <memory>
#include <new>

#include "control/host/DocumentStream.h"

namespace vellora {

using namespace platform;
using namespace platform::net;

namespace {
// The member is nulled before Release. If Release re-enters this object, it then finds the pointer
// already gone and cannot release it twice.
template <class T>
void Let(T*& p) {
    if (T* q = p) {
        p = nullptr;
        q->Release();
    }
}
}  // namespace

xCBindStatusCallback::~xCBindStatusCallback() {
    Let(stream_);
    Let(binding_);
    Let(context_);
    Let(moniker_);
}

bool xCBindStatusCallback::Start(const std::u16string& address) {
    // Each step runs only if every earlier one succeeded, so hr carries the first failure.
    HRESULT hr = CreateURLMoniker(nullptr, address.c_str(), &moniker_);
    if (SUCCEEDED(hr)) hr = CreateBindCtx(0, &context_);
    if (SUCCEEDED(hr)) hr = RegisterBindStatusCallback(context_, this, nullptr, 0);
    if (SUCCEEDED(hr)) {
        void* unused = nullptr;
        // In an asynchronous bind the data comes through OnDataAvailable, so any stream returned
        // here is released at once.
        hr = moniker_->BindToStorage(context_, nullptr, IID_IStream, &unused);
        if (unused) static_cast<IUnknown*>(unused)->Release();
    }
    if (FAILED(hr)) {
        // The context holds this callback: letting it go breaks the cycle
        // that no stop notification will break now.
        Let(binding_);
        Let(context_);
        Let(moniker_);
    }
    return SUCCEEDED(hr);
}

void xCBindStatusCallback::Abort() {
    if (binding_) binding_->Abort();
}

HRESULT xCBindStatusCallback::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IBindStatusCallback) return E_NOINTERFACE;
    *object = static_cast<IBindStatusCallback*>(this);
    AddRef();
    return S_OK;
}

// The new binding is AddRef'd before the old one is released, so passing the same binding twice
// cannot drop it to zero.
HRESULT xCBindStatusCallback::OnStartBinding(DWORD, IBinding* binding) {
    if (binding) binding->AddRef();
    Let(binding_);
    binding_ = binding;
    return S_OK;
}

HRESULT xCBindStatusCallback::GetPriority(LONG* priority) {
    if (!priority) return E_POINTER;
    *priority = THREAD_PRIORITY_NORMAL;
    return S_OK;
}

// The caller's cbSize is kept while every other field is zeroed. The bind is then set up as an
// asynchronous GET delivering to asynchronous storage.
HRESULT xCBindStatusCallback::GetBindInfo(DWORD* flags, BINDINFO* info) {
    if (!flags || !info) return E_INVALIDARG;
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE;
    ULONG size = info->cbSize;
    *info = BINDINFO{};
    info->cbSize = size;
    info->dwBindVerb = BINDVERB_GET;
    return S_OK;
}

// The stream is taken from the first notification only. size is the running total, so only the
// part not yet read is requested: with size 10000 after 4096 bytes read, announced is 5904.
HRESULT xCBindStatusCallback::OnDataAvailable(DWORD flags, DWORD size, FORMATETC*, STGMEDIUM* medium) {
    if ((flags & BSCF_FIRSTDATANOTIFICATION) && !stream_ && medium && medium->tymed == TYMED_ISTREAM &&
        medium->pstm) {
        stream_ = medium->pstm;
        stream_->AddRef();
    }
    // The sink may let this callback go; it lives until the call is done.
    AddRef();
    if (stream_ && size > bytesRead_) {
        DWORD announced = size - bytesRead_;
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(announced) + 1]);
        ULONG read = 0;
        if (buffer && SUCCEEDED(stream_->Read(buffer.get(), announced, &read)) && read > 0) {
            // Never more than was asked for, whatever the stream claims.
            if (read > announced) read = announced;
            bytesRead_ += read;
            if (streams_ && document_) streams_->DataSink(*document_, buffer.get(), read);
        }
    }
    // On the last notification the stream is released, so nothing outlives the transfer.
    if (flags & BSCF_LASTDATANOTIFICATION) Let(stream_);
    Release();
    return S_OK;
}

HRESULT xCBindStatusCallback::OnStopBinding(HRESULT result, LPCOLESTR) {
    // The sink may call Finished, which releases the document's reference. This AddRef keeps the
    // object alive until the final Release below.
    AddRef();
    if (streams_ && document_) {
        // A transfer past the 32-bit sizes is no document: it is refused
        // rather than ended as if whole.
        if (result == E_TRANSFER_TOO_LARGE)
            streams_->RefuseTooLarge(*document_);
        else
            streams_->DataSink(*document_, nullptr, 0);
    }
    // Releasing the context drops its registration of this callback, which breaks the reference
    // cycle once the transfer has stopped.
    Let(binding_);
    Let(context_);
    Let(moniker_);
    Release();
    return S_OK;
}

}  // namespace vellora
