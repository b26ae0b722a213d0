#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The block is [byte length][units...][zero unit]; the BSTR points at the
// first unit, four bytes in. The length word sits at the start of an
// allocation aligned for any type, so the units are at least 4-aligned.
BSTR AllocateBytes(const void* source, UINT byteLength) {
    if (byteLength > 0x7FFFFFF0u) return nullptr;
    size_t total = sizeof(std::uint32_t) + byteLength + 2 * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(total));
    if (!block) return nullptr;
    std::uint32_t length = byteLength;
    std::memcpy(block, &length, sizeof length);
    unsigned char* units = block + sizeof length;
    if (source)
        std::memcpy(units, source, byteLength);
    else
        std::memset(units, 0, byteLength);
    // Two zero bytes after an odd byte count keep the text ended by a zero unit.
    std::memset(units + byteLength, 0, 2 * sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(units);
}

unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t); }

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > 0x3FFFFFF0u) return nullptr;
    return AllocateBytes(text, length * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) { return AllocateBytes(bytes, byteLength); }

void SysFreeString(BSTR text) {
    if (text) std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t length;
    std::memcpy(&length, BlockOf(text), sizeof length);
    return length;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

BOOL SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target) return FALSE;
    BSTR copy = nullptr;
    if (text) {
        copy = SysAllocString(text);
        if (!copy) return FALSE;
    }
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

}  // namespace platform
