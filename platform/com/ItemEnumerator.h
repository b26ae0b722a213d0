#pragma once
// An enumerator over a snapshot of a list whose items each hold an interface
// reference (connections, advise entries): the snapshot keeps its own
// references, and every item handed out by Next carries one for the caller.

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/com/Com.h"

PLATFORM_API_BEGIN
namespace platform {

// Interface is the enumerator interface (Next, Skip, Reset, Clone over
// Item); Held gives the reference an item holds, or null.
template <class Interface, class Item, const IID& kIid, IUnknown* (*Held)(const Item&)>
class ItemEnumerator final : public Interface {
public:
    explicit ItemEnumerator(std::vector<Item> items, size_t position = 0)
        : items_(std::move(items)), position_(position) {
        for (const auto& item : items_) AddRefOf(item);
    }
    ~ItemEnumerator() {
        for (const auto& item : items_)
            if (IUnknown* held = Held(item)) held->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != kIid) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG given = 0;
        while (given < count && position_ < items_.size()) {
            out[given] = items_[position_++];
            AddRefOf(out[given]);
            ++given;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        size_t left = items_.size() - position_;
        position_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** copy) override {
        if (!copy) return E_POINTER;
        *copy = new (std::nothrow) ItemEnumerator(items_, position_);
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    static void AddRefOf(const Item& item) {
        if (IUnknown* held = Held(item)) held->AddRef();
    }

    std::atomic<ULONG> refs_{1};
    std::vector<Item> items_;
    size_t position_;
};

}  // namespace platform
PLATFORM_API_END
