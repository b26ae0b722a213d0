#pragma once
// Writes an RGB image as an uncompressed 24-bit BMP file.

#include <string>

#include "plugin/djvu/Image.h"

namespace npdjvu {

// False when the file cannot be written.
bool WriteBmp(const std::string& path, const djvu::RgbImage& image);

}  // namespace npdjvu
