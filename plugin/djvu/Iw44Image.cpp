// The decoder's reconstruction of an IW44 layer. It computes exactly what
// the plain transform computes, level by level from the coarsest, but never
// builds a full plane of coefficients:
// - the samples of a level with both coordinates even are the output of the
//   coarser level, read in place;
// - a level's own coefficients are gathered a strip of blocks at a time,
//   just ahead of the sweep, into two strips used in turn;
// - every row is kept split into its even and odd columns, so each step is
//   a straight loop over contiguous memory;
// - a step whose inputs are all zero changes nothing and is skipped, which
//   on smooth images leaves little more than the interpolation itself;
// - the finest level goes straight to bytes, row by row.
#include <algorithm>

#include "plugin/djvu/Iw44.h"
#include "plugin/djvu/Iw44Arithmetic.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define IW44_HAVE_AVX2_CODE 1
#endif

// The row loops are built twice on x86-64, for AVX2 and for any processor,
// and the loader picks the one the machine runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define IW44_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define IW44_KERNEL
#endif

namespace djvu {

namespace {

using Sample = std::int32_t;

using iw44::add;
using iw44::average;
using iw44::interp;
using iw44::sub;
using iw44::toByte;

// ---- Row loops. Every one writes a buffer no input aliases. ----

// Lifting across rows: out = in − ⌊(9(a + b) − (c + d) + 16) / 32⌋.
IW44_KERNEL void liftAcross(Sample* __restrict out, const Sample* __restrict in, const Sample* __restrict a,
                            const Sample* __restrict b, const Sample* __restrict c, const Sample* __restrict d, long n) {
    for (long x = 0; x < n; ++x) out[x] = sub(in[x], interp(a[x], b[x], c[x], d[x], 16, 5));
}
// Prediction across rows, four taps: out = in + ⌊(9(a + b) − (c + d) + 8) / 16⌋.
IW44_KERNEL void predictAcross(Sample* __restrict out, const Sample* __restrict in, const Sample* __restrict a,
                               const Sample* __restrict b, const Sample* __restrict c, const Sample* __restrict d, long n) {
    for (long x = 0; x < n; ++x) out[x] = add(in[x], interp(a[x], b[x], c[x], d[x], 8, 4));
}
// Prediction across rows near the edges: the average of two, or a copy.
IW44_KERNEL void averageAcross(Sample* __restrict out, const Sample* __restrict in, const Sample* __restrict a,
                               const Sample* __restrict b, long n) {
    for (long x = 0; x < n; ++x) out[x] = add(in[x], average(a[x], b[x]));
}
IW44_KERNEL void addAcross(Sample* __restrict out, const Sample* __restrict in, const Sample* __restrict a, long n) {
    for (long x = 0; x < n; ++x) out[x] = add(in[x], a[x]);
}

// Lifting along a row held as evens e and odds o: every even sample k = 2j
// loses ⌊(9(c_k−1 + c_k+1) − (c_k−3 + c_k+3) + 16) / 32⌋. `o` reads as zero
// at o[-2], o[-1] and from o[no] on.
IW44_KERNEL void liftAlong(Sample* __restrict out, const Sample* __restrict e, const Sample* __restrict o, long ne) {
    for (long j = 0; j < ne; ++j) out[j] = sub(e[j], interp(o[j - 1], o[j], o[j - 2], o[j + 1], 16, 5));
}


// Four-tap prediction along a row for the odd samples j in [from, to),
// written out interleaved with the evens: out[2j] = e[j], out[2j + 1] =
// o[j] + ⌊(9(e[j] + e[j+1]) − (e[j−1] + e[j+2]) + 8) / 16⌋; as samples or
// rounded to bytes.
IW44_KERNEL void predictInterleave(Sample* __restrict out, const Sample* __restrict e, const Sample* __restrict o, long from,
                                   long to) {
    for (long j = from; j < to; ++j) {
        out[2 * j] = e[j];
        out[2 * j + 1] = add(o[j], interp(e[j], e[j + 1], e[j - 1], e[j + 2], 8, 4));
    }
}
IW44_KERNEL void predictInterleaveLoop(std::int8_t* __restrict out, const Sample* __restrict e, const Sample* __restrict o,
                                       long from, long to) {
    for (long j = from; j < to; ++j) {
        out[2 * j] = toByte(e[j]);
        out[2 * j + 1] = toByte(add(o[j], interp(e[j], e[j + 1], e[j - 1], e[j + 2], 8, 4)));
    }
}

// One row of pixels from luminance and chrominance bytes: R = Y + 3/2 Cr,
// G = Y − 1/4 Cb − 3/4 Cr, B = Y + 7/4 Cb, fractions rounded toward minus
// infinity, results clamped to 0..255.
inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
IW44_KERNEL void colourRowLoop(std::uint8_t* __restrict rgb, const std::int8_t* __restrict py,
                               const std::int8_t* __restrict pb, const std::int8_t* __restrict pr, long n) {
    for (long x = 0; x < n; ++x) {
        const int y = py[x] + 128, cb = pb[x], cr = pr[x];
        rgb[3 * x] = clampByte(y + ((3 * cr) >> 1));
        rgb[3 * x + 1] = clampByte(y - ((cb + 3 * cr) >> 2));
        rgb[3 * x + 2] = clampByte(y + ((7 * cb) >> 2));
    }
}
#ifdef IW44_HAVE_AVX2_CODE
// Hand-written AVX2 versions of the two loops the compiler vectorises
// poorly: narrowing to bytes and the three-way interleave of RGB.

#define IW44_AVX2 __attribute__((target("avx2")))
IW44_AVX2 inline __m256i load8(const Sample* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
IW44_AVX2 inline __m256i widen16(const std::int8_t* p) {
    return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
// Sixteen saturated bytes, in order, from sixteen 16-bit lanes.
IW44_AVX2 inline __m128i narrow16(__m256i v) {
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), _MM_SHUFFLE(3, 1, 2, 0)));
}

IW44_AVX2 void predictInterleaveAvx2(std::int8_t* __restrict out, const Sample* __restrict e,
                                                           const Sample* __restrict o, long from, long to) {
    const __m256i eight = _mm256_set1_epi32(8), half = _mm256_set1_epi32(32);
    long j = from;
    for (; j + 8 <= to; j += 8) {
        const __m256i e0 = load8(e + j);
        const __m256i sum = _mm256_add_epi32(e0, load8(e + j + 1));
        __m256i p = _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(sum, 3), sum),
                                     _mm256_add_epi32(load8(e + j - 1), load8(e + j + 2)));
        p = _mm256_add_epi32(load8(o + j), _mm256_srai_epi32(_mm256_add_epi32(p, eight), 4));
        const __m256i even = _mm256_srai_epi32(_mm256_add_epi32(e0, half), 6);
        const __m256i odd = _mm256_srai_epi32(_mm256_add_epi32(p, half), 6);
        // Per 128-bit lane: e0 o0 e1 o1 e2 o2 e3 o3 as 16 bits, then bytes;
        // saturating packs are the clamp to -128..127.
        const __m256i words = _mm256_packs_epi32(_mm256_unpacklo_epi32(even, odd), _mm256_unpackhi_epi32(even, odd));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm256_castsi256_si128(bytes));
    }
    for (; j < to; ++j) {
        out[2 * j] = toByte(e[j]);
        out[2 * j + 1] = toByte(add(o[j], interp(e[j], e[j + 1], e[j - 1], e[j + 2], 8, 4)));
    }
}

// Byte k of 48 holds channel k % 3 of pixel k / 3: the shuffle that picks
// channel `c` for output block `t`.
struct RgbShuffles {
    alignas(16) std::int8_t mask[3][3][16];  // [block][channel][byte]
    constexpr RgbShuffles() : mask{} {
        for (int t = 0; t < 3; ++t)
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 16; ++i) {
                    const int k = 16 * t + i;
                    mask[t][c][i] = static_cast<std::int8_t>(k % 3 == c ? k / 3 : -1);
                }
    }
};
constexpr RgbShuffles kRgbShuffles;

IW44_AVX2 void colourRowAvx2(std::uint8_t* __restrict rgb, const std::int8_t* __restrict py,
                             const std::int8_t* __restrict pb, const std::int8_t* __restrict pr, long n) {
    const __m256i bias = _mm256_set1_epi16(128);
    long x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256i y = _mm256_add_epi16(widen16(py + x), bias);
        const __m256i cb = widen16(pb + x), cr = widen16(pr + x);
        const __m256i cr3 = _mm256_add_epi16(_mm256_add_epi16(cr, cr), cr);
        const __m128i r = narrow16(_mm256_add_epi16(y, _mm256_srai_epi16(cr3, 1)));
        const __m128i g = narrow16(_mm256_sub_epi16(y, _mm256_srai_epi16(_mm256_add_epi16(cb, cr3), 2)));
        const __m256i cb7 = _mm256_sub_epi16(_mm256_slli_epi16(cb, 3), cb);
        const __m128i b = narrow16(_mm256_add_epi16(y, _mm256_srai_epi16(cb7, 2)));
        for (int t = 0; t < 3; ++t) {
            const auto* m = reinterpret_cast<const __m128i*>(kRgbShuffles.mask[t]);
            const __m128i block = _mm_or_si128(
                _mm_or_si128(_mm_shuffle_epi8(r, _mm_load_si128(m)), _mm_shuffle_epi8(g, _mm_load_si128(m + 1))),
                _mm_shuffle_epi8(b, _mm_load_si128(m + 2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x + 16 * t), block);
        }
    }
    if (x < n) colourRowLoop(rgb + 3 * x, py + x, pb + x, pr + x, n - x);
}

bool avx2Allowed = true;
bool avx2() {
    static const bool present = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return present && avx2Allowed;
}
#endif

void colourRow(std::uint8_t* rgb, const std::int8_t* py, const std::int8_t* pb, const std::int8_t* pr, long n) {
#ifdef IW44_HAVE_AVX2_CODE
    if (avx2()) return colourRowAvx2(rgb, py, pb, pr, n);
#endif
    colourRowLoop(rgb, py, pb, pr, n);
}
void predictInterleave(std::int8_t* out, const Sample* e, const Sample* o, long from, long to) {
#ifdef IW44_HAVE_AVX2_CODE
    if (avx2()) return predictInterleaveAvx2(out, e, o, from, to);
#endif
    predictInterleaveLoop(out, e, o, from, to);
}

// Grey images: large coefficients are dark.
IW44_KERNEL void greyRow(std::uint8_t* __restrict rgb, const std::int8_t* __restrict py, long n) {
    for (long x = 0; x < n; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = static_cast<std::uint8_t>(127 - py[x]);
}

// ---- Rows of one level ----

// A row split into evens and odds, each with two zero samples of margin on
// both sides so the loops along the row may read past the ends.
constexpr long kMargin = 2;

class SplitRows {
public:
    void reset(long ne, long no, std::size_t rows) {
        ne_ = ne;
        no_ = no;
        stride_ = ne + no + 4 * kMargin;
        storage_.assign(rows * static_cast<std::size_t>(stride_), 0);
    }
    Sample* even(std::size_t r) { return storage_.data() + r * static_cast<std::size_t>(stride_) + kMargin; }
    Sample* odd(std::size_t r) { return even(r) + ne_ + 2 * kMargin; }
    const Sample* even(std::size_t r) const { return storage_.data() + r * static_cast<std::size_t>(stride_) + kMargin; }
    const Sample* odd(std::size_t r) const { return even(r) + ne_ + 2 * kMargin; }

private:
    long ne_ = 0, no_ = 0, stride_ = 0;
    std::vector<Sample> storage_;
};

// The coefficients one level adds to the coarser output, per row of the
// level: its samples at even columns (odd rows only) and at odd columns, or
// nothing when all are zero. Rows are gathered a strip of blocks at a time,
// just ahead of the sweep, into two strips used in turn, so they are still
// in the cache when the sweep reads them and a sparse level costs next to
// nothing.
class LevelDetail {
public:
    // Level `shift` (sample spacing 2^shift in the layer) of component c.
    void begin(const Iw44Component& c, int width, int height, int shift) {
        c_ = &c;
        width_ = width;
        height_ = height;
        shift_ = shift;
        bw_ = (width + 31) / 32;
        bh_ = (height + 31) / 32;
        n_ = ((width - 1) >> shift) + 1;
        m_ = ((height - 1) >> shift) + 1;
        ne_ = (n_ + 1) / 2;
        no_ = n_ / 2;
        first_ = shift == 0 ? 256 : (shift == 1 ? 64 : (shift == 2 ? 16 : (shift == 3 ? 4 : 1)));
        last_ = first_ == 1 ? 4 : first_ * 4;
        firstBand_ = Iw44Component::kBandOfBucket[first_ / 16];
        lastBand_ = Iw44Component::kBandOfBucket[(last_ - 1) / 16];
        // A strip is at least eight rows high: the sweep reads the coded rows
        // from three before to three after the row it works on.
        const int blockRows = 32 >> shift;
        stripBlocks_ = (8 + blockRows - 1) / blockRows;
        stripRows_ = static_cast<long>(stripBlocks_) * blockRows;
        stride_ = ne_ + no_ + 4 * kMargin;
        for (auto& strip : strips_) {
            strip.rows.reset(ne_, no_, static_cast<std::size_t>(stripRows_));
            strip.flags.assign(static_cast<std::size_t>(stripRows_), 0);
            strip.written.assign(static_cast<std::size_t>(stripBlocks_) * bw_, 0);
        }
        // Which coefficient of the level lands on each place of a block's
        // part of the strip: per row of the block, its evens then its odds
        // (-1 where the place belongs to the coarser level).
        const int blockCols = 16 >> shift;
        source_.assign(static_cast<std::size_t>(blockRows) * 2 * blockCols, -1);
        const auto& place = iw44::placement();
        for (int i = first_; i < last_; ++i) {
            const int row = place[i].row >> shift, col = place[i].col >> shift;
            source_[static_cast<std::size_t>((row * 2 + (col & 1)) * blockCols + (col >> 1))] = static_cast<std::int16_t>(i);
        }
        next_ = 0;
    }

    // Makes the coded rows up to `y` available.
    void prepare(long y) {
        y = std::min(y, m_ - 1);
        while (next_ * stripRows_ <= y) collect(next_++);
    }
    // Null when the row has no coefficient at even (or odd) columns.
    const Sample* even(long y) const { return row(y, 1) ? stripOf(y).rows.even(rowIn(y)) : nullptr; }
    const Sample* odd(long y) const { return row(y, 2) ? stripOf(y).rows.odd(rowIn(y)) : nullptr; }

private:
    struct Strip {
        SplitRows rows;
        std::vector<std::uint8_t> flags;    // per row: 1 evens, 2 odds may hold coefficients
        std::vector<std::uint8_t> written;  // per block: its places hold what it wrote last
    };
    const Strip& stripOf(long y) const { return strips_[static_cast<std::size_t>(y / stripRows_) & 1]; }
    std::size_t rowIn(long y) const { return static_cast<std::size_t>(y % stripRows_); }
    bool row(long y, std::uint8_t part) const { return (stripOf(y).flags[rowIn(y)] & part) != 0; }

    void collect(long index) {
        Strip& strip = strips_[static_cast<std::size_t>(index) & 1];
        std::fill(strip.flags.begin(), strip.flags.end(), 0);
        const int blockRows = 32 >> shift_, blockCols = 16 >> shift_;
        const int by0 = static_cast<int>(index) * stripBlocks_;
        const int by1 = std::min(by0 + stripBlocks_, bh_);
        Sample* base = strip.rows.even(0);
        for (int by = by0; by < by1; ++by) {
            for (int bx = 0; bx < bw_; ++bx) {
                const std::size_t b = static_cast<std::size_t>(by) * bw_ + bx;
                const long blockRow = static_cast<long>(by - by0) * blockRows;
                Sample* at = base + blockRow * stride_ + static_cast<long>(bx) * blockCols;
                std::uint8_t& written = strip.written[static_cast<std::size_t>(by - by0) * bw_ + bx];
                // Each part of a row of the level (its evens or its odds)
                // comes from one band; a band without storage reads zeros.
                const std::int32_t* band[10];
                bool any = false;
                for (int k = firstBand_; k <= lastBand_; ++k) {
                    const std::int32_t* p = c_->bandValues(b, k);
                    any |= p != nullptr;
                    band[k] = p ? p : kZeros;
                }
                if (!any) {
                    // Nothing here now: clear what the strip's last use put here.
                    if (written) {
                        const long col = static_cast<long>(bx) * blockCols;
                        const long evens = std::min<long>(blockCols, ne_ - col), odds = std::min<long>(blockCols, no_ - col);
                        for (int r = 0; r < blockRows; ++r) {
                            std::fill_n(at + r * stride_, evens, 0);
                            if (odds > 0) std::fill_n(at + r * stride_ + ne_ + 2 * kMargin, odds, 0);
                        }
                    }
                    written = 0;
                    continue;
                }
                // Every place of the block is written, zeros included, so the
                // strip never needs clearing where blocks hold coefficients.
                const long col = static_cast<long>(bx) * blockCols;
                const int evens = static_cast<int>(std::min<long>(blockCols, ne_ - col));
                const int odds = static_cast<int>(std::min<long>(blockCols, no_ - col));
                const int rows = static_cast<int>(std::min<long>(blockRows, m_ - (static_cast<long>(by) * blockRows)));
                for (int r = 0; r < rows; ++r) {
                    const std::int16_t* from = &source_[static_cast<std::size_t>(r * 2 * blockCols)];
                    Sample* row = at + r * stride_;
                    if (from[0] >= 0) gather(row, from, band[kBandOf(from[0])], evens);
                    gather(row + ne_ + 2 * kMargin, from + blockCols, band[kBandOf(from[blockCols])], odds);
                }
                written = 1;
                // Marking every row of the block only costs skipped shortcuts.
                for (int r = 0; r < blockRows; ++r) strip.flags[static_cast<std::size_t>(blockRow + r)] = 3;
            }
        }
    }

    static constexpr std::int32_t kZeros[1024] = {};
    static int kBandOf(int i) { return Iw44Component::kBandOfBucket[i >> 4]; }
    static void gather(Sample* __restrict row, const std::int16_t* __restrict from, const std::int32_t* __restrict band,
                       int n) {
        for (int c = 0; c < n; ++c) row[c] = band[from[c]];
    }

    const Iw44Component* c_ = nullptr;
    int width_ = 0, height_ = 0, shift_ = 0, bw_ = 0, bh_ = 0;
    long n_ = 0, m_ = 0, ne_ = 0, no_ = 0, stride_ = 0;
    int first_ = 0, last_ = 0;
    int firstBand_ = 0, lastBand_ = 0;
    int stripBlocks_ = 1;
    long stripRows_ = 8;
    long next_ = 0;
    Strip strips_[2];
    std::vector<std::int16_t> source_;
};

// One level of the inverse transform on an n x m grid: the coarse output
// (ceil(n/2) x ceil(m/2), rows contiguous) plus the level's coefficients in,
// every finished row written where `sink(y)` points (samples or bytes), in
// an order that keeps only about ten rows alive.
class LevelSweep {
public:
    LevelSweep(long n, long m) : n_(n), m_(m), ne_((n + 1) / 2), no_(n / 2) {
        zeros_.assign(static_cast<std::size_t>(ne_ + no_ + 4 * kMargin), 0);
        ring_.reset(ne_, no_, kRing);
        scratch_.reset(ne_, no_, 1);
    }

    // Sweeps the level: `coarse` (rows contiguous) and `detail` must live
    // until the last step.
    template <class Sink>
    void run(const Sample* coarse, LevelDetail& detail, Sink&& sink) {
        begin(coarse, detail);
        for (long k = 0; k < stepEnd(); k += 2) step(k, sink);
    }
    void begin(const Sample* coarse, LevelDetail& detail) {
        coarse_ = coarse;
        detail_ = &detail;
    }
    long stepEnd() const { return m_ + 6; }
    // Step k (even): lifts even row k, then finishes odd row k - 3 and even
    // row k - 6. Even row k lifts from odd rows k - 3 .. k + 3 and odd row j
    // predicts from even rows j - 3 .. j + 3, so after lifting row k, odd
    // row k - 3 can be predicted and finished, and even row k - 6 is read by
    // no one else.
    template <class Sink>
    void step(long k, Sink&& sink) {
        const long K = m_ - 1;
        detail_->prepare(k + 3);
        if (k <= K) liftRow(k);
        if (k - 3 >= 1 && k - 3 <= K) {
            predictRow(k - 3);
            finishRow(k - 3, sink);
        }
        if (k - 6 >= 0 && k - 6 <= K) finishRow(k - 6, sink);
    }

private:
    static constexpr std::size_t kRing = 16;
    struct Row {
        const Sample* e = nullptr;  // null: all zero
        const Sample* o = nullptr;
    };

    const Sample* zero() const { return zeros_.data() + kMargin; }
    // Odd row j as coded (before its column step), or zeros outside the grid.
    Row rawOdd(long j) const {
        if (j < 0 || j >= m_) return {};
        return {detail_->even(j), detail_->odd(j)};
    }
    Sample* slotEven(long y) { return ring_.even(static_cast<std::size_t>(y) % kRing); }
    Sample* slotOdd(long y) { return ring_.odd(static_cast<std::size_t>(y) % kRing); }

    // Column step of even row k: lifting from the coded odd rows around it.
    void liftRow(long k) {
        Row& r = rows_[static_cast<std::size_t>(k) % kRing];
        r.e = coarse_ + (k / 2) * ne_;
        r.o = detail_->odd(k);
        const Row a = rawOdd(k - 1), b = rawOdd(k + 1), c = rawOdd(k - 3), d = rawOdd(k + 3);
        if (a.e || b.e || c.e || d.e) {
            liftAcross(slotEven(k), r.e, or0(a.e), or0(b.e), or0(c.e), or0(d.e), ne_);
            r.e = slotEven(k);
        }
        if (a.o || b.o || c.o || d.o) {
            liftAcross(slotOdd(k), or0(r.o), or0(a.o), or0(b.o), or0(c.o), or0(d.o), no_);
            r.o = slotOdd(k);
        }
    }

    // Column step of odd row k: prediction from the lifted even rows.
    void predictRow(long k) {
        const long K = m_ - 1;
        Row& r = rows_[static_cast<std::size_t>(k) % kRing];
        const Row raw = rawOdd(k);
        const Row& a = rows_[static_cast<std::size_t>(k - 1) % kRing];
        if (k - 3 >= 0 && k + 3 <= K) {
            const Row& b = rows_[static_cast<std::size_t>(k + 1) % kRing];
            const Row& c = rows_[static_cast<std::size_t>(k - 3) % kRing];
            const Row& d = rows_[static_cast<std::size_t>(k + 3) % kRing];
            r.e = across(slotEven(k), raw.e, a.e, b.e, c.e, d.e, ne_, true);
            r.o = across(slotOdd(k), raw.o, a.o, b.o, c.o, d.o, no_, true);
        } else if (k + 1 <= K) {
            const Row& b = rows_[static_cast<std::size_t>(k + 1) % kRing];
            r.e = across(slotEven(k), raw.e, a.e, b.e, nullptr, nullptr, ne_, false);
            r.o = across(slotOdd(k), raw.o, a.o, b.o, nullptr, nullptr, no_, false);
        } else {
            r.e = copyAcross(slotEven(k), raw.e, a.e, ne_);
            r.o = copyAcross(slotOdd(k), raw.o, a.o, no_);
        }
    }
    const Sample* across(Sample* out, const Sample* in, const Sample* a, const Sample* b, const Sample* c,
                         const Sample* d, long n, bool fourTaps) {
        if (!a && !b && !c && !d) return in;  // adds nothing
        if (fourTaps)
            predictAcross(out, or0(in), or0(a), or0(b), or0(c), or0(d), n);
        else
            averageAcross(out, or0(in), or0(a), or0(b), n);
        return out;
    }
    const Sample* copyAcross(Sample* out, const Sample* in, const Sample* a, long n) {
        if (!a) return in;
        addAcross(out, or0(in), a, n);
        return out;
    }

    // Row step and hand-over of row y.
    template <class Sink>
    void finishRow(long y, Sink& sink) {
        const Row& r = rows_[static_cast<std::size_t>(y) % kRing];
        const Sample* e = or0(r.e);
        if (r.o) {
            liftAlong(scratch_.even(0), e, r.o, ne_);
            e = scratch_.even(0);
        }
        const Sample* o = or0(r.o);
        auto* out = sink(y);
        if (no_ == 0) {
            out[0] = convert(out, e[0]);
            return;
        }
        // Prediction of the odds from the lifted evens, written out with them.
        const long K = n_ - 1;
        out[0] = convert(out, e[0]);
        out[1] = convert(out, add(o[0], K >= 2 ? average(e[0], e[1]) : e[0]));
        // Four taps where k - 3 >= 0 and k + 3 <= K.
        const long interiorEnd = std::clamp((K - 4) / 2 + 1, 1L, no_);
        predictInterleave(out, e, o, 1, interiorEnd);
        for (long j = interiorEnd; j < no_; ++j) {
            out[2 * j] = convert(out, e[j]);
            out[2 * j + 1] = convert(out, add(o[j], 2 * j + 2 <= K ? average(e[j], e[j + 1]) : e[j]));
        }
        if (ne_ > no_) out[2 * no_] = convert(out, e[no_]);
    }
    static Sample convert(const Sample*, Sample v) { return v; }
    static std::int8_t convert(const std::int8_t*, Sample v) { return toByte(v); }

    const Sample* or0(const Sample* p) const { return p ? p : zero(); }

    long n_, m_, ne_, no_;
    const Sample* coarse_ = nullptr;
    LevelDetail* detail_ = nullptr;
    std::vector<Sample> zeros_;
    SplitRows ring_, scratch_;
    Row rows_[kRing];
};

// The samples of a coarser level are the layer seen at that spacing: each
// stands for the 2^reduction x 2^reduction square it starts, so they become
// pixels as they are, and the finer levels are never computed.
template <class Plane>
RgbImage reducedImage(const std::vector<Plane>& planes, int w, int h, bool colour, int reduction) {
    const long gw = ((w - 1) >> reduction) + 1, gh = ((h - 1) >> reduction) + 1;
    RgbImage out;
    out.width = static_cast<int>(gw);
    out.height = static_cast<int>(gh);
    out.pixels.resize(static_cast<std::size_t>(gw) * gh * 3);
    std::vector<std::int8_t> bytes(static_cast<std::size_t>(gw) * planes.size());
    for (long y = 0; y < gh; ++y) {
        for (std::size_t ci = 0; ci < planes.size(); ++ci) {
            const Sample* row = planes[ci].data() + y * gw;
            std::int8_t* to = bytes.data() + ci * gw;
            for (long x = 0; x < gw; ++x) to[x] = toByte(row[x]);
        }
        // Rows are bottom-up in the layer, top-down in the image.
        std::uint8_t* to = out.at(0, static_cast<int>(gh - 1 - y));
        if (colour)
            colourRow(to, bytes.data(), bytes.data() + gw, bytes.data() + 2 * gw, gw);
        else
            greyRow(to, bytes.data(), gw);
    }
    return out;
}

}  // namespace

bool iw44HandWrittenSimd(bool on) {
#ifdef IW44_HAVE_AVX2_CODE
    const bool was = avx2Allowed;
    avx2Allowed = on;
    return was;
#else
    (void)on;
    return false;
#endif
}

RgbImage Iw44Decoder::image(int reduction) const {
    if (!started()) return RgbImage();
    return iw44Image(comp_, info_.width, info_.height, info_.colour, reduction);
}

RgbImage iw44Image(const std::vector<Iw44Component>& components, int w, int h, bool colour, int reduction) {
    const std::size_t count = components.size();
    reduction = std::clamp(reduction, 0, kIw44MaxReduction);
    // Every level but the finest, one component after another.
    // Planes of finished levels: every sample is written before it is read.
    using Plane = std::vector<Sample, UninitialisedAllocator<Sample>>;
    std::vector<Plane> coarse(count);
    Plane finer;
    LevelDetail detail;
    for (std::size_t ci = 0; ci < count; ++ci) {
        const Iw44Component& c = components[ci];
        // The coarsest samples: coefficient 0 of every block.
        const long bw = (w + 31) / 32, bh = (h + 31) / 32;
        coarse[ci].resize(static_cast<std::size_t>(bw * bh));
        for (std::size_t b = 0; b < coarse[ci].size(); ++b) coarse[ci][b] = c.value(b, 0);
        for (int shift = 4; shift >= std::max(1, reduction); --shift) {
            const long gw = ((w - 1) >> shift) + 1, gh = ((h - 1) >> shift) + 1;
            detail.begin(c, w, h, shift);
            LevelSweep sweep(gw, gh);
            finer.resize(static_cast<std::size_t>(gw * gh));
            sweep.run(coarse[ci].data(), detail, [&](long y) { return finer.data() + y * gw; });
            coarse[ci].swap(finer);
        }
    }
    if (reduction > 0) return reducedImage(coarse, w, h, colour, reduction);
    // The finest level of every component in step, so each finished row of
    // pixels is converted while its bytes are still in the cache.
    std::vector<LevelDetail> details(count);
    std::vector<LevelSweep> sweeps;
    for (std::size_t ci = 0; ci < count; ++ci) {
        details[ci].begin(components[ci], w, h, 0);
        sweeps.emplace_back(w, h);
        sweeps[ci].begin(coarse[ci].data(), details[ci]);
    }
    // A step finishes one odd and one even row: a row of bytes for each
    // parity and component.
    std::vector<std::int8_t> bytes(static_cast<std::size_t>(w) * 2 * count);
    auto rowBytes = [&](std::size_t ci, long y) { return bytes.data() + (ci * 2 + static_cast<std::size_t>(y & 1)) * w; };
    RgbImage out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    // Rows are bottom-up in the layer, top-down in the image.
    auto emit = [&](long y) {
        if (y < 0 || y >= h) return;
        std::uint8_t* to = out.at(0, static_cast<int>(h - 1 - y));
        if (colour)
            colourRow(to, rowBytes(0, y), rowBytes(1, y), rowBytes(2, y), w);
        else
            greyRow(to, rowBytes(0, y), w);
    };
    for (long k = 0; k < sweeps[0].stepEnd(); k += 2) {
        for (std::size_t ci = 0; ci < count; ++ci)
            sweeps[ci].step(k, [&](long y) { return rowBytes(ci, y); });
        emit(k - 3);
        emit(k - 6);
    }
    return out;
}

}  // namespace djvu
