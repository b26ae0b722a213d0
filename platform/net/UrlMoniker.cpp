#include "platform/net/UrlMoniker.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/com/Guid.h"
#include "platform/fs/FileSystem.h"
#include "platform/modules/SystemLibrary.h"
#include "platform/net/ThreadTasks.h"
#include "platform/text/CodePages.h"

namespace platform::net {

namespace {

// libcurl and the libraries it draws in (TLS, Kerberos, LDAP, SSH: about
// thirty) are loaded by the first transfer rather than linked to every
// program of the platform, most of which never download anything and would
// otherwise spend part of their start linking them. The library stays
// loaded until the process ends.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
};

// The library's functions, loaded and initialised on the first call; null
// when the library is missing or lacks one of them.
const CurlLibrary* LoadCurl() {
    static const CurlLibrary* const loaded = []() -> const CurlLibrary* {
        void* handle = OpenSystemLibrary({"libcurl.so.4", "libcurl.so"});
        if (handle == nullptr) return nullptr;
        static CurlLibrary library;
        if (!ResolveSystemFunction(handle, library.global_init, "curl_global_init") ||
            !ResolveSystemFunction(handle, library.easy_init, "curl_easy_init") ||
            !ResolveSystemFunction(handle, library.easy_setopt, "curl_easy_setopt") ||
            !ResolveSystemFunction(handle, library.easy_perform, "curl_easy_perform") ||
            !ResolveSystemFunction(handle, library.easy_cleanup, "curl_easy_cleanup"))
            return nullptr;
        if (library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &library;
    }();
    return loaded;
}

constexpr std::uint64_t kLargestAnnounced = 0xFFFFFFFFu;
std::atomic<std::uint64_t> g_largestTransfer{kLargestAnnounced};

template <class Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> refs_{1};
};

// The bytes of one transfer: appended by the worker in the pieces it
// receives, read on the owner's thread. Read pieces are let go at once, and
// no piece is ever moved or copied inside the pipe, so a read costs only the
// bytes it takes, however much is waiting. The worker waits while the owner
// is far behind, so a fast transfer into a slow thread holds a bounded
// amount of memory.
class DataPipe final : public RefCounted<IStream> {
public:
    static constexpr std::size_t kMostUnread = 16u << 20;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_ISequentialStream && iid != IID_IStream) return E_NOINTERFACE;
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    // Worker side; false once the pipe is closed (the transfer was aborted).
    bool Append(const char* bytes, std::size_t count) {
        std::unique_lock<std::mutex> hold(lock_);
        room_.wait(hold, [&] { return unread_ < kMostUnread || closed_; });
        if (closed_) return false;
        pieces_.emplace_back(bytes, count);
        unread_ += count;
        return true;
    }
    // Wakes a waiting worker for good: nothing more is appended.
    void Close() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            closed_ = true;
        }
        room_.notify_all();
    }
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        std::size_t n = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            auto* out = static_cast<char*>(buffer);
            while (n < count && !pieces_.empty()) {
                const std::string& piece = pieces_.front();
                std::size_t take = std::min<std::size_t>(count - n, piece.size() - start_);
                std::memcpy(out + n, piece.data() + start_, take);
                n += take;
                start_ += take;
                if (start_ == piece.size()) {
                    pieces_.pop_front();
                    start_ = 0;
                }
            }
            unread_ -= n;
        }
        if (n > 0) room_.notify_all();
        if (read) *read = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return STG_E_INVALIDFUNCTION; }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_INVALIDFUNCTION; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::mutex lock_;
    std::condition_variable room_;
    std::deque<std::string> pieces_;
    std::size_t start_ = 0;     // read bytes of the first piece
    std::size_t unread_ = 0;
    bool closed_ = false;
};

class BindContext final : public RefCounted<IBindCtx> {
public:
    ~BindContext() override {
        if (callback_) callback_->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *object = static_cast<IBindCtx*>(this);
        AddRef();
        return S_OK;
    }
    IBindStatusCallback* Callback() override { return callback_; }
    void SetCallback(IBindStatusCallback* callback) override {
        if (callback) callback->AddRef();
        if (callback_) callback_->Release();
        callback_ = callback;
    }

private:
    IBindStatusCallback* callback_ = nullptr;
};

// One transfer. The worker thread holds a reference until it is done; the
// notifications it posts hold one each until they have run or are dropped.
class Binding final : public RefCounted<IBinding> {
public:
    Binding(IBindStatusCallback* callback, ThreadTasksId owner) : callback_(callback), owner_(owner) {
        callback_->AddRef();
        pipe_ = new DataPipe;
    }
    ~Binding() override {
        if (callback_) callback_->Release();
        pipe_->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IBinding) return E_NOINTERFACE;
        *object = static_cast<IBinding*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT Abort() override {
        aborted_ = true;
        pipe_->Close();
        return S_OK;
    }
    HRESULT Suspend() override { return E_NOTIMPL; }
    HRESULT Resume() override { return E_NOTIMPL; }
    HRESULT SetPriority(LONG) override { return S_OK; }
    HRESULT GetPriority(LONG* priority) override {
        if (!priority) return E_POINTER;
        *priority = THREAD_PRIORITY_NORMAL;
        return S_OK;
    }
    HRESULT GetBindResult(CLSID*, DWORD*, OLECHAR**, DWORD*) override { return E_NOTIMPL; }

    void Start(std::string url, std::string localPath) {
        AddRef();   // the worker's
        std::thread([this, url = std::move(url), localPath = std::move(localPath)] {
            HRESULT result = localPath.empty() ? Fetch(url) : ReadLocal(localPath);
            Finish(result);
            Release();
        }).detach();
    }

private:
    // Worker side.
    // False when the transfer must stop: aborted meanwhile, or grown past
    // what can be announced (the bytes that fit are kept).
    bool Received(const char* bytes, std::size_t count) {
        const std::uint64_t room = largest_ - received_;
        const bool tooLarge = count > room;
        if (tooLarge) count = static_cast<std::size_t>(room);
        if (count > 0) {
            if (!pipe_->Append(bytes, count)) return false;
            received_ += count;
            if (!notifyPending_.exchange(true)) Post([this] { Announce(0); });
        }
        if (tooLarge) tooLarge_ = true;
        return !tooLarge;
    }
    void Post(std::function<void()> task) {
        AddRef();
        std::shared_ptr<Binding> hold(this, [](Binding* binding) { binding->Release(); });
        PostThreadTask(owner_, [hold = std::move(hold), task = std::move(task)] { task(); });
    }
    void Finish(HRESULT result) {
        Post([this, result] { Stop(result); });
    }
    // Owner side: the last steps of data, then the end.
    void Stop(HRESULT result) {
        if (received_ - announced_ > kAnnounceStep) {
            Announce(0);
            Post([this, result] { Stop(result); });
            return;
        }
        Announce(BSCF_LASTDATANOTIFICATION);
        IBindStatusCallback* callback = callback_;
        callback_ = nullptr;
        if (callback) {
            callback->OnStopBinding(result, nullptr);
            callback->Release();
        }
    }
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
        auto* binding = static_cast<Binding*>(self);
        if (binding->aborted_ || !binding->Received(data, size * count)) return 0;
        return size * count;
    }
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Binding*>(self)->aborted_ ? 1 : 0;
    }
    HRESULT Fetch(const std::string& url) {
        const CurlLibrary* library = LoadCurl();
        if (library == nullptr) return INET_E_DOWNLOAD_FAILURE;
        const auto setopt = library->easy_setopt;
        CURL* curl = library->easy_init();
        if (!curl) return E_OUTOFMEMORY;
        setopt(curl, CURLOPT_URL, url.c_str());
        setopt(curl, CURLOPT_WRITEFUNCTION, &Binding::OnWrite);
        setopt(curl, CURLOPT_WRITEDATA, this);
        setopt(curl, CURLOPT_XFERINFOFUNCTION, &Binding::OnProgress);
        setopt(curl, CURLOPT_XFERINFODATA, this);
        setopt(curl, CURLOPT_NOPROGRESS, 0L);
        // Only what a URL moniker downloads: a page cannot make the control
        // speak other protocols (telnet, dict, smb...) to whatever host it
        // names, and a redirection never leads to a local file.
        setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
        setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
        setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        setopt(curl, CURLOPT_FAILONERROR, 1L);
        setopt(curl, CURLOPT_NOSIGNAL, 1L);
        setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        CURLcode code = library->easy_perform(curl);
        library->easy_cleanup(curl);
        if (tooLarge_) return E_TRANSFER_TOO_LARGE;
        if (aborted_) return E_ABORT;
        if (code == CURLE_OK) return S_OK;
        return code == CURLE_HTTP_RETURNED_ERROR ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    }
    HRESULT ReadLocal(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return INET_E_RESOURCE_NOT_FOUND;
        std::string buffer(64 * 1024, '\0');
        while (!aborted_) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            std::streamsize got = in.gcount();
            if (got > 0 && !Received(buffer.data(), static_cast<std::size_t>(got))) break;
            if (!in) break;
        }
        if (tooLarge_) return E_TRANSFER_TOO_LARGE;
        return aborted_ ? E_ABORT : (in.bad() ? INET_E_DOWNLOAD_FAILURE : S_OK);
    }

    static constexpr std::uint64_t kAnnounceStep = 256u << 10;

    // Owner side: tells the callback how much has arrived in all.
    void Announce(DWORD last) {
        notifyPending_ = false;
        if (!callback_) return;
        std::uint64_t total = received_;
        // A notification hands over at most one step, so the owner's thread
        // is never held long by a fast transfer; the rest follows in the
        // next notification, queued behind whatever else the thread has to do.
        if (total > announced_ + kAnnounceStep) {
            total = announced_ + kAnnounceStep;
            last = 0;
            if (!notifyPending_.exchange(true)) Post([this] { Announce(0); });
        }
        if (total == announced_ && !(last && total > 0)) return;
        announced_ = total;
        DWORD flags = firstSent_ ? BSCF_INTERMEDIATEDATANOTIFICATION : BSCF_FIRSTDATANOTIFICATION;
        if (last) flags = (firstSent_ ? 0 : BSCF_FIRSTDATANOTIFICATION) | BSCF_LASTDATANOTIFICATION;
        firstSent_ = true;
        FORMATETC format{0, nullptr, 1, -1, TYMED_ISTREAM};
        STGMEDIUM medium{TYMED_ISTREAM, pipe_, nullptr};
        callback_->OnDataAvailable(flags, static_cast<DWORD>(total), &format, &medium);
    }

    IBindStatusCallback* callback_;
    ThreadTasksId owner_;
    DataPipe* pipe_;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> tooLarge_{false};
    const std::uint64_t largest_ = g_largestTransfer.load();
    std::atomic<bool> notifyPending_{false};
    std::atomic<std::uint64_t> received_{0};
    std::uint64_t announced_ = 0;
    bool firstSent_ = false;
};

class UrlMoniker final : public RefCounted<IMoniker> {
public:
    explicit UrlMoniker(std::u16string address) : address_(std::move(address)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *object = static_cast<IMoniker*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT BindToStorage(IBindCtx* context, IMoniker*, REFIID iid, void** object) override {
        if (object) *object = nullptr;
        if (!context || !context->Callback()) return E_INVALIDARG;
        if (iid != IID_IStream) return E_NOINTERFACE;
        auto url = ToNarrow(CP_UTF8, address_);
        if (!url) return E_OUTOFMEMORY;
        std::string localPath;
        if (url->find("://") == std::string::npos) {
            // A Windows path: read from the file system the program sees.
            auto host = FileSystem().ToHost(*url);
            if (!host) return INET_E_RESOURCE_NOT_FOUND;
            localPath = host->string();
        }
        IBindStatusCallback* callback = context->Callback();
        DWORD flags = 0;
        BINDINFO info{};
        info.cbSize = sizeof info;
        callback->GetBindInfo(&flags, &info);
        auto* binding = new (std::nothrow) Binding(callback, CurrentThreadTasks());
        if (!binding) return E_OUTOFMEMORY;
        callback->OnStartBinding(0, binding);
        binding->Start(*url, localPath);
        binding->Release();
        return MK_S_ASYNCHRONOUS;
    }

private:
    std::u16string address_;
};

}  // namespace

HRESULT CreateURLMoniker(IMoniker* base, LPCOLESTR address, IMoniker** moniker) {
    if (!moniker) return E_POINTER;
    *moniker = nullptr;
    if (base || !address) return E_INVALIDARG;
    *moniker = new (std::nothrow) UrlMoniker(address);
    return *moniker ? S_OK : E_OUTOFMEMORY;
}

void SetLargestTransfer(std::uint64_t bytes) { g_largestTransfer = std::min(bytes, kLargestAnnounced); }

HRESULT CreateBindCtx(DWORD, IBindCtx** context) {
    if (!context) return E_POINTER;
    *context = new (std::nothrow) BindContext;
    return *context ? S_OK : E_OUTOFMEMORY;
}

HRESULT RegisterBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback, IBindStatusCallback** previous,
                                   DWORD) {
    if (previous) *previous = nullptr;
    if (!context || !callback) return E_INVALIDARG;
    if (previous && context->Callback()) {
        *previous = context->Callback();
        (*previous)->AddRef();
    }
    context->SetCallback(callback);
    return S_OK;
}

}  // namespace platform::net
