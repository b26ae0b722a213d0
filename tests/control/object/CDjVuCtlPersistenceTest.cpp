// The control's state saved into and loaded from streams, storages and
// property bags, and its object-safety options.
#include <map>

#include "control/object/DjVuCtlProperties.h"
#include "tests/control/object/ControlFixture.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// Packs the value little-endian, low byte first, by shifting and narrowing each byte to char;
// Le32(0x01020304) gives the bytes 04 03 02 01.
std::string Le32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// Two little-endian bytes, low byte first; SavedText also uses it for each UTF-16 unit, so a
// char16_t is written in the same order as the numbers.
std::string Le16(std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
// A saved text: type 8, byte count with the zero unit, UTF-16 units and zero.
std::string SavedText(const std::u16string* text) {
    // An absent text keeps its type but has a zero count and no units, six bytes in all, which is
    // why the tests below skip a null first entry with 12 + 6.
    if (!text) return Le16(8) + Le32(0);
    // The count is two bytes per unit plus two for the closing zero unit; for u"a" it is 4, and
    // the whole entry is 2 + 4 + 2 + 2 = 10 bytes.
    std::string bytes = Le16(8) + Le32(static_cast<std::uint32_t>(text->size() * 2 + 2));
    for (char16_t c : *text) bytes += Le16(c);
    return bytes + Le16(0);
}

class PersistenceTest : public ControlTest {
protected:
    // Saves into a new empty memory stream and returns all its bytes; clearDirty is passed through
    // so the dirty-flag test can save without clearing.
    std::string SaveBytes(CDjVuCtl* control, BOOL clearDirty = TRUE) {
        ComPtr<IStream> stream;
        EXPECT_EQ(CreateMemoryStream({}, stream.Out()), S_OK);
        EXPECT_EQ(control->Save(stream.get(), clearDirty), S_OK);
        return MemoryStreamBytes(stream.get());
    }
    // The bytes are moved into a fresh stream, and Load's result is returned unchanged so cases
    // can expect E_FAIL or S_OK from it.
    HRESULT LoadBytes(CDjVuCtl* control, std::string bytes) {
        ComPtr<IStream> stream;
        EXPECT_EQ(CreateMemoryStream(std::move(bytes), stream.Out()), S_OK);
        return control->Load(stream.get());
    }
    // The stream a fresh control saves, built entry by entry from the map.
    std::string ExpectedFreshStream() {
        // The twelve-byte header, then one entry per Property entry of the map in map order;
        // entries with any other value kind are never streamed.
        std::string bytes = Le32(0x800) + Le32(5080) + Le32(5080);
        for (const auto& entry : DjVuCtlPropertyMap()) {
            if (entry.value != MapValue::Property) continue;
            Holder value;
            if (entry.type == VT_BSTR) {
                // Get answers a null text with the words "(null)", which is taken here as an
                // absent text and saved as a zero count.
                auto text = Get(entry.property->dispid);
                if (text == u"(null)")
                    bytes += SavedText(nullptr);
                else
                    bytes += SavedText(&*text);
            } else if (entry.type == VT_I2) {
                // Short entries are expected as type 2 holding 0, since a fresh control holds zero
                // in every one of them.
                bytes += Le16(2) + Le16(0);
            } else {
                // The remaining entries are type 3 with four bytes parsed from the decimal text
                // Get returns; std::stol throws if that text is not a number.
                bytes += Le16(3) + Le32(static_cast<std::uint32_t>(std::stol(ToNarrow(CP_UTF8, *Get(entry.property->dispid)).value())));
            }
        }
        return bytes;
    }
    // Owns one VARIANT, initialised on construction and cleared on destruction.
    struct Holder {
        Holder() { VariantInit(&value); }
        ~Holder() { VariantClear(&value); }
        VARIANT value;
    };
};

TEST_F(PersistenceTest, AStreamHoldsVersionExtentAndEveryEntryInMapOrder) {
    std::string bytes = SaveBytes(control_);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x00\x08\x00\x00\xD8\x13\x00\x00\xD8\x13\x00\x00", 12));
    EXPECT_EQ(bytes, ExpectedFreshStream());
    // GetSizeMax must report exactly the saved size, not just a bound on it.
    ULARGE_INTEGER size = 0;
    EXPECT_EQ(control_->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size, bytes.size());
    size_t entries = 0;
    // Counts the map entries that are streamed; the property bag below writes every map entry,
    // more than these 36.
    for (const auto& entry : DjVuCtlPropertyMap()) entries += entry.value == MapValue::Property;
    EXPECT_EQ(entries, 36u);

    // The address is held twice, first under SRC then imageURL.
    ASSERT_EQ(PutText(1, u"a"), S_OK);
    std::string withAddress = SaveBytes(control_);
    std::u16string a = u"a";
    std::string text = SavedText(&a);
    EXPECT_EQ(withAddress.substr(12, 2 * text.size()), text + text);
    EXPECT_EQ(withAddress.size(), bytes.size() + 2 * 4);
}

TEST_F(PersistenceTest, WhatOneControlSavesAnotherLoads) {
    ASSERT_EQ(PutText(1, u"file:///Z:/doc.djvu"), S_OK);
    ASSERT_EQ(PutText(6, u"слово"), S_OK);   // Highlight, kept by the control
    ASSERT_EQ(PutText(2, u"flags"), S_OK);
    // Zoom is saved from the plug-in's answer, so the loaded control must show "150" although it
    // was never put.
    recorder_.Answer("text:ZOOM", "150");      // Zoom is read from the plug-in
    ASSERT_EQ(PutNumber(39, 5), S_OK);
    ASSERT_EQ(PutNumber(48, 0), S_OK);
    std::string bytes = SaveBytes(control_);

    // Created with new and ended with Release, as reference counting owns the control.
    auto* other = new CDjVuCtl(library_);
    EXPECT_EQ(LoadBytes(other, bytes), S_OK);
    EXPECT_EQ(other->Settings().address, u"file:///Z:/doc.djvu");
    EXPECT_EQ(other->Settings().zoom, u"150");
    EXPECT_EQ(other->Settings().highlight, u"слово");
    EXPECT_EQ(other->Settings().flags, u"flags");
    EXPECT_EQ(other->Settings().magSize, 5);
    EXPECT_EQ(other->Settings().postErrorFlag, 0);
    // Saving the loaded control must give the same bytes again, entry for entry.
    EXPECT_EQ(SaveBytes(other), bytes);
    other->Release();
}

TEST_F(PersistenceTest, ABadStreamIsRefusedWithoutReadingPastIt) {
    // Each strict prefix from zero bytes up to one short of the whole must fail, and the whole
    // stream must still load afterwards, so a failed load does not leave the control unable to
    // load.
    std::string good = SaveBytes(control_);
    // Every cut of a good stream fails, whatever field it cuts through.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(LoadBytes(control_, good.substr(0, cut)), E_FAIL) << cut;
    EXPECT_EQ(LoadBytes(control_, good), S_OK);

    // The header alone; each case below replaces the first entry and keeps everything after it.
    std::string afterExtent = good.substr(0, 12);
    std::string rest = good.substr(12 + 6);   // after the first entry, a null SRC
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Lengths: 0x3FFFFFF0 with only two bytes behind it, 0xFFFFFFFF, 3 (not a whole number of
    // units), 1 (short of the two-byte zero), and 4 covering two units whose last is not zero;
    // type 9 is not one the loader knows.
    const Case cases[] = {
        {"a newer version", Le32(0x801) + good.substr(4)},
        {"a length far beyond the data", afterExtent + Le16(8) + Le32(0x3FFFFFF0) + "ab"},
        {"a length beyond any text", afterExtent + Le16(8) + Le32(0xFFFFFFFF) + rest},
        {"an odd length", afterExtent + Le16(8) + Le32(3) + "ab" + std::string(1, '\0') + rest},
        {"a length without room for the zero", afterExtent + Le16(8) + Le32(1) + "a" + rest},
        {"a text without its zero unit", afterExtent + Le16(8) + Le32(4) + "a\0b\0" + rest},
        {"an unknown type", afterExtent + Le16(9) + Le32(0) + rest},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadBytes(control_, c.bytes), E_FAIL) << c.what;
    // Null streams are refused before anything is read or written.
    EXPECT_EQ(control_->Load(static_cast<IStream*>(nullptr)), E_INVALIDARG);
    EXPECT_EQ(control_->Save(static_cast<IStream*>(nullptr), TRUE), E_INVALIDARG);
}

// A new control is clean; InitNew makes it dirty; only a save with clearDirty TRUE or a load makes
// it clean again, and puts leave it unchanged.
TEST_F(PersistenceTest, DirtyAfterInitNewCleanAfterALoadOrAClearingSave) {
    EXPECT_EQ(control_->IsDirty(), S_FALSE);
    EXPECT_EQ(control_->InitNew(), S_OK);
    EXPECT_EQ(control_->IsDirty(), S_OK);
    SaveBytes(control_, FALSE);
    EXPECT_EQ(control_->IsDirty(), S_OK);
    std::string bytes = SaveBytes(control_, TRUE);
    EXPECT_EQ(control_->IsDirty(), S_FALSE);
    control_->InitNew();
    EXPECT_EQ(LoadBytes(control_, bytes), S_OK);
    ASSERT_EQ(PutText(20, u"200"), S_OK);   // puts do not make it dirty
    EXPECT_EQ(control_->IsDirty(), S_FALSE);
    CLSID clsid{};
    EXPECT_EQ(control_->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DjVuCtl);
}

// A storage holding named streams in memory.
class MemoryStorage final : public IStorage {
public:
    // Answers only IUnknown and IStorage, and sets the out pointer to null on refusal.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IStorage ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // No counting: the storage lives on the test's stack and must outlive every control that uses
    // it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Records each name asked for and keeps the stream it hands out, so the caller's writes
    // through that pointer land in streams.
    HRESULT CreateStream(LPCOLESTR name, DWORD, DWORD, DWORD, IStream** stream) override {
        created.push_back(name);
        HRESULT hr = CreateMemoryStream({}, stream);
        if (SUCCEEDED(hr)) streams[name] = ComPtr<IStream>(*stream);
        return hr;
    }
    // Hands back a new stream over a copy of the stored bytes, so each open reads from the start
    // and leaves the stored stream as it was; an unknown name gives STG_E_FILENOTFOUND.
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** stream) override {
        auto it = streams.find(name);
        if (it == streams.end()) return STG_E_FILENOTFOUND;
        return CreateMemoryStream(MemoryStreamBytes(it->second.get()), stream);
    }
    // The calls the control's storage save and load do not need answer E_NOTIMPL; Commit, Revert,
    // SetClass and SetStateBits succeed without effect.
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

    std::map<std::u16string, ComPtr<IStream>> streams;
    std::vector<std::u16string> created;
};

TEST_F(PersistenceTest, AStorageHoldsTheStreamAsContents) {
    ASSERT_EQ(PutText(6, u"75"), S_OK);
    MemoryStorage storage;
    EXPECT_EQ(control_->Save(&storage, FALSE), S_OK);
    // Saving into a storage creates exactly one stream, named Contents, holding the same bytes as
    // a stream save.
    EXPECT_EQ(storage.created, std::vector<std::u16string>{u"Contents"});
    EXPECT_EQ(MemoryStreamBytes(storage.streams[u"Contents"].get()), SaveBytes(control_));

    auto* other = new CDjVuCtl(library_);
    EXPECT_EQ(other->Load(&storage), S_OK);
    EXPECT_EQ(other->Settings().highlight, u"75");
    MemoryStorage empty;
    // A storage without Contents passes on OpenStream's STG_E_FILENOTFOUND.
    EXPECT_EQ(other->Load(&empty), STG_E_FILENOTFOUND);
    EXPECT_EQ(other->Load(static_cast<IStorage*>(nullptr)), E_INVALIDARG);
    other->Release();
}

// A property bag over a map of names to values; reads convert to the
// type asked for, as a container's bag does.
class MemoryBag final : public IPropertyBag {
public:
    // The map holds raw VARIANTs, so each must be cleared here to free its BSTR.
    ~MemoryBag() {
        for (auto& [name, value] : values) VariantClear(&value);
    }
    HRESULT QueryInterface(const IID& iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IPropertyBag ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Every name asked for is recorded, found or not; a missing one answers E_INVALIDARG.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        reads.push_back(name);
        auto it = values.find(name);
        if (it == values.end()) return E_INVALIDARG;
        VARTYPE wanted = value->vt;
        // The caller's vt says the wanted type: VT_EMPTY or convert == false copies the stored
        // value as it is, otherwise VariantChangeType converts it and its failure is returned.
        if (wanted == VT_EMPTY || !convert) return VariantCopy(value, &it->second);
        return VariantChangeType(value, &it->second, 0, wanted);
    }
    // Records the write order; values[name] starts value-initialised as VT_EMPTY, and VariantCopy
    // replaces any earlier value under that name.
    HRESULT Write(LPCOLESTR name, VARIANT* value) override {
        order.push_back(name);
        VARIANT& slot = values[name];
        return VariantCopy(&slot, value);
    }
    // Stores text as a BSTR owned by the map, clearing whatever the name held before.
    void Set(const std::u16string& name, const char16_t* text) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        VariantClear(&values[name]);
        values[name] = v;
    }
    std::map<std::u16string, VARIANT> values;
    std::vector<std::u16string> order;
    std::vector<std::u16string> reads;
    bool convert = true;   // false: answers in the stored type, whatever was asked
};

TEST_F(PersistenceTest, APropertyBagHoldsEveryEntryByName) {
    ASSERT_EQ(PutText(1, u"doc.djvu"), S_OK);
    MemoryBag bag;
    // The bag gets one write per map entry, the extent first, then the address under SRC and
    // imageURL.
    EXPECT_EQ(control_->Save(&bag, TRUE, TRUE), S_OK);
    ASSERT_EQ(bag.order.size(), DjVuCtlPropertyMap().size());
    EXPECT_EQ(bag.order[0], u"_cx");
    EXPECT_EQ(bag.order[1], u"_cy");
    EXPECT_EQ(bag.order[2], u"SRC");
    EXPECT_EQ(bag.order[3], u"imageURL");
    // The extent is written as an unsigned four-byte number, 5080, the same value as the stream's
    // header.
    EXPECT_EQ(bag.values[u"_cx"].vt, VT_UI4);
    EXPECT_EQ(bag.values[u"_cx"].ulVal, 5080u);
    EXPECT_EQ(BstrView(bag.values[u"imageURL"].bstrVal), u"doc.djvu");

    // A bag without the address loads the rest and leaves the address absent.
    MemoryBag page;
    // Only texts are stored; the bag converts "1000" to the type the control asks for _cx.
    page.Set(u"Highlight", u"word");
    page.Set(u"_cx", u"1000");
    auto* other = new CDjVuCtl(library_);
    other->InitNew();
    EXPECT_EQ(other->Load(&page, nullptr), S_OK);
    EXPECT_EQ(other->Settings().highlight, u"word");
    EXPECT_EQ(other->Settings().address, std::nullopt);
    EXPECT_EQ(other->IsDirty(), S_FALSE);
    // Each map entry is read exactly once, including the ones the bag lacks.
    EXPECT_EQ(page.reads.size(), DjVuCtlPropertyMap().size());
    MemoryBag check;
    other->Save(&check, FALSE, TRUE);
    EXPECT_EQ(check.values[u"_cx"].ulVal, 1000u);
    // A value the bag cannot give as the type asked for is skipped; one it
    // gives in another type that cannot be put ends the load.
    MemoryBag wrong;
    wrong.Set(u"MagSize", u"big");
    // "big" cannot be converted to MagSize's type, so Read fails and that entry is skipped.
    EXPECT_EQ(other->Load(&wrong, nullptr), S_OK);
    wrong.convert = false;
    // Without conversion the bag answers with the text itself, the put refuses it and the whole
    // load fails.
    EXPECT_EQ(other->Load(&wrong, nullptr), E_FAIL);
    EXPECT_EQ(other->Load(static_cast<IPropertyBag*>(nullptr), nullptr), E_INVALIDARG);
    other->Release();
}

TEST_F(PersistenceTest, ObjectSafetyKeepsTheMaskedOptions) {
    DWORD supported = 9, enabled = 9;
    // Both outputs are overwritten, so the 9s cannot survive; before any set, 3 is supported and
    // nothing is enabled.
    EXPECT_EQ(control_->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u);
    // Bit 4 lies outside the supported 3, so the request is refused.
    EXPECT_EQ(control_->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);
    EXPECT_EQ(control_->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), S_OK);
    // The options are kept once for the control, so an IID other than the one set through reports
    // them too.
    EXPECT_EQ(control_->GetInterfaceSafetyOptions(IID_IPersistPropertyBag, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 3u);
    // Only masked bits change: with mask 1 and value 0, enabled goes from 3 to 3 & ~1 = 2.
    EXPECT_EQ(control_->SetInterfaceSafetyOptions(IID_IDispatch, 1, 0), S_OK);
    EXPECT_EQ(control_->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 2u);
    const IID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // An IID the control does not offer is refused, and both outputs are set to zero.
    EXPECT_EQ(control_->GetInterfaceSafetyOptions(unknown, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(control_->SetInterfaceSafetyOptions(unknown, 1, 1), E_NOINTERFACE);
}

}  // namespace
