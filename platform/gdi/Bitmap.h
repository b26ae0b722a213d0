#pragma once
// A picture in memory: 32-bit pixels 0x00RRGGBB, rows top to bottom. Window
// surfaces are bitmaps, and a device context can draw into any bitmap.

#include <cstdint>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, std::uint32_t fill = 0)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(static_cast<size_t>(width) * height, fill) {}

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // 0 outside the picture.
    std::uint32_t At(int x, int y) const { return Contains(x, y) ? pixels[static_cast<size_t>(y) * width + x] : 0; }
    void Set(int x, int y, std::uint32_t rgb) {
        if (Contains(x, y)) pixels[static_cast<size_t>(y) * width + x] = rgb;
    }
    // Changes the size, keeping the overlapping top-left part.
    void Resize(int w, int h, std::uint32_t fill = 0) {
        Bitmap next(w, h, fill);
        for (int y = 0; y < next.height && y < height; ++y)
            for (int x = 0; x < next.width && x < width; ++x) next.Set(x, y, At(x, y));
        *this = std::move(next);
    }
};

}  // namespace platform
PLATFORM_API_END
