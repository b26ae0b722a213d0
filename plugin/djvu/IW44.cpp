#include "plugin/djvu/IW44.h"

#include <algorithm>

namespace djvu {

namespace iw44 {

int stepEntry(int i) {
    if (i < 4) return i;
    if (i < 8) return 4;
    if (i < 12) return 5;
    if (i < 16) return 6;
    if (i < 32) return 7;
    if (i < 48) return 8;
    if (i < 64) return 9;
    if (i < 128) return 10;
    if (i < 192) return 11;
    if (i < 256) return 12;
    if (i < 512) return 13;
    if (i < 768) return 14;
    return 15;
}

const std::array<Place, 1024>& placement() {
    static const std::array<Place, 1024> table = [] {
        std::array<Place, 1024> t{};
        for (int i = 0; i < 1024; ++i) {
            int row = 0, col = 0;
            for (int k = 0; k < 5; ++k) {
                // b0 b2 b4 b6 b8 give the column, b1 b3 b5 b7 b9 the row, b0/b1 most significant.
                col |= ((i >> (2 * k)) & 1) << (4 - k);
                row |= ((i >> (2 * k + 1)) & 1) << (4 - k);
            }
            t[i] = Place{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)};
        }
        return t;
    }();
    return table;
}

}  // namespace iw44

void Iw44Component::init(std::size_t blocks) {
    coef.assign(blocks * 1024, 0);
    std::copy(std::begin(iw44::kInitialSteps), std::end(iw44::kInitialSteps), step.begin());
    band = 0;
}

void Iw44Component::endSlice() {
    const int from = band == 0 ? 0 : band + 6;
    const int to = band == 0 ? 6 : band + 6;
    for (int e = from; e <= to; ++e) step[e] /= 2;
    band = (band + 1) % 10;
}

namespace {

struct DecodeBits {
    ZPDecoder& zp;
    int bit(ZpContext& ctx, int) { return zp.decode(ctx); }
    int raw(int) { return zp.decodeRaw(); }
};

}  // namespace

void Iw44Decoder::decodeChunk(const std::uint8_t* data, std::size_t size) {
    if (size < 2) fail("IW44 chunk too short");
    const int serial = data[0];
    const int slices = data[1];
    std::size_t pos = 2;
    if (serial != chunks_) fail("IW44 chunk out of sequence (serial " + std::to_string(serial) + ")");
    if (serial == 0) {
        if (size < 9) fail("IW44 header too short");
        Iw44Info info;
        info.colour = (data[2] & 0x80) == 0;
        info.major = data[2] & 0x7F;
        info.minor = data[3];
        info.width = static_cast<int>((data[4] << 8) | data[5]);
        info.height = static_cast<int>((data[6] << 8) | data[7]);
        info.delay = data[8] & 0x7F;
        if (info.width == 0 || info.height == 0) fail("IW44 image has no pixels");
        if (static_cast<std::uint64_t>(info.width) * info.height > limits::kMaxIw44Pixels) fail("IW44 image too large");
        pos = 9;
        info_ = info;
        delay_ = info.delay;
        blocksWide_ = (info.width + 31) / 32;
        blocksHigh_ = (info.height + 31) / 32;
        comp_.assign(info.colour ? 3 : 1, Iw44Component{});
        for (auto& c : comp_) c.init(static_cast<std::size_t>(blocksWide_) * blocksHigh_);
    }
    ZPDecoder zp(data + pos, size - pos);
    DecodeBits bits{zp};
    const std::size_t blocks = static_cast<std::size_t>(blocksWide_) * blocksHigh_;
    ++chunks_;
    for (int s = 0; s < slices; ++s) {
        const int present = (!info_.colour || delay_ > 0) ? 1 : 3;
        for (int ci = 0; ci < present; ++ci) {
            Iw44Component& c = comp_[ci];
            for (std::size_t b = 0; b < blocks; ++b) iw44CodeBlockBand(c, &c.coef[b * 1024], nullptr, c.band, bits);
        }
        for (int ci = 0; ci < present; ++ci) comp_[ci].endSlice();
        if (delay_ > 0) --delay_;
        ++slices_;
    }
}

RgbImage Iw44Decoder::image() const {
    if (!started()) return RgbImage();
    std::vector<std::vector<std::int32_t>> planes(comp_.size());
    for (std::size_t i = 0; i < comp_.size(); ++i) iw44Reconstruct(comp_[i].coef, info_.width, info_.height, planes[i]);
    return iw44ToRgb(planes, info_.width, info_.height, info_.colour);
}

void iw44Reconstruct(const std::vector<std::int32_t>& coef, int width, int height, std::vector<std::int32_t>& plane) {
    plane.assign(static_cast<std::size_t>(width) * height, 0);
    const int bw = (width + 31) / 32;
    const int bh = (height + 31) / 32;
    const auto& place = iw44::placement();
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const std::int32_t* block = &coef[(static_cast<std::size_t>(by) * bw + bx) * 1024];
            const bool inside = (bx + 1) * 32 <= width && (by + 1) * 32 <= height;
            for (int i = 0; i < 1024; ++i) {
                if (block[i] == 0) continue;
                const int x = bx * 32 + place[i].col;
                const int y = by * 32 + place[i].row;
                if (inside || (x < width && y < height)) plane[static_cast<std::size_t>(y) * width + x] = block[i];
            }
        }
    iw44InverseTransform(plane.data(), width, height);
}

namespace {

// One 1-D step on samples p[0], p[stride], ... p[K * stride]. Arithmetic is
// done in 64 bits and stored back modulo 2^32, so hostile data cannot
// overflow.
inline std::int64_t sample(const std::int32_t* p, std::ptrdiff_t stride, long k, long K) {
    return (k < 0 || k > K) ? 0 : p[k * stride];
}

inline std::int64_t lift(const std::int32_t* p, std::ptrdiff_t stride, long k, long K) {
    return (9 * (sample(p, stride, k - 1, K) + sample(p, stride, k + 1, K)) -
            (sample(p, stride, k - 3, K) + sample(p, stride, k + 3, K)) + 16) >> 5;
}

inline std::int64_t predict(const std::int32_t* p, std::ptrdiff_t stride, long k, long K) {
    if (k - 3 >= 0 && k + 3 <= K)
        return (9 * (std::int64_t(p[(k - 1) * stride]) + p[(k + 1) * stride]) -
                (std::int64_t(p[(k - 3) * stride]) + p[(k + 3) * stride]) + 8) >> 4;
    if (k + 1 <= K) return (std::int64_t(p[(k - 1) * stride]) + p[(k + 1) * stride] + 1) >> 1;
    return p[(k - 1) * stride];
}

inline std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Applies the 1-D step to every line of a set: lines start at `base + j *
// lineStep` for j < lines, samples `stride` apart, K + 1 samples each.
// Inverse: lift evens, then predict odds. Forward: the exact reverse.
void inverseLines(std::int32_t* base, int lines, std::ptrdiff_t lineStep, std::ptrdiff_t stride, long K) {
    for (int j = 0; j < lines; ++j) {
        std::int32_t* p = base + j * lineStep;
        for (long k = 0; k <= K; k += 2) p[k * stride] = wrap(p[k * stride] - lift(p, stride, k, K));
        for (long k = 1; k <= K; k += 2) p[k * stride] = wrap(p[k * stride] + predict(p, stride, k, K));
    }
}

void forwardLines(std::int32_t* base, int lines, std::ptrdiff_t lineStep, std::ptrdiff_t stride, long K) {
    for (int j = 0; j < lines; ++j) {
        std::int32_t* p = base + j * lineStep;
        for (long k = 1; k <= K; k += 2) p[k * stride] = wrap(p[k * stride] - predict(p, stride, k, K));
        for (long k = 0; k <= K; k += 2) p[k * stride] = wrap(p[k * stride] + lift(p, stride, k, K));
    }
}

// Column pass done row by row, so memory is walked in order.
void inverseColumns(std::int32_t* plane, int width, int height, int s) {
    const long K = (height - 1) / s;
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(width) * s;
    const int cols = (width - 1) / s + 1;
    auto at = [&](long k, int c) -> std::int64_t { return (k < 0 || k > K) ? 0 : plane[k * row + c * s]; };
    for (long k = 0; k <= K; k += 2) {
        std::int32_t* p = plane + k * row;
        for (int c = 0; c < cols; ++c)
            p[c * s] = wrap(p[c * s] - ((9 * (at(k - 1, c) + at(k + 1, c)) - (at(k - 3, c) + at(k + 3, c)) + 16) >> 5));
    }
    for (long k = 1; k <= K; k += 2) {
        std::int32_t* p = plane + k * row;
        if (k - 3 >= 0 && k + 3 <= K) {
            for (int c = 0; c < cols; ++c)
                p[c * s] = wrap(p[c * s] + ((9 * (at(k - 1, c) + at(k + 1, c)) - (at(k - 3, c) + at(k + 3, c)) + 8) >> 4));
        } else if (k + 1 <= K) {
            for (int c = 0; c < cols; ++c) p[c * s] = wrap(p[c * s] + ((at(k - 1, c) + at(k + 1, c) + 1) >> 1));
        } else {
            for (int c = 0; c < cols; ++c) p[c * s] = wrap(p[c * s] + at(k - 1, c));
        }
    }
}

}  // namespace

void iw44InverseTransform(std::int32_t* plane, int width, int height) {
    for (int s = 16; s >= 1; s >>= 1) {
        inverseColumns(plane, width, height, s);
        inverseLines(plane, (height - 1) / s + 1, static_cast<std::ptrdiff_t>(width) * s, s, (width - 1) / s);
    }
}

void iw44ForwardTransform(std::int32_t* plane, int width, int height) {
    for (int s = 1; s <= 16; s <<= 1) {
        forwardLines(plane, (height - 1) / s + 1, static_cast<std::ptrdiff_t>(width) * s, s, (width - 1) / s);
        forwardLines(plane, (width - 1) / s + 1, s, static_cast<std::ptrdiff_t>(width) * s, (height - 1) / s);
    }
}

void iw44YCbCrToRgb(int y, int cb, int cr, std::uint8_t* rgb) {
    // R = Y + 3/2 Cr, G = Y - 1/4 Cb - 3/4 Cr, B = Y + 7/4 Cb; fractions
    // round toward minus infinity, results clamp to 0..255.
    const int r = y + ((3 * cr) >> 1);
    const int g = y - ((cb + 3 * cr) >> 2);
    const int b = y + ((7 * cb) >> 2);
    rgb[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    rgb[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    rgb[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

namespace {
inline int toByte(std::int32_t x) { return std::clamp((x + 32) >> 6, -128, 127); }
}  // namespace

RgbImage iw44ToRgb(const std::vector<std::vector<std::int32_t>>& planes, int width, int height, bool colour) {
    RgbImage out(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t src = static_cast<std::size_t>(height - 1 - y) * width;  // planes are bottom-up
        std::uint8_t* dst = out.at(0, y);
        if (colour) {
            const std::int32_t* py = &planes[0][src];
            const std::int32_t* pb = &planes[1][src];
            const std::int32_t* pr = &planes[2][src];
            for (int x = 0; x < width; ++x) iw44YCbCrToRgb(toByte(py[x]) + 128, toByte(pb[x]), toByte(pr[x]), dst + 3 * x);
        } else {
            const std::int32_t* py = &planes[0][src];
            for (int x = 0; x < width; ++x) {
                const std::uint8_t v = static_cast<std::uint8_t>(127 - toByte(py[x]));
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = v;
            }
        }
    }
    return out;
}

}  // namespace djvu
