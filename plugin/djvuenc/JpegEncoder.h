// JPEG streams for test and benchmark documents (BGjp and FGjp chunks, and
// the benchmarks' baseline), made with libjpeg-turbo.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/djvu/Image.h"

namespace djvu {

// Colour with 4:2:0 chroma, or grey (the red channel) when `grey` is set.
std::vector<std::uint8_t> encodeJpeg(const RgbImage& image, int quality = 85, bool grey = false);

}  // namespace djvu
