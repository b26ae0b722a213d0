// Loads a control from a storage whose "Contents" stream misbehaves as the
// input says: the first byte picks how many bytes each read gives and
// whether it claims more than it gave; the rest is the stream's content.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/com/Storage.h"
#include "tests/control/object/fuzz/ControlLoadFuzzSupport.h"

using namespace platform;

namespace {

// A stream over a copy of the input whose reads follow the mode byte. Its count starts at 1 for
// the caller of OpenStream, and it deletes itself when the count reaches zero.
class HostileStream final : public IStream {
public:
    HostileStream(std::uint8_t mode, std::string bytes) : mode_(mode), bytes_(std::move(bytes)) {}
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        // Nonzero low four bits give at most that many bytes per read; zero gives the whole
        // request.
        std::size_t step = (mode_ & 0x0F) ? (mode_ & 0x0F) : count;   // short reads
        // Never past the end: with mode 0x13, a read of 8 with 5 bytes left copies 3.
        std::size_t n = std::min<std::size_t>({count, step, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        ULONG claimed = static_cast<ULONG>(n);
        // With bit 0x10 the caller is told count + 1, so in the example above it hears 9 though
        // only 3 were copied.
        if (mode_ & 0x10) claimed = count + 1;   // claims more than it was asked for
        if (read) *read = claimed;
        // Bit 0x20 turns a read at the end into E_FAIL instead of an empty S_FALSE.
        if (mode_ & 0x20 && n == 0) return E_FAIL;
        // S_OK only when the whole request was filled, otherwise S_FALSE, as in the example.
        return n == count ? S_OK : S_FALSE;
    }
    // Everything beyond reading answers E_NOTIMPL, except Commit and Revert, which succeed.
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    // Atomic, so concurrent AddRef and Release calls do not lose counts.
    std::atomic<ULONG> refs_{1};
    std::uint8_t mode_;
    std::string bytes_;
    std::size_t at_ = 0;
};

// A storage with a single stream named Contents. It lives on the fuzz entry's stack, so AddRef and
// Release do nothing.
class OneStreamStorage final : public IStorage {
public:
    OneStreamStorage(std::uint8_t mode, std::string bytes) : mode_(mode), bytes_(std::move(bytes)) {}
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateStream(LPCOLESTR, DWORD, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
    // Any other name fails with STG_E_FILENOTFOUND, and each open gets a fresh stream that reads
    // from the start.
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** stream) override {
        *stream = nullptr;
        if (std::u16string(name) != u"Contents") return STG_E_FILENOTFOUND;
        // Bit 0x40 answers S_OK with a null stream, so the load meets a success that carries no
        // stream.
        if (mode_ & 0x40) return S_OK;   // succeeds without a stream
        *stream = new HostileStream(mode_, bytes_);
        return S_OK;
    }
    HRESULT CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage**) override { return E_NOTIMPL; }
    HRESULT OpenStorage(LPCOLESTR, IStorage*, DWORD, SNB, DWORD, IStorage**) override { return E_NOTIMPL; }
    HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
    HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return E_NOTIMPL; }
    HRESULT DestroyElement(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT RenameElement(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override { return E_NOTIMPL; }
    HRESULT SetClass(REFCLSID) override { return S_OK; }
    HRESULT SetStateBits(DWORD, DWORD) override { return S_OK; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }

private:
    std::uint8_t mode_;
    std::string bytes_;
};

}  // namespace

// The first byte is the mode and the rest is the Contents data, so an empty input has nothing to
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    OneStreamStorage storage(data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // Release at the end frees the control; the storage goes out of scope after it.
    auto* control = new vellora::CDjVuCtl(fuzz_support::MissingPlugin());
    control->Load(&storage);
    control->Release();
    return 0;
}
