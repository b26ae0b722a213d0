/*
 * Turns a Bitmap into the bytes of a 24-bit BMP file: a 14-byte file header, a 40-byte info
 * header, then the pixel rows from the bottom row up. Each pixel is written blue, green, red, and
 * each row is padded with zero bytes to a multiple of four. Every header integer goes through
 * Put16 and Put32. Sizes are worked out in 64 bits, so a picture whose file would not fit the
 * format's 32-bit size field gives an empty string.
 */
#include "platform/ui/Bitmap.h"

#include <limits>

namespace platform::ui {
namespace {

// Writes the low 16 bits little-endian, low byte first, as BMP headers store them.
void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

}  // namespace

std::string EncodeBmp(const Bitmap& bitmap) {
    if (!bitmap.Valid()) return {};
    // Rounds three bytes a pixel up to a multiple of four; for width 5 that is 15 bytes, and (15 +
    // 3) / 4 * 4 = 16.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bitmap.width) * 3 + 3) / 4 * 4;
    const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(bitmap.height);
    const std::uint64_t fileBytes = kFileHeaderSize + kInfoHeaderSize + imageBytes;
    // A BMP file's size field is 32 bits, so a larger file cannot be described.
    if (fileBytes > std::numeric_limits<std::uint32_t>::max()) return {};

    std::string out;
    out.reserve(static_cast<std::size_t>(fileBytes));
    out += "BM";
    Put32(out, static_cast<std::uint32_t>(fileBytes));
    Put32(out, 0);
    // The offset of the pixels from the file's start, 54, since no colour table follows the
    // headers.
    Put32(out, kFileHeaderSize + kInfoHeaderSize);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(bitmap.width));
    Put32(out, static_cast<std::uint32_t>(bitmap.height));  // positive: bottom-up rows
    Put16(out, 1);                                          // planes
    Put16(out, 24);                                         // bits a pixel
    Put32(out, 0);                                          // no compression
    Put32(out, static_cast<std::uint32_t>(imageBytes));
    Put32(out, 3780);  // 96 dots an inch, in dots a metre
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    // The zero bytes closing each row; for width 5 this is 16 - 15 = 1.
    const std::size_t padding = static_cast<std::size_t>(rowBytes) - static_cast<std::size_t>(bitmap.width) * 3;
    for (int y = bitmap.height - 1; y >= 0; --y) {
        for (int x = 0; x < bitmap.width; ++x) {
            // At gives 0xRRGGBB, so blue is the low byte.
            const std::uint32_t rgb = bitmap.At(x, y);
            out.push_back(static_cast<char>(rgb & 0xFF));          // blue
            out.push_back(static_cast<char>((rgb >> 8) & 0xFF));   // green
            out.push_back(static_cast<char>((rgb >> 16) & 0xFF));  // red
        }
        out.append(padding, '\0');
    }
    return out;
}

}  // namespace platform::ui
