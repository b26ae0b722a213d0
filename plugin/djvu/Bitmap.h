// A bilevel image, one byte a pixel (1 = black), rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace djvu {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Bitmap&) const = default;
};

// The bitmap without its all-white border rows and columns; `left` and
// `bottom` receive how many columns and rows were cut on those sides.
Bitmap trimBitmap(const Bitmap& in, int& left, int& bottom);

}  // namespace djvu
