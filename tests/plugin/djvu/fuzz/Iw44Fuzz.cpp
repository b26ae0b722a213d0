// IW44 layers: the input is split into chunks at the lengths its first bytes give.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/djvu/Iw44.h"

using namespace djvu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t chunks = 1 + data[0] % 3;
    // Layers announced larger than a megapixel are legal but take about a
    // second each to walk; the fuzzer spends its time on smaller ones.
    if (size >= 11 && static_cast<std::uint64_t>((data[7] << 8) | data[8]) * ((data[9] << 8) | data[10]) > (1u << 20)) return 0;
    std::size_t pos = 1;
    Iw44Decoder dec;
    for (std::size_t c = 0; c < chunks && pos < size; ++c) {
        std::size_t len = size - pos;
        if (c + 1 < chunks && pos + 2 <= size) {
            len = std::min<std::size_t>((static_cast<std::size_t>(data[pos]) << 8) | data[pos + 1], size - pos - 2);
            pos += 2;
        }
        try {
            dec.decodeChunk(data + pos, len);
        } catch (const DecodeError&) {
            break;
        }
        pos += len;
    }
    if (!dec.started()) return 0;
    const int w = dec.info().width, h = dec.info().height;
    const std::uint64_t pixels = static_cast<std::uint64_t>(w) * h;
    if (pixels > (1u << 20)) return 0;
    const RgbImage image = dec.image();
    // Small layers: the decoder's reconstruction must equal the plain one
    // on the same coefficients, whatever they are.
    if (pixels <= (1u << 16)) {
        const auto& comps = dec.components();
        const std::size_t blocks = static_cast<std::size_t>((w + 31) / 32) * ((h + 31) / 32);
        std::vector<std::vector<std::int32_t>> planes(comps.size());
        for (std::size_t c = 0; c < comps.size(); ++c) {
            std::vector<std::int32_t> coef(blocks * 1024);
            for (std::size_t b = 0; b < blocks; ++b)
                for (int i = 0; i < 1024; ++i) coef[b * 1024 + i] = comps[c].value(b, i);
            iw44Reconstruct(coef, w, h, planes[c]);
        }
        if (!(iw44ToRgb(planes, w, h, dec.info().colour) == image)) __builtin_trap();
    }
    return 0;
}
