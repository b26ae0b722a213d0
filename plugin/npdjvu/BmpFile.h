#pragma once
// Writes an RGB image as an uncompressed 24-bit BMP file.

#include <ostream>

#include "plugin/djvu/Image.h"

namespace npdjvu {

// False when the image is empty or too large for the format, or the
// stream fails.
bool WriteBmp(std::ostream& out, const djvu::RgbImage& image);

}  // namespace npdjvu
