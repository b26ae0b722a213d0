/*
 * Writes a 24-bit BMP: a 54-byte header of a 14-byte file header and a 40-byte info header, all
 * little-endian. Pixel rows follow bottom row first, each padded to a multiple of four bytes, with
 * each pixel's channels reversed from RGB to BGR.
 */
#include "plugin/npdjvu/BmpFile.h"

#include <cstdint>
#include <vector>

namespace npdjvu {

namespace {

// Little-endian: the low byte goes first, and only the low 16 bits of v are written.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteBmp(std::ostream& out, const djvu::RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    // Rounds three bytes per pixel up to a multiple of four: width 5 gives 15, then (15 + 3) & ~3
    // = 16.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(image.width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t dataBytes = rowBytes * static_cast<std::uint64_t>(image.height);
    // The file size is stored in a 32-bit field, so larger data cannot be described.
    if (dataBytes + 54 > 0xFFFFFFFFu) return false;
    std::vector<std::uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    Put32(header, static_cast<std::uint32_t>(54 + dataBytes));
    Put32(header, 0);
    Put32(header, 54);
    Put32(header, 40);
    Put32(header, static_cast<std::uint32_t>(image.width));
    Put32(header, static_cast<std::uint32_t>(image.height));   // rows from the bottom
    Put16(header, 1);
    Put16(header, 24);
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(dataBytes));
    Put32(header, 2835);   // 72 dpi
    Put32(header, 2835);
    Put32(header, 0);
    Put32(header, 0);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // Only the first width * 3 bytes are overwritten per row, so the padding stays zero.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* in = image.at(0, y);
        for (int x = 0; x < image.width; ++x) {
            // The format stores blue first, so the first and third channels swap.
            row[x * 3 + 0] = in[x * 3 + 2];
            row[x * 3 + 1] = in[x * 3 + 1];
            row[x * 3 + 2] = in[x * 3 + 0];
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        if (!out) return false;
    }
    return static_cast<bool>(out);
}

}  // namespace npdjvu
