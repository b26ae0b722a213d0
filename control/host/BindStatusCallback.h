#pragma once
// The bind callback of one download: it receives the URL moniker's
// notifications and passes the data to its document's sink.

#include <atomic>

#include "platform/types/WinTypes.h"

namespace vellora {

class DocumentStreams;
struct dataDownLoad;

class xCBindStatusCallback {
public:
    xCBindStatusCallback(DocumentStreams& streams, dataDownLoad& document) : streams_(&streams), document_(&document) {}
    virtual ~xCBindStatusCallback() = default;

    platform::ULONG AddRef() { return ++refs_; }
    platform::ULONG Release() {
        platform::ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // Stops the transfer, if one runs.
    virtual void Abort() {}
    // Forgets the document: later notifications reach nobody.
    void Detach() {
        streams_ = nullptr;
        document_ = nullptr;
    }

protected:
    DocumentStreams* streams_;
    dataDownLoad* document_;

private:
    std::atomic<platform::ULONG> refs_{1};
};

}  // namespace vellora
