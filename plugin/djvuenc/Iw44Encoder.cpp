/*
 * Turns an RGB image into IW44 chunks. The constructor converts the pixels into one or three
 * fixed-point planes stored bottom-up, runs the wavelet transform, and copies each 32x32 block's
 * coefficients into truth_ in placement order. Each encodeChunk call then codes whole slices over
 * every block of the components in play, using its own ZP encoder and advancing the per-component
 * state in comp_. Chunks therefore must be coded in order, and reconstruction reflects exactly the
 * slices coded so far.
 */
#include "plugin/djvuenc/Iw44Encoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plugin/djvuenc/ZpEncoder.h"

namespace djvu {

namespace {

// Passes each bit to the ZP encoder and hands the same bit back, so the band coder gets the value
// it asked for.
struct EncodeBits {
    ZpEncoder& zp;
    int bit(ZpContext& ctx, int want) {
        zp.encode(want, ctx);
        return want;
    }
    int raw(int want) {
        zp.encodeRaw(want);
        return want;
    }
};

// Rounds to the nearest integer and clamps to a signed byte, e.g. 130.4 gives 127 and -3.6 gives
// -4.
int clampByte(double v) { return std::clamp(static_cast<int>(std::lround(v)), -128, 127); }

}  // namespace

Iw44Encoder::Iw44Encoder(const RgbImage& image, bool colour, int delay) {
    // Width and height must fit in 16 bits because the first chunk stores each as two bytes.
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF)
        throw std::invalid_argument("IW44 image size out of range");
    info_.colour = colour;
    info_.major = 1;
    info_.minor = 2;
    info_.width = image.width;
    info_.height = image.height;
    info_.delay = delay;
    delay_ = delay;
    const int w = image.width, h = image.height;
    // Number of 32-pixel blocks across and down, rounded up: a width of 100 gives 4 columns of
    // blocks.
    const int bw = (w + 31) / 32, bh = (h + 31) / 32;
    blocks_ = static_cast<std::size_t>(bw) * bh;
    const int n = colour ? 3 : 1;
    std::vector<std::vector<std::int32_t>> planes(n, std::vector<std::int32_t>(static_cast<std::size_t>(w) * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = image.at(x, y);
            // Row y of the image goes to plane row h-1-y, so plane row 0 is the image's bottom
            // row.
            const std::size_t at = static_cast<std::size_t>(h - 1 - y) * w + x;  // bottom-up
            if (colour) {
                // The luminance weights 7, 14 and 2 sum to 23. Luminance is centred on zero, the
                // two colour differences are divided down, and all three are scaled by 64.
                const double Y = (7.0 * p[0] + 14.0 * p[1] + 2.0 * p[2]) / 23.0;
                planes[0][at] = clampByte(Y - 128) * 64;
                planes[1][at] = clampByte((p[2] - Y) / 1.75) * 64;
                planes[2][at] = clampByte((p[0] - Y) / 1.5) * 64;
            } else {
                // The weights sum to 256, and the +128 rounds the shift. Storing 127-grey inverts
                // the scale: white (255) becomes -128*64 = -8192 and black becomes 127*64 = 8128.
                const int grey = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
                planes[0][at] = (127 - grey) * 64;
            }
        }
    const auto& place = iw44::placement();
    comp_.assign(n, Iw44DenseComponent{});
    truth_.assign(n, std::vector<std::int32_t>(blocks_ * 1024, 0));
    for (int c = 0; c < n; ++c) {
        comp_[c].init(blocks_);
        // The transform works in place, so the plane now holds coefficients that are read by
        // position below.
        iw44ForwardTransform(planes[c].data(), w, h);
        for (int by = 0; by < bh; ++by)
            for (int bx = 0; bx < bw; ++bx)
                for (int i = 0; i < 1024; ++i) {
                    const int x = bx * 32 + place[i].col, y = by * 32 + place[i].row;
                    // Coefficients of edge blocks that fall outside the image stay zero in truth_.
                    if (x < w && y < h)
                        truth_[c][(static_cast<std::size_t>(by) * bw + bx) * 1024 + i] = planes[c][static_cast<std::size_t>(y) * w + x];
                }
    }
}

std::vector<std::uint8_t> Iw44Encoder::encodeChunk(int slices) {
    if (slices < 0 || slices > 255) throw std::invalid_argument("slice count out of range");
    std::vector<std::uint8_t> out;
    // Every chunk starts with its serial number and its slice count.
    out.push_back(static_cast<std::uint8_t>(chunks_));
    out.push_back(static_cast<std::uint8_t>(slices));
    // Only the first chunk carries the header: the grey flag (0x80) with the major version, the
    // minor version, big-endian width and height, and the delay with its top bit set.
    if (chunks_ == 0) {
        out.push_back(static_cast<std::uint8_t>((info_.colour ? 0 : 0x80) | info_.major));
        out.push_back(static_cast<std::uint8_t>(info_.minor));
        out.push_back(static_cast<std::uint8_t>(info_.width >> 8));
        out.push_back(static_cast<std::uint8_t>(info_.width));
        out.push_back(static_cast<std::uint8_t>(info_.height >> 8));
        out.push_back(static_cast<std::uint8_t>(info_.height));
        out.push_back(static_cast<std::uint8_t>(0x80 | info_.delay));
    }
    ZpEncoder zp;
    EncodeBits bits{zp};
    for (int s = 0; s < slices; ++s) {
        // Grey codes one component. Colour codes only luminance while delay slices remain, then
        // all three.
        const int present = (!info_.colour || delay_ > 0) ? 1 : 3;
        for (int ci = 0; ci < present; ++ci) {
            Iw44DenseComponent& c = comp_[ci];
            for (std::size_t b = 0; b < blocks_; ++b)
                iw44CodeBlockBand(c, b, &truth_[ci][b * 1024], c.band, bits);
        }
        // endSlice runs once per slice, after every block of each coded component.
        for (int ci = 0; ci < present; ++ci) comp_[ci].endSlice();
        // The delay counts down per slice, so with a delay of 2 the chroma is first coded in the
        // third slice.
        if (delay_ > 0) --delay_;
        ++slices_;
    }
    ++chunks_;
    const auto coded = zp.finish();
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

RgbImage Iw44Encoder::reconstruction() const {
    std::vector<std::vector<std::int32_t>> planes(comp_.size());
    // Rebuilds each plane from the coefficients coded so far, so chroma that has not started yet
    // contributes nothing.
    for (std::size_t i = 0; i < comp_.size(); ++i) iw44Reconstruct(comp_[i].coef, info_.width, info_.height, planes[i]);
    return iw44ToRgb(planes, info_.width, info_.height, info_.colour);
}

std::vector<std::vector<std::uint8_t>> encodeIw44(const RgbImage& image, bool colour, const std::vector<int>& slicesPerChunk,
                                                  int delay) {
    Iw44Encoder enc(image, colour, delay);
    std::vector<std::vector<std::uint8_t>> chunks;
    // One encoder serves every chunk; {60, 40} gives two chunks, and the second continues from
    // slice 61.
    for (int s : slicesPerChunk) chunks.push_back(enc.encodeChunk(s));
    return chunks;
}

}  // namespace djvu
