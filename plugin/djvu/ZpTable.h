#pragma once
#include <cstdint>

namespace djvu::zp {
// States 251..255 are never reached; they are zero.
extern const std::uint16_t kP[256];
extern const std::uint16_t kM[256];
extern const std::uint8_t kUp[256];
extern const std::uint8_t kDn[256];
}  // namespace djvu::zp
