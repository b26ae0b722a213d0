#pragma once

#include <string>

#include "plugin/djvu/Image.h"

namespace djvu {

// Writes the image as PNG or PPM (by the file's ending); false on failure.
bool writeImageFile(const RgbImage& image, const std::string& path, std::string& error);

}  // namespace djvu
