#pragma once
// URL monikers: an address bound asynchronously to a stream of its bytes.
// The transfer runs on a worker thread (libcurl); every notification reaches
// the bind callback on the thread that started the bind, as a message posted
// to that thread's task window (ThreadTasks.h): the thread's message loop
// delivers them, one notification a message.
//
// Only the members this system uses are declared: IMoniker has
// BindToStorage, IBindCtx holds the callback registered with it.

#include <cstdint>

#include "platform/PlatformApi.h"
#include "platform/com/Storage.h"

PLATFORM_API_BEGIN
namespace platform::net {

inline constexpr IID IID_IBinding = {0x79EAC9C0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IBindStatusCallback = {0x79EAC9C1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

constexpr HRESULT MK_S_ASYNCHRONOUS = 0x000401E8;
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = MakeHresult(0x800C0008);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = MakeHresult(0x800C0005);
// A transfer that outgrew the 32-bit sizes its notifications announce.
constexpr HRESULT E_TRANSFER_TOO_LARGE = HRESULT_FROM_WIN32(223);   // ERROR_FILE_TOO_LARGE

constexpr DWORD BINDF_ASYNCHRONOUS = 0x1;
constexpr DWORD BINDF_ASYNCSTORAGE = 0x2;
constexpr DWORD BINDVERB_GET = 0;
constexpr DWORD BSCF_FIRSTDATANOTIFICATION = 0x1;
constexpr DWORD BSCF_INTERMEDIATEDATANOTIFICATION = 0x2;
constexpr DWORD BSCF_LASTDATANOTIFICATION = 0x4;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr LONG THREAD_PRIORITY_NORMAL = 0;

struct BINDINFO {
    ULONG cbSize;
    OLECHAR* szExtraInfo;
    std::uint8_t stgmedData[24];
    DWORD grfBindInfoF;
    DWORD dwBindVerb;
    OLECHAR* szCustomVerb;
    DWORD cbstgmedData;
    DWORD dwOptions;
    DWORD dwOptionsFlags;
    DWORD dwCodePage;
    std::uint8_t securityAttributes[24];
    IID iid;
    IUnknown* pUnk;
    DWORD dwReserved;
};

struct FORMATETC {
    WORD cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM {
    DWORD tymed;
    IStream* pstm;   // the only medium a URL moniker hands over here
    IUnknown* pUnkForRelease;
};

struct IBinding : IUnknown {
    virtual HRESULT Abort() = 0;
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT SetPriority(LONG priority) = 0;
    virtual HRESULT GetPriority(LONG* priority) = 0;
    virtual HRESULT GetBindResult(CLSID* protocol, DWORD* result, OLECHAR** text, DWORD* reserved) = 0;
};

struct IBindStatusCallback : IUnknown {
    virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
    virtual HRESULT GetPriority(LONG* priority) = 0;
    virtual HRESULT OnLowResource(DWORD reserved) = 0;
    virtual HRESULT OnProgress(ULONG progress, ULONG maximum, ULONG status, LPCOLESTR text) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, LPCOLESTR error) = 0;
    virtual HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) = 0;
    // size: all bytes announced so far.
    virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT OnObjectAvailable(REFIID iid, IUnknown* object) = 0;
};

struct IBindCtx : IUnknown {
    // The callback registered with the context; null when none.
    virtual IBindStatusCallback* Callback() = 0;
    virtual void SetCallback(IBindStatusCallback* callback) = 0;
};

struct IMoniker : IUnknown {
    // Starts the transfer; MK_S_ASYNCHRONOUS, with the stream handed over
    // through the callback's OnDataAvailable.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
};

// base must be null. The address: an http(s) or file URL, or a Windows
// path, which is read from the platform's file system.
HRESULT CreateURLMoniker(IMoniker* base, LPCOLESTR address, IMoniker** moniker);
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context);
HRESULT RegisterBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback, IBindStatusCallback** previous,
                                   DWORD reserved);

// Sizes reach the callback in 32 bits, so a transfer ends, after the bytes
// that fit, with E_TRANSFER_TOO_LARGE rather than announce a size that has
// wrapped. The largest total is 0xFFFFFFFF bytes; a test may lower it (for
// binds started afterwards) to see that end without moving 4 GiB.
void SetLargestTransfer(std::uint64_t bytes);

}  // namespace platform::net
PLATFORM_API_END
