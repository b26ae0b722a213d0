#pragma once
// The advise connections an embedded object keeps for its container: the
// sinks told when the object is saved or closed (IOleObject::Advise), and
// the sinks told when its data change (IDataObject::DAdvise). Connections
// are numbered from 1 in the order they are made; a number is never given
// twice by one holder.

#include <vector>

#include "platform/PlatformApi.h"
#include "platform/com/OleInterfaces.h"

PLATFORM_API_BEGIN
namespace platform {

class AdviseHolder {
public:
    AdviseHolder() = default;
    ~AdviseHolder() { Clear(); }
    AdviseHolder(const AdviseHolder&) = delete;
    AdviseHolder& operator=(const AdviseHolder&) = delete;

    // Keeps a reference to the sink; format is what a data sink asked for
    // (null for the object's own sinks).
    HRESULT Advise(IAdviseSink* sink, const FORMATETC* format, DWORD advf, DWORD* connection);
    // OLE_E_NOCONNECTION for a number that is not connected.
    HRESULT Unadvise(DWORD connection);
    // A snapshot of the connections; the enumerator holds its own references.
    HRESULT Enumerate(IEnumSTATDATA** advises) const;
    size_t Count() const { return connections_.size(); }
    void Clear();

    // Each notification goes to the sinks connected when it starts, in the
    // order they were connected; a sink may disconnect itself or others
    // during it. Sinks that asked for one notification only are let go
    // after it.
    void SendOnSave();
    void SendOnClose();
    // Data sinks get the data as the object renders it for their format,
    // or an empty medium when they asked for none or it renders none.
    void SendOnDataChange(IDataObject* data);

private:
    template <class Call>
    void Send(Call call);

    std::vector<STATDATA> connections_;
    DWORD next_ = 1;
};

}  // namespace platform
PLATFORM_API_END
