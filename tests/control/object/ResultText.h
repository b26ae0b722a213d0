#pragma once
// A property get's result as a test reads it: its text, or what went wrong.

#include <string>

#include "platform/com/Variant.h"

namespace testing_support {

// Takes the result of a get; "(failed)" when the get failed, "(no text)"
// when the value has no text form. The result is cleared.
inline std::u16string ResultText(platform::HRESULT hr, platform::VARIANT& result) {
    using namespace platform;
    if (FAILED(hr)) {
        VariantClear(&result);
        return u"(failed)";
    }
    VARIANT text;
    VariantInit(&text);
    std::u16string out = SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR))
                             ? std::u16string(BstrView(text.bstrVal))
                             : u"(no text)";
    VariantClear(&text);
    VariantClear(&result);
    return out;
}

}  // namespace testing_support
