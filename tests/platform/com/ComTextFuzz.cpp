// Texts that reach the COM layer from outside: class identifiers read from
// the registry, and property values a container passes as text that are
// converted to numbers and flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto guid = GuidFromString(text)) {
        auto again = GuidFromString(GuidToString(*guid));
        if (!again || !(*again == *guid)) std::abort();
    }
    std::u16string wide;
    for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = BstrFrom(wide);
    for (VARTYPE type : {VT_I2, VT_I4, VT_UI4, VT_R8, VT_BOOL, VT_BSTR, VT_UI1, VT_EMPTY}) {
        VARIANT out;
        VariantInit(&out);
        VariantChangeType(&out, &source, 0, type);
        VariantClear(&out);
    }
    VariantClear(&source);
    return 0;
}
