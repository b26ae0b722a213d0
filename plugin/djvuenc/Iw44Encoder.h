// IW44 encoder: wavelet transform, then slices of bit-plane refinements
// coded exactly the way the decoder reads them, so the encoder always knows
// the image the decoder will show after each chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/djvu/Iw44.h"
#include "plugin/djvu/Image.h"

namespace djvu {

class Iw44Encoder {
public:
    // `colour` codes Y, Cb and Cr (the chrominance starting after `delay`
    // slices); otherwise the image's luminance is coded as grey.
    Iw44Encoder(const RgbImage& image, bool colour, int delay = 0);

    // Codes the next chunk holding `slices` slices (at most 255).
    std::vector<std::uint8_t> encodeChunk(int slices);
    // The image the decoder shows after the chunks coded so far.
    RgbImage reconstruction() const;
    int slices() const { return slices_; }

private:
    Iw44Info info_;
    int chunks_ = 0;
    int slices_ = 0;
    int delay_ = 0;
    std::size_t blocks_ = 0;
    std::vector<Iw44DenseComponent> comp_;
    std::vector<std::vector<std::int32_t>> truth_;
};

// Convenience: a whole layer in chunks of the given slice counts.
std::vector<std::vector<std::uint8_t>> encodeIw44(const RgbImage& image, bool colour, const std::vector<int>& slicesPerChunk,
                                                  int delay = 0);

}  // namespace djvu
