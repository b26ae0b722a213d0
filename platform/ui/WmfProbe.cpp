/*
 * Finds the pixel size of Windows metafile bytes without drawing them. A file that starts with the
 * placeable key gets its size from that header's box, scaled to 96 pixels per inch, after the
 * standard header that follows is checked. Any other file must start with the standard header, and
 * its records are then walked until the first window-extent record. Bytes that fit neither path
 * give no size.
 */
#include "platform/ui/PictureLoader.h"

#include <cmath>
#include <cstdlib>

namespace platform::ui {
namespace {

// Little-endian reads; callers bound-check the offsets first.
std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::int16_t S16(std::string_view b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
constexpr std::uint16_t kSetWindowExt = 0x020C;
constexpr std::uint16_t kEof = 0x0000;
// A metafile that has not set its extent after this many records is taken
// to have none; keeps the scan short on hostile input.
constexpr int kMaxRecordsScanned = 4096;

// Accepts only type 1 or 2, a 9-word (18-byte) header and version 0x0100 or 0x0300.
bool ValidHeader(std::string_view b, std::size_t at) {
    if (b.size() < at + kHeaderSize) return false;
    std::uint16_t type = U16(b, at), headerWords = U16(b, at + 2), version = U16(b, at + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

}  // namespace

std::optional<PictureProbe> ProbeWmf(std::string_view b) {
    if (b.size() >= kPlaceableSize && U32(b, 0) == kPlaceableKey) {
        const int left = S16(b, 6), top = S16(b, 8), right = S16(b, 10), bottom = S16(b, 12);
        const int inch = U16(b, 14);
        if (inch == 0) return std::nullopt;
        // Box units become 96-dpi pixels: a box from 0 to 1440 with 1440 units per inch gives 96.
        const long w = std::lround(std::abs(right - left) * 96.0 / inch);
        const long h = std::lround(std::abs(bottom - top) * 96.0 / inch);
        // The box alone gives the size, but the header after the 22 bytes must still be valid.
        if (w <= 0 || h <= 0 || !ValidHeader(b, kPlaceableSize)) return std::nullopt;
        return PictureProbe{"wmf", static_cast<int>(w), static_cast<int>(h)};
    }
    if (!ValidHeader(b, 0)) return std::nullopt;
    // Records: a 32-bit size in 16-bit words, a 16-bit function, parameters.
    std::size_t at = kHeaderSize;
    // The loop needs the 6-byte record head (size and function) in range.
    for (int n = 0; n < kMaxRecordsScanned && at + 6 <= b.size(); ++n) {
        const std::uint64_t words = U32(b, at);
        const std::uint16_t function = U16(b, at + 4);
        // Fewer than 3 words is shorter than the record head and would never advance.
        if (function == kEof || words < 3) break;
        if (function == kSetWindowExt && at + 10 <= b.size()) {
            const int y = S16(b, at + 6), x = S16(b, at + 8);  // parameters are stored in reverse order
            if (x == 0 || y == 0) return std::nullopt;
            return PictureProbe{"wmf", std::abs(x), std::abs(y)};
        }
        // A record that runs past the end stops the scan. The size is 64-bit, so doubling it
        // cannot wrap.
        if (words * 2 > b.size() - at) break;
        at += static_cast<std::size_t>(words * 2);
    }
    return std::nullopt;
}

}  // namespace platform::ui
