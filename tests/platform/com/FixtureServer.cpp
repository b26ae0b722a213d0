// An in-process server for the COM layer's tests: one class with a dual
// interface of two properties, served through DllGetClassObject.
#include <atomic>
#include <new>
#include <string>

#include "platform/com/DispatchTable.h"

using namespace platform;

namespace {

// kClsid is the only class DllGetClassObject serves; kIid differs from it only in its last byte
// and is the interface identifier QueryInterface accepts for IFixture.
constexpr CLSID kClsid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr IID kIid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};

// g_objects counts live Fixture instances and g_locks the net LockServer calls; DllCanUnloadNow
// answers S_OK only while both are zero.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// The accessors follow IDispatch's methods in this order, so a vtable call through IFixture
// reaches them in this order.
struct IFixture : IDispatch {
    virtual HRESULT get_Text(BSTR* value) = 0;
    virtual HRESULT put_Text(BSTR value) = 0;
    virtual HRESULT get_Count(LONG* value) = 0;
    virtual HRESULT put_Count(LONG value) = 0;
};

// GetIDsOfNames and Invoke both resolve through this table, with Text as DISPID 1 and Count as
// DISPID 2; a new property needs an entry here and a pure virtual in IFixture.
const DispatchMember kMembers[] = {
    DispProperty<&IFixture::get_Text, &IFixture::put_Text>(u"Text", 1),
    DispProperty<&IFixture::get_Count, &IFixture::put_Count>(u"Count", 2),
};

class Fixture final : public IFixture {
public:
    Fixture() { ++g_objects; }
    ~Fixture() { --g_objects; }
    // Every accepted identifier yields the same IFixture pointer, since IFixture derives from
    // IDispatch and so from IUnknown; on refusal *object stays null.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != kIid) return E_NOINTERFACE;
        *object = static_cast<IFixture*>(this);
        AddRef();
        return S_OK;
    }
    // refs_ starts at 1, so the creator holds the first reference.
    ULONG AddRef() override { return ++refs_; }
    // The count left is taken before the object may be deleted, so the return value never reads
    // freed memory.
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    // With a count of zero, clients find the properties through GetIDsOfNames and Invoke rather
    // than through type information.
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) override {
        return DispatchGetIDsOfNames(kMembers, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argError) override {
        // Passing this as IFixture lets DispatchInvoke call the member pointers in kMembers on it.
        return DispatchInvoke(kMembers, static_cast<IFixture*>(this), id, flags, params, result, argError);
    }
    HRESULT get_Text(BSTR* value) override {
        if (!value) return E_POINTER;
        *value = BstrFrom(text_);
        return S_OK;
    }
    HRESULT put_Text(BSTR value) override {
        // Assigning to the std::u16string stores its own copy, so value stays the caller's.
        text_ = BstrView(value);
        return S_OK;
    }
    HRESULT get_Count(LONG* value) override {
        *value = count_;
        return S_OK;
    }
    HRESULT put_Count(LONG value) override {
        // A negative count is refused and leaves count_ unchanged.
        if (value < 0) return E_INVALIDARG;
        count_ = value;
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
    std::u16string text_;
    LONG count_ = 0;
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // AddRef and Release return fixed numbers and count nothing, because g_factory is a
    // namespace-scope object that lives as long as the module and is never deleted.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Aggregation is refused before anything is allocated.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* fixture = new (std::nothrow) Fixture;
        if (!fixture) return E_OUTOFMEMORY;
        // The new object holds one reference, and a successful QueryInterface adds a second. The
        // Release below drops the creator's reference, so on success the caller holds the only
        // one, and on failure the object is deleted here.
        HRESULT hr = fixture->QueryInterface(iid, object);
        fixture->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        // A nonzero lock adds one and zero subtracts one, so DllCanUnloadNow stays false until
        // each lock is matched by an unlock.
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

Factory g_factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // An unknown class is refused before the factory is asked for any interface.
    if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }
