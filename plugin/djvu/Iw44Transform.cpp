// Reconstruction of IW44 layers: coefficients to their places in the plane,
// the inverse (and, for the encoder, forward) wavelet transform, and the
// conversion of the samples to RGB.
#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "plugin/djvu/Iw44.h"
#include "plugin/djvu/Iw44Arithmetic.h"

namespace djvu {

namespace {

// Position in the block (row * 32 + column, rows counted upward) of every
// coefficient index, and the reverse.
struct PlaceTables {
    std::uint16_t coefAt[1024];  // row * 32 + column -> coefficient index
};
const PlaceTables& placeTables() {
    static const PlaceTables t = [] {
        PlaceTables p{};
        const auto& place = iw44::placement();
        for (int i = 0; i < 1024; ++i) p.coefAt[place[i].row * 32 + place[i].col] = static_cast<std::uint16_t>(i);
        return p;
    }();
    return t;
}

}  // namespace

namespace {

// Coefficients of every block to their places in the plane (bottom-up rows).
// Every sample of the plane is written exactly once: no clearing.
// With the decoder's bit index, blocks whose coefficients 256 .. 1023 (the
// samples with an odd row or column) are all zero read only the others.
void placeCoefficients(const std::vector<std::int32_t>& coef, int width, int height, std::vector<std::int32_t>& plane,
                       const std::uint64_t* nonZeroBits = nullptr) {
    if (plane.size() != static_cast<std::size_t>(width) * height) {
        plane.clear();
        plane.resize(static_cast<std::size_t>(width) * height);
    }
    const int bw = (width + 31) / 32;
    const int bh = (height + 31) / 32;
    const std::uint16_t* coefAt = placeTables().coefAt;
    for (int by = 0; by < bh; ++by) {
        const int rows = std::min(32, height - by * 32);
        for (int bx = 0; bx < bw; ++bx) {
            const std::int32_t* block = &coef[(static_cast<std::size_t>(by) * bw + bx) * 1024];
            const int cols = std::min(32, width - bx * 32);
            if (nonZeroBits) {
                const std::uint64_t* bits = nonZeroBits + (static_cast<std::size_t>(by) * bw + bx) * 16;
                std::uint64_t high = 0;
                for (int k = 4; k < 16; ++k) high |= bits[k];
                if (!high) {
                    for (int r = 0; r < rows; ++r) {
                        std::int32_t* dst = &plane[static_cast<std::size_t>(by * 32 + r) * width + bx * 32];
                        if (r & 1) {
                            std::fill_n(dst, cols, 0);
                            continue;
                        }
                        const std::uint16_t* idx = coefAt + r * 32;
                        for (int c = 0; c < cols; ++c) dst[c] = (c & 1) ? 0 : block[idx[c]];
                    }
                    continue;
                }
            }
            for (int r = 0; r < rows; ++r) {
                std::int32_t* dst = &plane[static_cast<std::size_t>(by * 32 + r) * width + bx * 32];
                const std::uint16_t* idx = coefAt + r * 32;
                for (int c = 0; c < cols; ++c) dst[c] = block[idx[c]];
            }
        }
    }
}

}  // namespace

void iw44Reconstruct(const std::vector<std::int32_t>& coef, int width, int height, std::vector<std::int32_t>& plane) {
    placeCoefficients(coef, width, height, plane);
    iw44InverseTransform(plane.data(), width, height);
}

namespace {

using iw44::add;
using iw44::average;
using iw44::interp;
using iw44::sub;

// The forward 1-D step (used by the encoder) on a contiguous line t[0..K]
// that has three zero samples on each side.
inline std::int32_t predictAt(const std::int32_t* t, long k, long K) {
    if (k - 3 >= 0 && k + 3 <= K) return interp(t[k - 1], t[k + 1], t[k - 3], t[k + 3], 8, 4);
    if (k + 1 <= K) return average(t[k - 1], t[k + 1]);
    return t[k - 1];
}

void forwardLine(std::int32_t* t, long K) {
    for (long k = 1; k <= K; k += 2) t[k] = sub(t[k], predictAt(t, k, K));
    for (long k = 0; k <= K; k += 2) t[k] = add(t[k], interp(t[k - 1], t[k + 1], t[k - 3], t[k + 3], 16, 5));
}

// Applies the forward step to every line of a set: lines start at `base +
// j * lineStep` for j < count, samples `stride` apart, K + 1 samples each.
void forwardLines(std::int32_t* base, int count, std::ptrdiff_t lineStep, std::ptrdiff_t stride, long K) {
    std::vector<std::int32_t> buffer(static_cast<std::size_t>(K) + 7, 0);
    std::int32_t* t = buffer.data() + 3;
    for (int j = 0; j < count; ++j) {
        std::int32_t* p = base + j * lineStep;
        for (long k = 0; k <= K; ++k) t[k] = p[k * stride];
        forwardLine(t, K);
        for (long k = 0; k <= K; ++k) p[k * stride] = t[k];
    }
}

// Inverse 1-D step on a line c_0..c_K held as its even samples e[j] = c_2j
// (j < ne) and odd samples o[j] = c_2j+1 (j < no). Split this way, every
// loop walks contiguous memory without branches. `o` must read as zero at
// o[-2], o[-1] and from o[no] to o[ne].
void inverseSplitLine(std::int32_t* __restrict e, std::int32_t* __restrict o, long ne, long no, long K) {
    // Lifting of the evens: c_k -= (9(c_k-1 + c_k+1) - (c_k-3 + c_k+3) + 16) >> 5.
    for (long j = 0; j < ne; ++j) e[j] = sub(e[j], interp(o[j - 1], o[j], o[j - 2], o[j + 1], 16, 5));
    // Prediction of the odds k = 2j + 1 from the lifted evens.
    if (no == 0) return;
    o[0] = add(o[0], K >= 2 ? average(e[0], e[1]) : e[0]);
    // Four taps where k - 3 >= 0 and k + 3 <= K.
    const long interiorEnd = std::clamp((K - 4) / 2 + 1, 1L, no);
    long j = 1;
    for (; j < interiorEnd; ++j) o[j] = add(o[j], interp(e[j], e[j + 1], e[j - 1], e[j + 2], 8, 4));
    for (; j < no; ++j) o[j] = add(o[j], 2 * j + 2 <= K ? average(e[j], e[j + 1]) : e[j]);
}

// Even samples t[2j] to e[j] and odd samples t[2j + 1] to o[j], j < n.
void split(const std::int32_t* __restrict t, std::int32_t* __restrict e, std::int32_t* __restrict o, long n) {
    long j = 0;
#ifdef __SSE2__
    for (; j + 4 <= n; j += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 2 * j));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 2 * j + 4));
        a = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0));
        b = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(e + j), _mm_unpacklo_epi64(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + j), _mm_unpackhi_epi64(a, b));
    }
#endif
    for (; j < n; ++j) {
        e[j] = t[2 * j];
        o[j] = t[2 * j + 1];
    }
}

// The reverse of split.
void merge(std::int32_t* __restrict t, const std::int32_t* __restrict e, const std::int32_t* __restrict o, long n) {
    long j = 0;
#ifdef __SSE2__
    for (; j + 4 <= n; j += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 2 * j), _mm_unpacklo_epi32(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 2 * j + 4), _mm_unpackhi_epi32(a, b));
    }
#endif
    for (; j < n; ++j) {
        t[2 * j] = e[j];
        t[2 * j + 1] = o[j];
    }
}

// The last level (every column, then every row, samples one apart) of the
// inverse transform on a w x h plane, in one sweep down the plane: each row
// gets its column step as soon as the rows it reads are ready and its row
// step once no column step reads it any more, so only about ten rows are in
// use at a time.
void inverseFinestLevel(std::int32_t* plane, int width, int height, std::int32_t* e, std::int32_t* o) {
    const long K = height - 1;
    const std::vector<std::int32_t> zeros(static_cast<std::size_t>(width), 0);
    auto rowAt = [&](long k) -> std::int32_t* {
        return (k < 0 || k > K) ? const_cast<std::int32_t*>(zeros.data()) : plane + k * static_cast<std::ptrdiff_t>(width);
    };
    // Column step of an even row: lifting from the odd rows around it.
    auto lift = [&](long k) {
        std::int32_t* __restrict p = rowAt(k);
        const std::int32_t *__restrict a = rowAt(k - 1), *__restrict b = rowAt(k + 1), *__restrict c = rowAt(k - 3),
                                       *__restrict d = rowAt(k + 3);
        for (int x = 0; x < width; ++x) p[x] = sub(p[x], interp(a[x], b[x], c[x], d[x], 16, 5));
    };
    // Column step of an odd row: prediction from the lifted even rows.
    auto predict = [&](long k) {
        std::int32_t* __restrict p = rowAt(k);
        const std::int32_t *__restrict a = rowAt(k - 1), *__restrict b = rowAt(k + 1);
        if (k - 3 >= 0 && k + 3 <= K) {
            const std::int32_t *__restrict c = rowAt(k - 3), *__restrict d = rowAt(k + 3);
            for (int x = 0; x < width; ++x) p[x] = add(p[x], interp(a[x], b[x], c[x], d[x], 8, 4));
        } else if (k + 1 <= K) {
            for (int x = 0; x < width; ++x) p[x] = add(p[x], average(a[x], b[x]));
        } else {
            for (int x = 0; x < width; ++x) p[x] = add(p[x], a[x]);
        }
    };
    // Row step, on the row split into its even and odd halves.
    const long W = width - 1;
    const long ne = W / 2 + 1, no = (W + 1) / 2;
    o[no] = o[no + 1] = 0;
    auto row = [&](long y) {
        std::int32_t* p = rowAt(y);
        split(p, e, o, no);
        if (ne > no) e[no] = p[2 * no];
        inverseSplitLine(e, o, ne, no, W);
        merge(p, e, o, no);
        if (ne > no) p[2 * no] = e[no];
    };
    // Even row k lifts from odd rows k - 3 .. k + 3, odd row j predicts from
    // even rows j - 3 .. j + 3: after lifting row k, odd row k - 3 can be
    // predicted and finished, and even row k - 6 is read by no one else.
    for (long k = 0; k <= K + 6; k += 2) {
        if (k <= K) lift(k);
        if (k - 3 >= 1 && k - 3 <= K) {
            predict(k - 3);
            row(k - 3);
        }
        if (k - 6 >= 0 && k - 6 <= K) row(k - 6);
    }
}

// Levels 2^(levels - 1) .. 1. The coarser levels only touch samples whose
// coordinates are both even, and act on them exactly as one level less acts
// on the plane of those samples alone: they run on a packed copy, so every
// level walks contiguous memory.
void inverseLevels(std::int32_t* plane, int width, int height, int levels) {
    std::vector<std::int32_t> e(static_cast<std::size_t>(width) / 2 + 2), o(static_cast<std::size_t>(width) / 2 + 6, 0);
    if (levels > 1) {
        const int w2 = (width + 1) / 2, h2 = (height + 1) / 2;
        std::vector<std::int32_t> packed(static_cast<std::size_t>(w2) * h2);
        const long pairs = width / 2;
        for (int y = 0; y < h2; ++y) {
            const std::int32_t* src = plane + static_cast<std::size_t>(2 * y) * width;
            std::int32_t* dst = packed.data() + static_cast<std::size_t>(y) * w2;
            split(src, dst, o.data() + 2, pairs);
            if (w2 > pairs) dst[pairs] = src[2 * pairs];
        }
        inverseLevels(packed.data(), w2, h2, levels - 1);
        for (int y = 0; y < h2; ++y) {
            std::int32_t* row = plane + static_cast<std::size_t>(2 * y) * width;
            const std::int32_t* src = packed.data() + static_cast<std::size_t>(y) * w2;
            // Odd samples of the row stay as they are.
            split(row, e.data(), o.data() + 2, pairs);
            merge(row, src, o.data() + 2, pairs);
            if (w2 > pairs) row[2 * pairs] = src[pairs];
        }
    }
    inverseFinestLevel(plane, width, height, e.data(), o.data() + 2);
}

}  // namespace

void iw44InverseTransform(std::int32_t* plane, int width, int height) {
    inverseLevels(plane, width, height, 5);
}

void iw44ForwardTransform(std::int32_t* plane, int width, int height) {
    for (int s = 1; s <= 16; s <<= 1) {
        forwardLines(plane, (height - 1) / s + 1, static_cast<std::ptrdiff_t>(width) * s, s, (width - 1) / s);
        forwardLines(plane, (width - 1) / s + 1, s, static_cast<std::ptrdiff_t>(width) * s, (height - 1) / s);
    }
}

namespace {
inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
using iw44::toByte;
}  // namespace

namespace {
inline void yCbCrToRgb(int y, int cb, int cr, std::uint8_t* rgb) {
    // R = Y + 3/2 Cr, G = Y - 1/4 Cb - 3/4 Cr, B = Y + 7/4 Cb; fractions
    // round toward minus infinity, results clamp to 0..255.
    rgb[0] = static_cast<std::uint8_t>(clampInt(y + ((3 * cr) >> 1), 0, 255));
    rgb[1] = static_cast<std::uint8_t>(clampInt(y - ((cb + 3 * cr) >> 2), 0, 255));
    rgb[2] = static_cast<std::uint8_t>(clampInt(y + ((7 * cb) >> 2), 0, 255));
}

}  // namespace

RgbImage iw44ToRgb(const std::vector<std::vector<std::int32_t>>& planes, int width, int height, bool colour) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::size_t src = static_cast<std::size_t>(height - 1 - y) * width;  // planes are bottom-up
        std::uint8_t* __restrict dst = out.at(0, y);
        const std::int32_t* __restrict py = &planes[0][src];
        if (colour) {
            const std::int32_t* __restrict pb = &planes[1][src];
            const std::int32_t* __restrict pr = &planes[2][src];
            for (int x = 0; x < width; ++x) yCbCrToRgb(toByte(py[x]) + 128, toByte(pb[x]), toByte(pr[x]), dst + 3 * x);
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t v = static_cast<std::uint8_t>(127 - toByte(py[x]));
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = v;
            }
        }
    }
    return out;
}

}  // namespace djvu
