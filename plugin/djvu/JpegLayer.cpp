#include "plugin/djvu/JpegLayer.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

#include "plugin/djvu/Error.h"

namespace djvu {

namespace {
struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
}  // namespace

RgbImage decodeJpegLayer(const std::uint8_t* data, std::size_t size, int maxWidth, int maxHeight) {
    if (size == 0) fail("JPEG layer is empty");
    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle) fail("JPEG decoder unavailable");
    // The library takes the size as unsigned long and a non-const buffer it
    // only reads.
    auto* bytes = const_cast<unsigned char*>(data);
    const auto length = static_cast<unsigned long>(size);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, length, &width, &height, &subsampling, &colourspace) != 0)
        fail(std::string("JPEG layer unreadable: ") + tjGetErrorStr2(handle.get()));
    if (width <= 0 || height <= 0) fail("JPEG layer has no pixels");
    if (width > maxWidth || height > maxHeight) fail("JPEG layer is larger than the page");
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits::kMaxIw44Pixels)
        fail("JPEG layer too large");
    // Filled first: whatever a damaged stream leaves unwritten shows grey,
    // never what the memory held before.
    RgbImage out(width, height, 128);
    if (tjDecompress2(handle.get(), bytes, length, out.pixels.data(), width, 0, height, TJPF_RGB, 0) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING)
        fail(std::string("JPEG layer unreadable: ") + tjGetErrorStr2(handle.get()));
    return out;
}

}  // namespace djvu
