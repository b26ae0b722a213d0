/*
 * Declares the stream and storage interfaces with their mode, seek and state constants, and the
 * factory for the memory-backed IStream. Streams read and write at a current position moved by
 * Seek; IStream adds sizing, copying, transactions, locking, Stat and Clone on top of
 * ISequentialStream. The 64-bit offsets are plain integers, so callers compare and add them
 * directly.
 */
#pragma once
// Byte streams and structured storage as COM objects hand them to each
// other: ISequentialStream, IStream and IStorage, with a stream of our own
// over memory.

#include <string>

#include "platform/PlatformApi.h"
#include "platform/com/Com.h"

PLATFORM_API_BEGIN
namespace platform {

using LARGE_INTEGER = std::int64_t;
using ULARGE_INTEGER = std::uint64_t;
using LPCOLESTR = const OLECHAR*;

// A 64-bit time split into low and high halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Filled by Stat; a stream made by CreateMemoryStream sets only type and cbSize, leaving pwcsName
// null.
struct STATSTG {
    OLECHAR* pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

// STGM values combine by OR; STGM_READ is zero, so it is what the absence of access bits means.
constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
constexpr DWORD STGM_CREATE = 0x1000;
// Origins for Seek, counted from the start, the current position and the end.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;
constexpr DWORD STATFLAG_NONAME = 1;
constexpr DWORD STGTY_STREAM = 2;

// Storage errors returned by IStream and IStorage calls, including the memory stream's pointer and
// seek checks.
constexpr HRESULT STG_E_FILENOTFOUND = MakeHresult(0x80030002);
constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHresult(0x80030001);
constexpr HRESULT STG_E_READFAULT = MakeHresult(0x8003001E);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHresult(0x80030009);

inline constexpr IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct ISequentialStream : IUnknown {
    // Reads up to count bytes; S_FALSE with fewer at the end.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
    // move is signed and may be negative for SEEK_CUR and SEEK_END; the new offset from the start
    // goes to position when it is not null.
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    // Clone gives a second stream on the same content with its own position and reference; for the
    // memory stream the content is copied, not shared.
    virtual HRESULT Clone(IStream** copy) = 0;
};

struct IEnumSTATSTG;
using SNB = OLECHAR**;

// CreateStream and CreateStorage take STGM mode bits; STGM_CREATE replaces an existing element of
// that name.
struct IStorage : IUnknown {
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** stream) = 0;
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** stream) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** storage) = 0;
    virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                                IStorage** storage) = 0;
    virtual HRESULT CopyTo(DWORD excludedCount, const IID* excluded, SNB excludedNames, IStorage* target) = 0;
    virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* target, LPCOLESTR newName, DWORD flags) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** elements) = 0;
    virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
    virtual HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) = 0;
    virtual HRESULT SetElementTimes(LPCOLESTR name, const FILETIME* created, const FILETIME* accessed,
                                    const FILETIME* modified) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

// A stream over bytes in memory, starting with `bytes` at position 0. It
// grows as it is written; reads past the end give S_FALSE with what there is.
class MemoryStream;
// Fails with E_POINTER on a null out-pointer and with E_OUTOFMEMORY when allocation fails; on
// success the caller owns the only reference and releases it.
HRESULT CreateMemoryStream(std::string bytes, IStream** stream);
// The whole content of a stream made by CreateMemoryStream; empty for any
// other stream.
std::string MemoryStreamBytes(IStream* stream);

}  // namespace platform
PLATFORM_API_END
