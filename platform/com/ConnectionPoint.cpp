/*
 * Implements one connection point and two enumerators, one over its connections and one over a
 * list of points, both built from ItemEnumerator with a function that picks each item's interface
 * pointer. Sinks sit in slots whose index plus one is the cookie, and Advise, Unadvise,
 * EnumConnections, Sinks and DisconnectAll all walk that array.
 */
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ItemEnumerator.h"

#include <algorithm>
#include <new>

namespace platform {

namespace {

IUnknown* SinkOf(const CONNECTDATA& connection) { return connection.pUnk; }
using ConnectionEnumerator = ItemEnumerator<IEnumConnections, CONNECTDATA, IID_IEnumConnections, SinkOf>;

// A connection point's references keep its owner alive, so holding the
// points holds the owner too.
IUnknown* PointOf(IConnectionPoint* const& point) { return point; }
using PointEnumerator = ItemEnumerator<IEnumConnectionPoints, IConnectionPoint*, IID_IEnumConnectionPoints, PointOf>;

}  // namespace

ConnectionPoint::~ConnectionPoint() { DisconnectAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Any interface other than these two gives E_NOINTERFACE, even one the owner supports.
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = owner_;
    // The caller gets its own reference to the container.
    owner_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    // Zeroed first, so a failing call leaves 0 in a given cookie; no connection uses 0 because
    // cookies start at 1.
    if (cookie) *cookie = 0;
    if (!sink || !cookie) return E_POINTER;
    IUnknown* connected = nullptr;
    // The sink is stored as the point's interface, holding the reference QueryInterface added; a
    // sink that lacks it is refused.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&connected))) || !connected)
        return CONNECT_E_CANNOTCONNECT;
    // Reuses the first emptied slot: with slots [A, empty, C] a new sink goes to index 1 and gets
    // cookie 2. The array grows only when no slot is empty.
    size_t slot = 0;
    while (slot < sinks_.size() && sinks_[slot]) ++slot;
    if (slot == sinks_.size()) sinks_.push_back(nullptr);
    sinks_[slot] = connected;
    *cookie = static_cast<DWORD>(slot + 1);
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    // Rejects 0, cookies past the array and emptied slots, so unadvising twice answers
    // CONNECT_E_NOCONNECTION the second time.
    if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1]) return CONNECT_E_NOCONNECTION;
    IUnknown* sink = sinks_[cookie - 1];
    // The slot is emptied before Release so that a sink whose release reenters the point no longer
    // finds itself connected.
    sinks_[cookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    std::vector<CONNECTDATA> items;
    for (size_t i = 0; i < sinks_.size(); ++i)
        if (sinks_[i]) items.push_back({sinks_[i], static_cast<DWORD>(i + 1)});
    *connections = new (std::nothrow) ConnectionEnumerator(std::move(items));
    return *connections ? S_OK : E_OUTOFMEMORY;
}

std::vector<IUnknown*> ConnectionPoint::Sinks() const {
    std::vector<IUnknown*> out;
    for (IUnknown* sink : sinks_) {
        if (sink) {
            // Each returned pointer carries an added reference, so a sink can still be called if
            // sinks unadvise while notifications are sent.
            sink->AddRef();
            out.push_back(sink);
        }
    }
    return out;
}

void ConnectionPoint::DisconnectAll() {
    for (auto& sink : sinks_) {
        if (sink) {
            IUnknown* s = sink;
            sink = nullptr;
            s->Release();
        }
    }
}

HRESULT CreateConnectionPointEnumerator(std::vector<IConnectionPoint*> points, IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) PointEnumerator(std::move(points));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform
