/*
 * Checks the COM layer: standard result codes and interface identifiers, GUID text parsing, BSTR
 * memory layout, VARIANT layout and type conversion, in-process creation through a temporary
 * registry, IDispatch calls on a fixture server, and the sink bookkeeping of a ConnectionPoint.
 * The creation tests write an InprocServer32 key and then call CoCreateInstance, which loads the
 * named module. The Put and Get helpers then drive the returned object through Invoke. The
 * connection point test uses Sink and Container objects that only count references, so each
 * Advise, Unadvise and enumeration can be judged by its effect on those counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Variant.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestFixture.h"
#include "tests/support/HostRootDrive.h"

using namespace platform;

namespace {

// A fixed class identifier that only keys the fixture server's registration.
constexpr CLSID kFixtureClsid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// These are the standard Windows numbers, so raw HRESULTs exchanged with other COM code mean the
// same here. E_FAIL being below zero confirms that HRESULT is signed and that failures are
// negative.
TEST(Com, ResultCodesAndIdentifiersHaveTheirStandardValues) {
    EXPECT_EQ(static_cast<std::uint32_t>(E_NOINTERFACE), 0x80004002u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_POINTER), 0x80004003u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(static_cast<std::uint32_t>(CLASS_E_CLASSNOTAVAILABLE), 0x80040111u);
    EXPECT_LT(E_FAIL, 0);
    // GuidToString writes uppercase hex inside braces, in the registry form.
    EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(GuidToString(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
    EXPECT_EQ(GuidToString(IID_IConnectionPointContainer), "{B196B284-BAB4-101A-B69C-00AA00341D07}");
}

TEST(Com, GuidTextFormsParse) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Parsing needs the braces, exact field widths, dashes and hex digits, and it accepts either
    // case. Output is always uppercase, so both accepted texts format to the same string.
    const Case cases[] = {
        {"{0E8D0700-75DF-11D3-8B4A-0008C7450C4A}", true},
        {"{0e8d0700-75df-11d3-8b4a-0008c7450c4a}", true},
        {"0E8D0700-75DF-11D3-8B4A-0008C7450C4A", false},
        {"{0E8D0700-75DF-11D3-8B4A-0008C7450C4}", false},
        {"{0E8D0700+75DF-11D3-8B4A-0008C7450C4A}", false},
        {"{0E8D0700-75DF-11D3-8B4A-0008C7450C4G}", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto guid = GuidFromString(c.text);
        EXPECT_EQ(guid.has_value(), c.ok) << c.text;
        if (guid) {
            EXPECT_EQ(GuidToString(*guid), "{0E8D0700-75DF-11D3-8B4A-0008C7450C4A}");
        }
    }
    auto guid = GuidFromString("{0E8D0700-75DF-11D3-8B4A-0008C7450C4A}");
    // Data1 and Data2 are read as numbers, while Data4 holds the last two groups byte by byte in
    // text order.
    EXPECT_EQ(guid->Data1, 0x0E8D0700u);
    EXPECT_EQ(guid->Data2, 0x75DF);
    EXPECT_EQ(guid->Data4[0], 0x8B);
    EXPECT_EQ(guid->Data4[7], 0x4A);
}

// A BSTR points just past a 4-byte length prefix that counts bytes, not characters, and a zero
// unit follows the text: three characters give 6.
TEST(Com, BstrCarriesItsByteLengthBeforeAndAZeroAfter) {
    BSTR text = SysAllocString(u"Hi!");
    ASSERT_NE(text, nullptr);
    std::uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], u'\0');
    SysFreeString(text);

    // Lengths come from the prefix, so an embedded zero is kept in both the length and the view.
    BSTR embedded = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(BstrView(embedded), std::u16string_view(u"a\0b", 3));
    SysFreeString(embedded);
    // An odd byte length rounds down in characters: 3 bytes give one 16-bit unit plus one stray
    // byte.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    // A null BSTR reads as empty and can be freed. Allocating from null text gives null, but a
    // null source with a length still allocates, and its first unit is zero.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(BstrView(nullptr).empty());
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    BSTR zeros = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(zeros[0], u'\0');
    SysFreeString(zeros);
}

// The offsets match the classic VARIANT: a 2-byte type and three reserved words, then an
// 8-byte-aligned value at offset 8. DISPPARAMS and EXCEPINFO are checked only for member order.
TEST(Com, VariantHasTheClassicLayout) {
    EXPECT_EQ(offsetof(VARIANT, vt), 0u);
    EXPECT_EQ(offsetof(VARIANT, wReserved3), 6u);
    EXPECT_EQ(offsetof(VARIANT, dblVal), 8u);
    EXPECT_EQ(alignof(VARIANT), 8u);
    EXPECT_EQ(offsetof(DISPPARAMS, rgvarg), 0u);
    EXPECT_LT(offsetof(DISPPARAMS, rgdispidNamedArgs), offsetof(DISPPARAMS, cArgs));
    EXPECT_LT(offsetof(DISPPARAMS, cArgs), offsetof(DISPPARAMS, cNamedArgs));
    EXPECT_LT(offsetof(EXCEPINFO, bstrSource), offsetof(EXCEPINFO, bstrDescription));
    EXPECT_LT(offsetof(EXCEPINFO, pfnDeferredFillIn), offsetof(EXCEPINFO, scode));
    EXPECT_EQ(VT_BSTR, 8);
    EXPECT_EQ(VT_BOOL, 11);
    EXPECT_EQ(VT_UI4, 19);
    EXPECT_EQ(VT_BYREF, 0x4000);
    EXPECT_EQ(VARIANT_TRUE, -1);
    EXPECT_EQ(DISPID_PROPERTYPUT, -3);
}

// Each helper builds a VARIANT of one type that the caller owns and must VariantClear. This
// matters for Text, which allocates a BSTR.
VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
VARIANT R8(double v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}
VARIANT Text(const char16_t* v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(v);
    return x;
}
VARIANT Bool(bool v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so true converts to -1 both as a number and as text in the cases below.
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

TEST(Com, VariantsConvertBetweenNumbersTextsAndBooleans) {
    struct Case {
        VARIANT from;
        VARTYPE to;
        HRESULT hr;
        std::u16string text;   // the result as text, for comparison
    };
    VARIANT empty;
    VariantInit(&empty);
    // Narrowing out of range gives DISP_E_OVERFLOW. Doubles round half to even, so 2.5 gives 2 and
    // 3.5 gives 4. Text is trimmed and may use an exponent, and text that cannot be parsed gives
    // DISP_E_TYPEMISMATCH. An empty variant becomes an empty string or zero.
    Case cases[] = {
        {I4(42), VT_BSTR, S_OK, u"42"},
        {I4(-1), VT_I2, S_OK, u"-1"},
        {I4(70000), VT_I2, DISP_E_OVERFLOW, u""},
        {I4(-5), VT_UI4, DISP_E_OVERFLOW, u""},
        {R8(2.5), VT_I4, S_OK, u"2"},      // halves go to even
        {R8(3.5), VT_I4, S_OK, u"4"},
        {R8(0.25), VT_BSTR, S_OK, u"0.25"},
        {Text(u" 12 "), VT_I4, S_OK, u"12"},
        {Text(u"1e3"), VT_R8, S_OK, u"1000"},
        {Text(u"twelve"), VT_I4, DISP_E_TYPEMISMATCH, u""},
        {Text(u"True"), VT_BOOL, S_OK, u"-1"},
        {Text(u"0"), VT_BOOL, S_OK, u"0"},
        {Bool(true), VT_I4, S_OK, u"-1"},
        {Bool(true), VT_BSTR, S_OK, u"-1"},
        {empty, VT_BSTR, S_OK, u""},
        {empty, VT_I4, S_OK, u"0"},
    };
    // Every result is turned back into text so that all types are compared the same way. Both the
    // output and the source are cleared on each pass, which frees the BSTRs that Text made.
    for (auto& c : cases) {
        VARIANT out;
        VariantInit(&out);
        HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr) << "to " << c.to;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(out.vt, c.to);
            VARIANT asText;
            VariantInit(&asText);
            ASSERT_EQ(VariantChangeType(&asText, &out, 0, VT_BSTR), S_OK);
            EXPECT_EQ(BstrView(asText.bstrVal), c.text);
            VariantClear(&asText);
        }
        VariantClear(&out);
        VariantClear(&c.from);
    }
}

// A VT_BYREF variant is read through its pointer.
TEST(Com, VariantsByReferenceAreReadThrough) {
    LONG value = 7;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &value;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrView(out.bstrVal), u"7");
    VariantClear(&out);
    VariantClear(&ref);   // a reference owns nothing
    EXPECT_EQ(value, 7);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = nullptr;
    // A by-reference BSTR with a null pointer is refused as a type mismatch instead of being read.
    EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

// A registry with the fixture server's class, and the calls that create it.
class ClassRegistryTest : public TempRegistry {
protected:
    // Stores the module path as the default value of the InprocServer32 key under the fixture
    // class, the key that CoCreateInstance consults for an in-process server.
    void Register(const std::string& module) {
        ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(kFixtureClsid) + "\\InprocServer32", "", module),
                  ERROR_SUCCESS);
    }
};

// Sets a property the way COM callers do, with the value as the single argument named
// DISPID_PROPERTYPUT. The value is taken by copy and cleared after Invoke, so a BSTR made by Text
// is freed here.
HRESULT Put(IDispatch* object, DISPID id, VARIANT value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    HRESULT hr = object->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    VariantClear(&value);
    return hr;
}

// Asks for a property or a method result with no arguments. The result is initialised first, so it
// is in a defined state before Invoke writes to it.
HRESULT Get(IDispatch* object, DISPID id, VARIANT* result) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(result);
    return object->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, result, nullptr, nullptr);
}

// Creation gives REGDB_E_CLASSNOTREG before registration, and also for a context that excludes
// in-process servers. CLSCTX_ALL includes them and succeeds.
TEST_F(ClassRegistryTest, CreatesThroughInprocServer32AndDllGetClassObject) {
    ComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.OutVoid()),
              REGDB_E_CLASSNOTREG);
    Register(testsupport::OnHostRoot(FIXTURE_SERVER_PATH));
    EXPECT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, object.OutVoid()),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_ALL, IID_IDispatch, object.OutVoid()), S_OK);
    ASSERT_TRUE(object);

    // The interface pointer points at a table whose first entry is
    // QueryInterface, called with the object first.
    using QueryFn = HRESULT (*)(void*, REFIID, void**);
    // Calling the first table entry directly checks the binary layout, not just the C++ virtual
    // call. The IUnknown it returns carries an added reference, so releasing it leaves the one
    // that object holds.
    void** table = *reinterpret_cast<void***>(object.get());
    IUnknown* unknown = nullptr;
    ASSERT_EQ(reinterpret_cast<QueryFn>(table[0])(object.get(), IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown->Release(), 1u);
    // Seeded with a non-null value to show that a failed QueryInterface clears the out pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    OLECHAR name[] = u"count";
    OLECHAR* names[] = {name};
    DISPID id = 0;
    // On the fixture server "count" has id 2, and id 1 is the text property used below.
    ASSERT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Put(object.get(), id, Text(u"12")), S_OK);   // text converted to the property's type
    VARIANT result;
    ASSERT_EQ(Get(object.get(), id, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 12);
    EXPECT_EQ(Put(object.get(), id, I4(-1)), E_INVALIDARG);   // the member's own answer comes back
    EXPECT_EQ(Put(object.get(), 1, Text(u"Привет")), S_OK);
    ASSERT_EQ(Get(object.get(), 1, &result), S_OK);
    EXPECT_EQ(BstrView(result.bstrVal), u"Привет");
    VariantClear(&result);
    // An id the object does not know gives DISP_E_MEMBERNOTFOUND, and text that cannot become the
    // property's type gives DISP_E_TYPEMISMATCH.
    EXPECT_EQ(Get(object.get(), 99, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Put(object.get(), id, Text(u"many")), DISP_E_TYPEMISMATCH);
    OLECHAR unknownName[] = u"Nothing";
    names[0] = unknownName;
    // An unknown name fails and also sets the returned id to DISPID_UNKNOWN.
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // A put without the named argument is refused.
    VARIANT value = I4(1);
    DISPPARAMS bare{&value, nullptr, 1, 0};
    EXPECT_EQ(object->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &bare, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
}

// A path that does not exist reports the module-not-found error wrapped as an HRESULT, while a
// module that loads but is not a server gives CO_E_ERRORINDLL.
TEST_F(ClassRegistryTest, MissingModulesAndExportsAreReported) {
    Register("/no/such/server.dll");
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    Register(testsupport::OnHostRoot(FIXTURE_NOT_A_SERVER_PATH));
    EXPECT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()),
              CO_E_ERRORINDLL);
}

// A sink that counts its references, to see what the point holds.
class Sink final : public IDispatch {
public:
    // Answers only for IUnknown and the interface it was built with, so the point's refusal of a
    // sink of the wrong type can be shown.
    explicit Sink(const IID& iid) : iid_(iid) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != iid_) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    // AddRef and Release only change the public count and never delete, because the sinks live on
    // the test's stack.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
    // Starts at 1 for the test's own reference, so a count of 2 means the point holds one.
    ULONG refs = 1;

private:
    IID iid_;
};

// Refuses every interface and only counts references, so the test can see whether the point
// returns every reference it hands out.
class Container final : public IConnectionPointContainer {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID, IConnectionPoint**) override { return E_NOTIMPL; }
    ULONG refs = 1;
};

TEST(ConnectionPoint, CookiesReuseEmptySlotsAndSinksAreHeld) {
    constexpr IID kEvents = {0x6CF51FFD, 0x29BA, 0x41B4, {0xAE, 0x45, 0x9D, 0xBB, 0x5E, 0x65, 0x92, 0xEA}};
    Container container;
    Sink a(kEvents), b(kEvents), c(kEvents), wrong(IID_IClassFactory);
    {
        // The inner block ends the point, so the checks after it see what the point released.
        ConnectionPoint point(&container, kEvents);
        DWORD ca = 0, cb = 0, cc = 0, cw = 9;
        // A sink without the event interface is refused, and its cookie is set to zero.
        EXPECT_EQ(point.Advise(&wrong, &cw), CONNECT_E_CANNOTCONNECT);
        EXPECT_EQ(cw, 0u);
        ASSERT_EQ(point.Advise(&a, &ca), S_OK);
        ASSERT_EQ(point.Advise(&b, &cb), S_OK);
        // Cookies start at 1, and each connected sink gains one reference.
        EXPECT_EQ(ca, 1u);
        EXPECT_EQ(cb, 2u);
        EXPECT_EQ(a.refs, 2u);
        EXPECT_EQ(point.Unadvise(ca), S_OK);
        EXPECT_EQ(a.refs, 1u);
        // A cookie that was already released, or never issued, gives CONNECT_E_NOCONNECTION.
        EXPECT_EQ(point.Unadvise(ca), CONNECT_E_NOCONNECTION);
        EXPECT_EQ(point.Unadvise(77), CONNECT_E_NOCONNECTION);
        ASSERT_EQ(point.Advise(&c, &cc), S_OK);
        EXPECT_EQ(cc, 1u);   // the emptied slot is taken again

        IEnumConnections* connections = nullptr;
        ASSERT_EQ(point.EnumConnections(&connections), S_OK);
        CONNECTDATA items[3];
        ULONG fetched = 0;
        // Asking for three items with two connected returns S_FALSE and two items in slot order,
        // so the reused slot 1 comes first. Each item carries a reference that the caller
        // releases.
        EXPECT_EQ(connections->Next(3, items, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 2u);
        EXPECT_EQ(items[0].pUnk, &c);
        EXPECT_EQ(items[0].dwCookie, 1u);
        EXPECT_EQ(items[1].pUnk, &b);
        for (ULONG i = 0; i < fetched; ++i) items[i].pUnk->Release();
        connections->Release();

        // Sinks also hands out counted references, which are released right after.
        auto sinks = point.Sinks();
        EXPECT_EQ(sinks.size(), 2u);
        for (auto* s : sinks) s->Release();
        IID iid{};
        // Reports the event IID the point was constructed with.
        point.GetConnectionInterface(&iid);
        EXPECT_EQ(iid, kEvents);
        IConnectionPointContainer* owner = nullptr;
        // The container comes back with an added reference, released at once so its count returns
        // to 1.
        ASSERT_EQ(point.GetConnectionPointContainer(&owner), S_OK);
        EXPECT_EQ(owner, &container);
        owner->Release();
    }
    // The point lets its sinks go when it ends.
    EXPECT_EQ(b.refs, 1u);
    EXPECT_EQ(c.refs, 1u);
    // The container is back to the test's own single reference, so nothing the point or the calls
    // took on it is left.
    EXPECT_EQ(container.refs, 1u);
}

}  // namespace
