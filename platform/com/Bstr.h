#pragma once
// BSTR: a pointer to UTF-16 code units, preceded by their length in bytes
// (32 bits) and followed by a zero unit. A null BSTR is an absent text and
// reads as empty.

#include <string>
#include <string_view>

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);       // text may be null: the units stay zero
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
// Replaces *target with a copy of text; FALSE when out of memory.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);

// Conveniences for code of our own.
inline std::u16string_view BstrView(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(); }
inline BSTR BstrFrom(std::u16string_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : text_(BstrFrom(text)) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return text_; }
    BSTR* Out() {
        Reset();
        return &text_;
    }
    BSTR Detach() {
        BSTR t = text_;
        text_ = nullptr;
        return t;
    }
    void Reset(BSTR text = nullptr) {
        SysFreeString(text_);
        text_ = text;
    }
    std::u16string_view view() const { return BstrView(text_); }
    bool IsNull() const { return text_ == nullptr; }

private:
    BSTR text_ = nullptr;
};

}  // namespace platform
PLATFORM_API_END
