// Loads a control from a property bag whose answers come from the input:
// records of (name index, variant type, length, bytes). The bag answers in
// whatever type the record says, whatever the control asked for, and fails
// names it has no record for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "control/object/DjVuCtlProperties.h"
#include "platform/com/Persistence.h"
#include "tests/control/object/fuzz/ControlLoadFuzzSupport.h"

using namespace platform;

namespace {

// Lives on the stack of each run, so its reference counts are constant, and it offers no other
// interface.
class FuzzBag final : public IPropertyBag {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // A name with no record fails with E_INVALIDARG; a known name yields a variant built from its
    // record's type byte, whatever type the caller asked for.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto it = records.find(name);
        if (it == records.end()) return E_INVALIDARG;
        const auto& [type, bytes] = it->second;
        VariantInit(value);
        // 0 gives a BSTR from the raw bytes; 1 to 4 copy at most the value's size from the bytes
        // into a short, long, unsigned long or double; 5 gives a BSTR holding null.
        switch (type % 6) {
            case 0: value->vt = VT_BSTR; value->bstrVal = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size())); break;
            case 1: value->vt = VT_I2; std::memcpy(&value->iVal, bytes.data(), std::min<size_t>(2, bytes.size())); break;
            case 2: value->vt = VT_I4; std::memcpy(&value->lVal, bytes.data(), std::min<size_t>(4, bytes.size())); break;
            case 3: value->vt = VT_UI4; std::memcpy(&value->ulVal, bytes.data(), std::min<size_t>(4, bytes.size())); break;
            case 4: value->vt = VT_R8; std::memcpy(&value->dblVal, bytes.data(), std::min<size_t>(8, bytes.size())); break;
            default: value->vt = VT_BSTR; value->bstrVal = nullptr; break;
        }
        return S_OK;
    }
    HRESULT Write(LPCOLESTR, VARIANT*) override { return S_OK; }
    // Keyed by property name, so a later record for the same name replaces an earlier one.
    std::map<std::u16string, std::pair<std::uint8_t, std::string>> records;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBag bag;
    auto map = vellora::DjVuCtlPropertyMap();
    std::size_t at = 0;
    // Each record needs its three header bytes; a trailing part shorter than that is ignored.
    while (at + 3 <= size) {
        // The index wraps around the property map, so any byte names a real property.
        std::size_t index = data[at] % map.size();
        std::uint8_t type = data[at + 1];
        // Capped by what remains: with 5 bytes left after the header and a length byte of 200, the
        // record takes 5 bytes and the loop ends.
        std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
        bag.records[map[index].name] = {type, std::string(reinterpret_cast<const char*>(data + at + 3), length)};
        at += 3 + length;
    }
    auto* control = new vellora::CDjVuCtl(fuzz_support::MissingPlugin());
    // No error log is given, and the result is not checked, only that the load returns.
    control->Load(&bag, nullptr);
    control->Release();
    return 0;
}
