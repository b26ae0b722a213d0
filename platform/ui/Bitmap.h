#pragma once
// A picture in memory: rows top to bottom, one 0xRRGGBB value a pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::ui {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height values

    bool Valid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The bytes of a 24-bit BMP file of the picture (rows bottom-up, each padded
// to four bytes, as Windows writes them); empty for an invalid picture or
// one too large for the format.
std::string EncodeBmp(const Bitmap& bitmap);

}  // namespace platform::ui
PLATFORM_API_END
