#pragma once
// GUIDs in their 16-byte binary form and their "{XXXXXXXX-...}" text form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// "{0E8D0700-75DF-11D3-8B4A-0008C7450C4A}", upper-case hex digits.
std::string GuidToString(const GUID& guid);
// Accepts exactly the braced form above, hex digits in either case.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace platform
PLATFORM_API_END
