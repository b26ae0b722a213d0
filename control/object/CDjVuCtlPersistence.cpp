// Saving and loading the control's property map: a stream of our own
// format (also inside a storage), and a property bag by names. Loading
// reads defensively: every length is checked against what the stream
// really holds before anything is allocated for it.
#include <cstring>
#include <vector>

#include "control/object/CDjVuCtl.h"

namespace vellora {

using namespace platform;

namespace {

// Streams with a higher version are refused on load; the value is written as the first 4 bytes of
// every save.
constexpr std::uint32_t kStreamVersion = 0x0800;
// The longest text accepted from a stream, in bytes with its zero unit; a
// BSTR cannot be longer.
constexpr std::uint32_t kLongestText = 0x3FFFFFF0;
// Texts are read in steps of this many bytes, so that a claimed length
// costs memory only as far as the stream backs it.
constexpr std::uint32_t kReadStep = 64 * 1024;
// The name of the stream inside a storage that holds the saved properties.
constexpr OLECHAR kContents[] = u"Contents";
// The only safety options that the control reports or accepts.
constexpr DWORD kSupportedSafety = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

class Reader {
public:
    explicit Reader(IStream* stream) : stream_(stream) {}
    // A short read counts as failure, so a stream that ends early stops the load.
    bool Bytes(void* out, ULONG count) {
        if (count == 0) return true;
        ULONG got = 0;
        HRESULT hr = stream_->Read(out, count, &got);
        return SUCCEEDED(hr) && got == count;
    }
    template <class T>
    bool Number(T& value) {
        // The bytes are read little-endian, assembled from the last byte down: {0x34, 0x12, 0x00,
        // 0x00} gives 0x1234.
        unsigned char bytes[sizeof(T)];
        if (!Bytes(bytes, sizeof bytes)) return false;
        std::make_unsigned_t<T> v = 0;
        for (size_t i = sizeof(T); i > 0; --i) v = static_cast<std::make_unsigned_t<T>>((v << 8) | bytes[i - 1]);
        // The unsigned result is cast back, so a signed type gets its two's-complement value.
        value = static_cast<T>(v);
        return true;
    }
    // A counted text: 0 for none, else its byte length with the zero unit.
    bool Text(BSTR& text) {
        text = nullptr;
        std::uint32_t count = 0;
        if (!Number(count)) return false;
        if (count == 0) return true;
        // A length must be even, hold at least the zero unit, and stay within kLongestText; for
        // example 'ab' is stored as 6, for 'a', 'b' and the zero unit at two bytes each.
        if (count < 2 || count % 2 != 0 || count > kLongestText) return false;
        std::vector<char> bytes;
        // The buffer grows one step at a time, so a false length near kLongestText fails at the
        // first short read instead of allocating it all.
        while (bytes.size() < count) {
            std::uint32_t step = std::min<std::uint32_t>(kReadStep, count - static_cast<std::uint32_t>(bytes.size()));
            size_t at = bytes.size();
            bytes.resize(at + step);
            if (!Bytes(bytes.data() + at, step)) return false;
        }
        std::u16string units(count / 2, u'\0');
        // The raw bytes are copied as UTF-16 units, just as the writer wrote them from the BSTR's
        // memory.
        std::memcpy(units.data(), bytes.data(), count);
        // The last unit must be zero; it is then dropped, so the BSTR gets the text without it.
        if (units.back() != u'\0') return false;
        units.pop_back();
        text = BstrFrom(units);
        return text != nullptr;
    }

private:
    IStream* stream_;
};

class Writer {
public:
    explicit Writer(IStream* stream) : stream_(stream) {}
    HRESULT Bytes(const void* data, ULONG count) {
        // Errors are sticky: after the first failure every later write does nothing and returns
        // it, so callers can check Result once at the end.
        if (FAILED(hr_) || count == 0) return hr_;
        ULONG written = 0;
        hr_ = stream_->Write(data, count, &written);
        // A short write becomes E_FAIL.
        if (SUCCEEDED(hr_) && written != count) hr_ = E_FAIL;
        return hr_;
    }
    template <class T>
    HRESULT Number(T value) {
        unsigned char bytes[sizeof(T)];
        auto v = static_cast<std::make_unsigned_t<T>>(value);
        // Written lowest byte first, mirroring Reader::Number: 0x1234 as a uint32 writes 34 12 00
        // 00.
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
        return Bytes(bytes, sizeof bytes);
    }
    HRESULT Result() const { return hr_; }

private:
    IStream* stream_;
    HRESULT hr_ = S_OK;
};

// Bytes a value takes in the stream, its type word included.
std::uint64_t StoredSize(const VARIANT& value) {
    // This mirrors SaveToStream: a BSTR 'ab' takes 2 + 4 + 4 + 2 = 12 bytes, a null BSTR 6, a
    // short 4, and any other type 6, matching the 32-bit lVal written for it.
    switch (value.vt) {
        case VT_BSTR: return 2 + 4 + (value.bstrVal ? SysStringByteLen(value.bstrVal) + 2 : 0);
        case VT_I2: return 2 + 2;
        default: return 2 + 4;
    }
}

// Owns one variant and clears it on exit, freeing any BSTR it holds.
struct Holder {
    Holder() { VariantInit(&value); }
    ~Holder() { VariantClear(&value); }
    VARIANT value;
};

}  // namespace

HRESULT CDjVuCtl::GetMapValue(const PropertyMapEntry& entry, VARIANT* value) {
    // The output is cleared first, so it must already hold an initialised variant.
    VariantClear(value);
    // Extent entries come from extent_ as unsigned 32-bit numbers; only property entries go
    // through Invoke.
    if (entry.value != MapValue::Property) {
        value->vt = VT_UI4;
        value->ulVal = static_cast<ULONG>(entry.value == MapValue::ExtentWidth ? extent_.cx : extent_.cy);
        return S_OK;
    }
    Holder raw;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The property's getter runs through the control's own IDispatch, and the result is converted
    // to the entry's declared type.
    HRESULT hr = Invoke(entry.property->dispid, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &raw.value, nullptr,
                        nullptr);
    if (FAILED(hr)) return hr;
    return VariantChangeType(value, &raw.value, 0, entry.type);
}

HRESULT CDjVuCtl::PutMapValue(const PropertyMapEntry& entry, VARIANT& value) {
    if (entry.value != MapValue::Property) {
        Holder number;
        // An extent value is converted to VT_UI4 first, then stored as a LONG, so 0xFFFFFFFF
        // becomes -1.
        HRESULT hr = VariantChangeType(&number.value, &value, 0, VT_UI4);
        if (FAILED(hr)) return hr;
        (entry.value == MapValue::ExtentWidth ? extent_.cx : extent_.cy) = static_cast<LONG>(number.value.ulVal);
        return S_OK;
    }
    DISPID named = DISPID_PROPERTYPUT;
    // IDispatch puts take their value as the single named argument DISPID_PROPERTYPUT.
    DISPPARAMS params{&value, &named, 1, 1};
    HRESULT hr = Invoke(entry.property->dispid, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    // A put that declines without failing (an empty address) is no error.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CDjVuCtl::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_DjVuCtl;
    return S_OK;
}

// S_OK means there are unsaved changes; S_FALSE means there are none.
HRESULT CDjVuCtl::IsDirty() { return requiresSave_ ? S_OK : S_FALSE; }

HRESULT CDjVuCtl::InitNew() {
    // A new control counts as changed so that its container saves it.
    requiresSave_ = true;
    return S_OK;
}

HRESULT CDjVuCtl::SaveToStream(IStream* stream) {
    Writer out(stream);
    // The header holds version, width and height at 4 bytes each, then comes one type word and
    // value per property entry in map order; LoadFromStream reads the same order, so the map and
    // both loops must change together.
    out.Number<std::uint32_t>(kStreamVersion);
    out.Number<std::uint32_t>(static_cast<std::uint32_t>(extent_.cx));
    out.Number<std::uint32_t>(static_cast<std::uint32_t>(extent_.cy));
    for (const PropertyMapEntry& entry : DjVuCtlPropertyMap()) {
        // Extent entries are skipped because the header already holds them.
        if (entry.value != MapValue::Property) continue;
        Holder value;
        HRESULT hr = GetMapValue(entry, &value.value);
        // A failed getter stops the save with part of the stream already written.
        if (FAILED(hr)) return hr;
        out.Number<std::uint16_t>(value.value.vt);
        switch (value.value.vt) {
            case VT_BSTR: {
                BSTR text = value.value.bstrVal;
                if (!text) {
                    out.Number<std::uint32_t>(0);
                    break;
                }
                std::uint32_t bytes = SysStringByteLen(text) + 2;
                out.Number<std::uint32_t>(bytes);
                out.Bytes(text, bytes);   // the BSTR's own zero unit included
                break;
            }
            case VT_I2: out.Number<std::int16_t>(value.value.iVal); break;
            default: out.Number<std::int32_t>(value.value.lVal); break;
        }
    }
    return out.Result();
}

HRESULT CDjVuCtl::LoadFromStream(IStream* stream) {
    Reader in(stream);
    std::uint32_t version = 0;
    // A stream that is short or newer than kStreamVersion is refused before anything changes.
    if (!in.Number(version) || version > kStreamVersion) return E_FAIL;
    std::uint32_t width = 0, height = 0;
    if (!in.Number(width) || !in.Number(height)) return E_FAIL;
    // The extent is applied before the properties, so a later failure leaves it and every earlier
    // property already set.
    extent_.cx = static_cast<LONG>(width);
    extent_.cy = static_cast<LONG>(height);
    for (const PropertyMapEntry& entry : DjVuCtlPropertyMap()) {
        if (entry.value != MapValue::Property) continue;
        std::uint16_t type = 0;
        if (!in.Number(type)) return E_FAIL;
        Holder value;
        switch (type) {
            case VT_BSTR:
                if (!in.Text(value.value.bstrVal)) return E_FAIL;
                break;
            case VT_I2:
                if (!in.Number(value.value.iVal)) return E_FAIL;
                break;
            case VT_I4:
                if (!in.Number(value.value.lVal)) return E_FAIL;
                break;
            default:
                return E_FAIL;   // no entry is saved with another type
        }
        value.value.vt = type;
        // A value the put rejects becomes E_FAIL rather than the put's own code.
        if (FAILED(PutMapValue(entry, value.value))) return E_FAIL;
    }
    return S_OK;
}

HRESULT CDjVuCtl::Load(IStream* stream) {
    if (!stream) return E_INVALIDARG;
    HRESULT hr = LoadFromStream(stream);
    // Only a complete load clears the dirty flag.
    if (SUCCEEDED(hr)) requiresSave_ = false;
    return hr;
}

HRESULT CDjVuCtl::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_INVALIDARG;
    HRESULT hr = SaveToStream(stream);
    if (SUCCEEDED(hr) && clearDirty) requiresSave_ = false;
    return hr;
}

HRESULT CDjVuCtl::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    // The total is the 12-byte header plus each property's stored size, measured from the current
    // values, so it holds for a save made with no changes in between.
    std::uint64_t total = 4 + 4 + 4;
    for (const PropertyMapEntry& entry : DjVuCtlPropertyMap()) {
        if (entry.value != MapValue::Property) continue;
        Holder value;
        if (FAILED(GetMapValue(entry, &value.value))) return E_FAIL;
        total += StoredSize(value.value);
    }
    *size = total;
    return S_OK;
}

HRESULT CDjVuCtl::InitNew(IStorage*) { return InitNew(); }

HRESULT CDjVuCtl::Load(IStorage* storage) {
    if (!storage) return E_INVALIDARG;
    ComPtr<IStream> stream;
    // The properties live in the 'Contents' stream; if it is missing, the storage's error is
    // returned.
    HRESULT hr = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Out());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    return Load(stream.get());
}

HRESULT CDjVuCtl::Save(IStorage* storage, BOOL) {
    if (!storage) return E_INVALIDARG;
    ComPtr<IStream> stream;
    // Any existing 'Contents' stream is replaced, and a storage save always clears the dirty flag,
    // whatever the second argument says.
    HRESULT hr = storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Out());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    return Save(stream.get(), TRUE);
}

// The storage holds the saved object now: its advise sinks learn of it.
HRESULT CDjVuCtl::SaveCompleted(IStorage*) {
    oleAdvise_.SendOnSave();
    return S_OK;
}
HRESULT CDjVuCtl::HandsOffStorage() { return S_OK; }

HRESULT CDjVuCtl::Load(IPropertyBag* bag, IErrorLog* errors) {
    if (!bag) return E_INVALIDARG;
    // Unlike the stream format, the bag also covers the extent entries, each under its map name.
    for (const PropertyMapEntry& entry : DjVuCtlPropertyMap()) {
        Holder current;
        if (FAILED(GetMapValue(entry, &current.value))) return E_FAIL;
        Holder value;
        // The current value's type is given as the wanted type, so the bag can convert to it.
        value.value.vt = current.value.vt;
        // A name the bag lacks, or cannot give, is skipped.
        if (FAILED(bag->Read(entry.name, &value.value, errors))) {
            VariantInit(&value.value);
            continue;
        }
        if (FAILED(PutMapValue(entry, value.value))) return E_FAIL;
    }
    // The flag is cleared even when some names were skipped.
    requiresSave_ = false;
    return S_OK;
}

HRESULT CDjVuCtl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag) return E_INVALIDARG;
    for (const PropertyMapEntry& entry : DjVuCtlPropertyMap()) {
        Holder value;
        HRESULT hr = GetMapValue(entry, &value.value);
        if (SUCCEEDED(hr)) hr = bag->Write(entry.name, &value.value);
        // The first failed get or write stops the save, with earlier names already written and the
        // dirty flag unchanged.
        if (FAILED(hr)) return hr;
    }
    if (clearDirty) requiresSave_ = false;
    return S_OK;
}

HRESULT CDjVuCtl::GetInterfaceSafetyOptions(const IID& iid, DWORD* supported, DWORD* enabled) {
    if (!supported || !enabled) return E_POINTER;
    *supported = 0;
    *enabled = 0;
    ComPtr<IUnknown> answer;
    // Options are reported only for interfaces the control answers to; for any other, both outputs
    // stay 0 and the QueryInterface failure is returned.
    HRESULT hr = QueryInterface(iid, answer.OutVoid());
    if (FAILED(hr)) return hr;
    *supported = kSupportedSafety;
    *enabled = safetyEnabled_;
    return S_OK;
}

HRESULT CDjVuCtl::SetInterfaceSafetyOptions(const IID& iid, DWORD mask, DWORD options) {
    ComPtr<IUnknown> answer;
    if (FAILED(QueryInterface(iid, answer.OutVoid()))) return E_NOINTERFACE;
    // Bits outside the two supported options are refused.
    if (mask & ~kSupportedSafety) return E_FAIL;
    // Only the masked bits change: with UNTRUSTED_CALLER enabled, a mask and options of
    // UNTRUSTED_DATA leave both enabled.
    safetyEnabled_ = (safetyEnabled_ & ~mask) | (options & mask);
    return S_OK;
}

}  // namespace vellora
