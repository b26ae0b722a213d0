/*
 * Keeps a list of advise sinks, each with its format, flags and connection number, and sends save,
 * close and data-change notices to them. Advise and Unadvise add and remove entries, holding one
 * reference on each sink while it is listed. Send walks a copy of the list so a sink may advise or
 * unadvise during a notice, and Clear drops all entries at once, releasing every sink.
 */
#include "platform/com/AdviseHolders.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/com/ItemEnumerator.h"
#include "platform/com/Storage.h"

namespace platform {

namespace {

// The medium types whose stream or storage ReleaseMedium releases; for any other type only
// pUnkForRelease is released before the reset.
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;

IUnknown* AdviseSinkOf(const STATDATA& entry) { return entry.pAdvSink; }
using StatEnumerator = ItemEnumerator<IEnumSTATDATA, STATDATA, IID_IEnumSTATDATA, AdviseSinkOf>;

void ReleaseMedium(STGMEDIUM& medium) {
    if (medium.tymed == TYMED_ISTREAM && medium.pstm) medium.pstm->Release();
    if (medium.tymed == TYMED_ISTORAGE && medium.pstg) medium.pstg->Release();
    if (medium.pUnkForRelease) medium.pUnkForRelease->Release();
    // Resetting the medium keeps its pointers from being released a second time.
    medium = STGMEDIUM{};
}

}  // namespace

HRESULT AdviseHolder::Advise(IAdviseSink* sink, const FORMATETC* format, DWORD advf, DWORD* connection) {
    // Zeroed first so the caller sees 0 on every failure.
    if (connection) *connection = 0;
    if (!sink || !connection) return E_INVALIDARG;
    STATDATA entry{};
    if (format) entry.formatetc = *format;
    entry.formatetc.ptd = nullptr;   // a target device is not kept
    entry.advf = advf;
    entry.pAdvSink = sink;
    // Each call takes the next counter value, so a number freed by Unadvise is not handed out
    // again by this holder unless the counter wraps.
    entry.dwConnection = next_++;
    sink->AddRef();
    connections_.push_back(entry);
    *connection = entry.dwConnection;
    return S_OK;
}

HRESULT AdviseHolder::Unadvise(DWORD connection) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [&](const STATDATA& entry) { return entry.dwConnection == connection; });
    if (it == connections_.end()) return OLE_E_NOCONNECTION;
    IAdviseSink* sink = it->pAdvSink;
    // The entry is erased before its sink is released, so the list no longer names the sink when
    // its reference goes.
    connections_.erase(it);
    sink->Release();
    return S_OK;
}

HRESULT AdviseHolder::Enumerate(IEnumSTATDATA** advises) const {
    if (!advises) return E_POINTER;
    *advises = new (std::nothrow) StatEnumerator(connections_);
    return *advises ? S_OK : E_OUTOFMEMORY;
}

void AdviseHolder::Clear() {
    std::vector<STATDATA> gone;
    // Swapping empties the list before any release, so a sink that calls back during its release
    // sees an empty holder.
    gone.swap(connections_);
    for (auto& entry : gone) entry.pAdvSink->Release();
}

template <class Call>
void AdviseHolder::Send(Call call) {
    // A snapshot with references of its own: a sink may change the holder.
    std::vector<STATDATA> snapshot = connections_;
    // Each copied entry holds its own reference, so a sink stays alive for the round even if it is
    // unadvised mid-notice.
    for (auto& entry : snapshot) entry.pAdvSink->AddRef();
    for (auto& entry : snapshot) {
        // A sink unadvised earlier in this round, possibly by another sink, is skipped.
        bool stillConnected = std::any_of(connections_.begin(), connections_.end(), [&](const STATDATA& c) {
            return c.dwConnection == entry.dwConnection;
        });
        if (!stillConnected) continue;
        // A once-only entry is removed before its call, so a notice sent again from within the
        // sink does not reach it a second time.
        if (entry.advf & ADVF_ONLYONCE) Unadvise(entry.dwConnection);
        call(entry);
    }
    for (auto& entry : snapshot) entry.pAdvSink->Release();
}

void AdviseHolder::SendOnSave() {
    Send([](STATDATA& entry) { entry.pAdvSink->OnSave(); });
}

void AdviseHolder::SendOnClose() {
    Send([](STATDATA& entry) { entry.pAdvSink->OnClose(); });
}

void AdviseHolder::SendOnDataChange(IDataObject* data) {
    Send([data](STATDATA& entry) {
        STGMEDIUM medium{};
        FORMATETC format = entry.formatetc;
        // With ADVF_NODATA or no data object the sink gets an empty medium, and a failed GetData
        // also gives an empty one; the format is a copy, so GetData cannot change the stored
        // entry.
        if (!(entry.advf & ADVF_NODATA) && data && FAILED(data->GetData(&format, &medium))) medium = STGMEDIUM{};
        entry.pAdvSink->OnDataChange(&format, &medium);
        // The medium is freed as soon as the sink returns, so a sink must copy any data it keeps.
        ReleaseMedium(medium);
    });
}

}  // namespace platform
