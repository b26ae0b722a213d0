#pragma once
// The bind callback of one download: it starts an asynchronous bind of a
// URL moniker and passes the data it announces to its document's sink.
// Notifications arrive on the thread that started it.

#include <atomic>
#include <string>

#include "platform/net/UrlMoniker.h"

namespace vellora {

class DocumentStreams;
struct dataDownLoad;

using platform::HRESULT;

class xCBindStatusCallback final : public platform::net::IBindStatusCallback {
public:
    xCBindStatusCallback(DocumentStreams& streams, dataDownLoad& document) : streams_(&streams), document_(&document) {}

    // CreateURLMoniker, CreateBindCtx, RegisterBindStatusCallback and
    // BindToStorage for a stream; whether the bind started.
    bool Start(const std::u16string& address);
    // Stops the transfer, if one runs.
    void Abort();
    // Forgets the document: later notifications reach nobody.
    void Detach() {
        streams_ = nullptr;
        document_ = nullptr;
    }

    HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    platform::ULONG AddRef() override { return ++refs_; }
    platform::ULONG Release() override {
        platform::ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT OnStartBinding(platform::DWORD reserved, platform::net::IBinding* binding) override;
    HRESULT GetPriority(platform::LONG* priority) override;
    HRESULT OnLowResource(platform::DWORD) override { return platform::S_OK; }
    HRESULT OnProgress(platform::ULONG, platform::ULONG, platform::ULONG, platform::LPCOLESTR) override {
        return platform::S_OK;
    }
    HRESULT OnStopBinding(HRESULT result, platform::LPCOLESTR error) override;
    HRESULT GetBindInfo(platform::DWORD* flags, platform::net::BINDINFO* info) override;
    HRESULT OnDataAvailable(platform::DWORD flags, platform::DWORD size, platform::net::FORMATETC* format,
                            platform::net::STGMEDIUM* medium) override;
    HRESULT OnObjectAvailable(const platform::IID&, platform::IUnknown*) override { return platform::S_OK; }

private:
    ~xCBindStatusCallback();

    std::atomic<platform::ULONG> refs_{1};
    DocumentStreams* streams_;
    dataDownLoad* document_;
    platform::net::IMoniker* moniker_ = nullptr;
    platform::net::IBindCtx* context_ = nullptr;
    platform::net::IBinding* binding_ = nullptr;
    platform::IStream* stream_ = nullptr;
    platform::DWORD bytesRead_ = 0;
};

}  // namespace vellora
