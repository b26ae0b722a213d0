/*
 * Implements IStream over a std::string plus one position shared by Read, Write and Seek.
 * CreateMemoryStream hands out a new stream whose single reference is owned by the caller, and
 * MemoryStreamBytes recovers the contents by dynamic_cast, so it only sees streams made here. Seek
 * may leave the position past the end; reads there return nothing and the next write zero-fills
 * the gap.
 */
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "platform/com/Storage.h"

namespace platform {

class MemoryStream final : public IStream {
public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // All three identities resolve to the same IStream pointer, which works because IStream
        // derives from ISequentialStream.
        if (iid != IID_IUnknown && iid != IID_ISequentialStream && iid != IID_IStream) return E_NOINTERFACE;
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        // Clamped because Seek can put the position beyond the end, where subtracting would
        // underflow.
        std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        std::size_t n = std::min<std::size_t>(count, available);
        if (n) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (read) *read = static_cast<ULONG>(n);
        // E.g. 10 bytes at position 8 with count 5: two bytes are copied, the position becomes 10,
        // and the result is S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written) *written = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        try {
            // Growing through resize zero-fills any gap left by seeking past the end.
            if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (count) std::memcpy(bytes_.data() + position_, buffer, count);
        position_ += count;
        if (written) *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        std::int64_t base = origin == STREAM_SEEK_SET   ? 0
                            : origin == STREAM_SEEK_CUR ? static_cast<std::int64_t>(position_)
                            : origin == STREAM_SEEK_END ? static_cast<std::int64_t>(bytes_.size())
                                                        : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        // Only moves before offset 0 fail: with SEEK_END on 4 bytes, -5 is rejected while +3 sets
        // position 7.
        if (move < -base) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::size_t>(base + move);
        if (position) *position = position_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override {
        // Larger sizes are refused up front; shrinking leaves position_ as it was, possibly past
        // the new end.
        if (size > std::numeric_limits<std::uint32_t>::max()) return E_OUTOFMEMORY;
        bytes_.resize(static_cast<std::size_t>(size));
        return S_OK;
    }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        // Only type and size are filled; pwcsName stays null, leaving the caller nothing to free.
        stat->cbSize = bytes_.size();
        return S_OK;
    }
    HRESULT Clone(IStream** copy) override {
        if (!copy) return STG_E_INVALIDPOINTER;
        // The clone gets its own copy of the bytes and the position, so later writes to either
        // stream don't reach the other.
        auto* clone = new (std::nothrow) MemoryStream(bytes_);
        if (clone) clone->position_ = position_;
        *copy = clone;
        return clone ? S_OK : E_OUTOFMEMORY;
    }

    const std::string& Bytes() const { return bytes_; }

private:
    std::atomic<ULONG> refs_{1};
    std::string bytes_;
    std::size_t position_ = 0;
};

HRESULT CreateMemoryStream(std::string bytes, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = new (std::nothrow) MemoryStream(std::move(bytes));
    return *stream ? S_OK : E_OUTOFMEMORY;
}

std::string MemoryStreamBytes(IStream* stream) {
    auto* memory = dynamic_cast<MemoryStream*>(stream);
    return memory ? memory->Bytes() : std::string();
}

}  // namespace platform
