// JPEG-coded colour layers (BGjp, FGjp): the chunk holds a complete JPEG
// stream, decoded by libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/djvu/Image.h"

namespace djvu {

// Throws DecodeError for a stream that cannot be decoded, and for images
// larger than maxWidth x maxHeight. A stream cut short decodes as far as it
// goes (the rest grey), as a partly loaded layer should.
RgbImage decodeJpegLayer(const std::uint8_t* data, std::size_t size, int maxWidth, int maxHeight);

}  // namespace djvu
