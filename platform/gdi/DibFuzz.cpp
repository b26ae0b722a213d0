// Fuzz target: device-independent bitmaps drawn with any header and any
// source and destination rectangles. The bits are as long as the header
// says (a caller's promise, as on Windows); everything else comes from the
// input.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/Gdi.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    struct Shape {
        BITMAPINFOHEADER header;
        std::int16_t xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight;
        std::uint16_t startScan, lines;
    } shape{};
    if (size < sizeof shape) return 0;
    std::memcpy(&shape, data, sizeof shape);
    data += sizeof shape;
    size -= sizeof shape;
    BITMAPINFO info{};
    info.bmiHeader = shape.header;
    // Bits as many as the header asks for, within reason; the rest of the input fills them.
    std::int64_t width = shape.header.biWidth, height = shape.header.biHeight < 0 ? -static_cast<std::int64_t>(shape.header.biHeight) : shape.header.biHeight;
    std::int64_t stride = (width * shape.header.biBitCount + 31) / 32 * 4;
    if (width <= 0 || height <= 0 || stride <= 0 || stride * height > (1 << 20)) return 0;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * height));
    std::memcpy(bits.data(), data, std::min(size, bits.size()));

    Bitmap target(64, 48, 0xFFFFFF);
    HDC dc = CreateBitmapDC(&target);
    StretchDIBits(dc, shape.xDest, shape.yDest, shape.destWidth, shape.destHeight, shape.xSrc, shape.ySrc,
                  shape.srcWidth, shape.srcHeight, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, shape.xDest, shape.yDest, static_cast<DWORD>(shape.destWidth), static_cast<DWORD>(shape.destHeight),
                      shape.xSrc, shape.ySrc, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    return 0;
}
