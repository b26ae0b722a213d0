/*
 * Compresses an RGB image to JPEG with libjpeg-turbo, as colour with 4:2:0 chroma or as one grey
 * channel.
 */
#include "plugin/djvuenc/JpegEncoder.h"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace djvu {

std::vector<std::uint8_t> encodeJpeg(const RgbImage& image, int quality, bool grey) {
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    if (!handle) throw std::runtime_error("JPEG encoder unavailable");
    std::vector<std::uint8_t> source;
    if (grey) {
        source.resize(static_cast<std::size_t>(image.width) * image.height);
        // Grey input takes the first byte of each three-byte pixel.
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = image.pixels[3 * i];
    } else {
        source.assign(image.pixels.begin(), image.pixels.end());
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows are packed tightly.
    const int failed = tjCompress2(handle.get(), source.data(), image.width, 0, image.height, grey ? TJPF_GRAY : TJPF_RGB,
                                   &out, &size, grey ? TJSAMP_GRAY : TJSAMP_420, quality, 0);
    std::vector<std::uint8_t> result;
    // The output is copied before tjFree. The error text is read while the handle is still alive.
    if (!failed) result.assign(out, out + size);
    tjFree(out);
    if (failed) throw std::runtime_error(std::string("JPEG encoding failed: ") + tjGetErrorStr2(handle.get()));
    return result;
}

}  // namespace djvu
