// IW44: wavelet-coded colour and greyscale images, coded as slices spread
// over one or more chunks and refined progressively.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "plugin/djvu/Error.h"
#include "plugin/djvu/Image.h"
#include "plugin/djvu/ZpDecoder.h"

namespace djvu {

namespace iw44 {
constexpr int kBandFirst[11] = {0, 16, 32, 48, 64, 128, 192, 256, 512, 768, 1024};
constexpr std::int32_t kInitialSteps[16] = {0x04000, 0x08000, 0x08000, 0x10000, 0x10000, 0x10000, 0x20000, 0x20000,
                                            0x20000, 0x40000, 0x40000, 0x40000, 0x80000, 0x40000, 0x40000, 0x80000};
// Step-table entry of each coefficient index.
int stepEntry(int i);
// Position of coefficient i inside its 32 x 32 block (row counted upward).
struct Place {
    std::uint8_t row;
    std::uint8_t col;
};
const std::array<Place, 1024>& placement();
}  // namespace iw44

// What both sides of the coding keep per component besides the
// coefficients: the quantisation steps, the band the next slice codes and
// the adaptive contexts.
struct Iw44CodingState {
    std::array<std::int32_t, 16> step;
    int band = 0;
    ZpContext bucketsCtx = 0;
    ZpContext coefCtx[10][8] = {};
    ZpContext activateCtx[16] = {};
    ZpContext increaseCtx = 0;

    // Initial steps, band 0 (the contexts keep their values).
    void resetSteps();
    // False when no coefficient of the current band can be coded (every
    // step is zero or still too large): the slice skips the component.
    bool bandCodable() const;
    // Halves the step entries of the current band and moves to the next band.
    void endSlice();
};

// Coefficients held densely, 1024 per block: the encoder's side, which
// knows every coefficient anyway.
struct Iw44DenseComponent : Iw44CodingState {
    std::vector<std::int32_t> coef;  // 1024 per block, blocks from the bottom-left
    // Per block and band: may hold a non-zero coefficient. Lets all-zero
    // block bands skip reading their coefficients.
    std::vector<std::uint8_t> nonZero;

    void init(std::size_t blocks);
};

// The decoder's coefficients. Each band of a block gets storage when its
// first coefficient becomes non-zero, so a sparse page touches little
// memory, and a block's coefficients lie in at most ten runs for readers.
struct Iw44Component : Iw44CodingState {
    // Bit i % 64 of word block * 16 + i / 64 is set when coefficient i of
    // the block is non-zero; flags and contexts come from these 128 bytes a
    // block instead of the coefficients.
    std::vector<std::uint64_t> nonZeroBits;
    // Per block and band: where coefficient i of that band of the block is,
    // as `store[base + i]`. Bands without storage have base 0, which lands
    // in the 1024 zeros at the start of `store`.
    std::vector<std::uint32_t> bandBase;
    // The zeros, then the bands' coefficients in the order they were made.
    // Capacity for every band of the layer is reserved up front (address
    // space only, touched as bands are made), so storage never moves and
    // never exceeds the dense size.
    std::vector<std::int32_t> store;

    void init(std::size_t blocks);
    // Coefficient i (0 .. 1023) of a block. Readers outside the decoding
    // ask through this and find the non-zero ones through nonZeroBits.
    std::int32_t value(std::size_t block, int i) const {
        return store[bandBase[block * 10 + kBandOfBucket[i >> 4]] + static_cast<std::size_t>(i)];
    }
    // Coefficients of band b of a block as `p[i]` (i inside the band), or
    // null while the band has never held a non-zero coefficient.
    const std::int32_t* bandValues(std::size_t block, int b) const {
        const std::uint32_t base = bandBase[block * 10 + static_cast<std::size_t>(b)];
        return base ? store.data() + base : nullptr;
    }
    // Storage of band b of a block, made on demand: coefficient i of the
    // block (i inside the band) is at the returned pointer [i].
    std::int32_t* bandStorage(std::size_t block, int b) {
        std::uint32_t& base = bandBase[block * 10 + static_cast<std::size_t>(b)];
        if (base == 0) {
            const int first = iw44::kBandFirst[b];
            const std::size_t count = static_cast<std::size_t>(iw44::kBandFirst[b + 1] - first);
            if (store.size() + count > store.capacity()) store.reserve(bandBase.size() / 10 * 1024 + 1024);
            base = static_cast<std::uint32_t>(store.size() - static_cast<std::size_t>(first));
            store.resize(store.size() + count, 0);
        }
        return store.data() + base;
    }

    // Band of each bucket of 16 coefficients.
    static constexpr std::uint8_t kBandOfBucket[64] = {0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6,
                                                       7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                                       8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                       9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
};

// Codes one block band. `Coder::bit(ctx, want)` and `Coder::raw(want)`
// return a decision: the decoder ignores `want`, the encoder codes it.
// `truth` holds the encoder's exact coefficients (null when decoding).
template <class Coder>
void iw44CodeBlockBand(Iw44DenseComponent& c, std::size_t block, const std::int32_t* truth, int band, Coder& coder) {
    std::int32_t* q = &c.coef[block * 1024];
    std::uint8_t& nonZero = c.nonZero[block * 10 + band];
    const int first = iw44::kBandFirst[band];
    const int last = iw44::kBandFirst[band + 1];
    const int count = last - first;
    // Step of each coefficient: one for the whole band except in band 0.
    std::int32_t bandZeroSteps[16];
    const std::int32_t bandStep = band > 0 ? c.step[band + 6] : 0;
    if (band > 0) {
        if (bandStep <= 0 || bandStep >= 0x8000) return;
    } else {
        for (int i = 0; i < 16; ++i) bandZeroSteps[i] = c.step[iw44::stepEntry(i)];
    }
    auto stepAt = [&](int i) { return band > 0 ? bandStep : bandZeroSteps[i]; };
    // Preliminary flags: 1 active, 2 potential. A band whose coefficients are
    // all zero and share one step is uniformly potential: no flags are read.
    std::uint8_t flag[256];
    std::uint8_t bucketFlag[16] = {};
    bool anyActive = false, anyPotential = false;
    const int buckets = count / 16;
    const int firstBucket = first / 16;
    const bool uniform = !nonZero && band > 0;
    if (uniform) {
        for (int b = 0; b < buckets; ++b) bucketFlag[b] = 2;
        anyPotential = true;
    } else {
        for (int i = 0; i < count; ++i) {
            const std::int32_t s = stepAt(i);
            std::uint8_t f = 0;
            if (s > 0 && s < 0x8000) f = (nonZero && q[first + i] != 0) ? 1 : 2;
            flag[i] = f;
            bucketFlag[i >> 4] |= f;
        }
        for (int b = 0; b < buckets; ++b) {
            anyActive |= (bucketFlag[b] & 1) != 0;
            anyPotential |= (bucketFlag[b] & 2) != 0;
        }
    }
    if (!anyActive && !anyPotential) return;
    auto flagAt = [&](int i) -> std::uint8_t { return uniform ? 2 : flag[i]; };

    auto wantActivate = [&](int i) { return truth && (truth[first + i] >= stepAt(i) || truth[first + i] <= -stepAt(i)); };

    bool codeBuckets = true;
    if (buckets == 16 && !anyActive) {
        int want = 0;
        if (truth)
            for (int i = 0; i < count && !want; ++i) want = flagAt(i) == 2 && wantActivate(i);
        codeBuckets = coder.bit(c.bucketsCtx, want) != 0;
    }
    std::uint8_t decodeBucket[16] = {};
    if (codeBuckets && anyPotential) {
        for (int b = 0; b < buckets; ++b) {
            if (!(bucketFlag[b] & 2)) continue;
            // Context: how many of the coefficients 4j .. 4j + 3 (j the
            // bucket's number in the block) are non-zero, at most 3; a
            // second set when the block band holds active coefficients.
            int n = 0;
            if (band > 0) {
                const int t = 4 * (firstBucket + b);
                for (int k = 0; k < 4; ++k) n += q[t + k] != 0 ? 1 : 0;
                if (n == 4) n = 3;
            }
            if (anyActive) n += 4;
            int want = 0;
            if (truth)
                for (int i = b * 16; i < b * 16 + 16 && !want; ++i) want = flagAt(i) == 2 && wantActivate(i);
            decodeBucket[b] = static_cast<std::uint8_t>(coder.bit(c.coefCtx[band][n], want));
        }
        for (int b = 0; b < buckets; ++b) {
            if (!decodeBucket[b]) continue;
            int np = 0;
            for (int i = b * 16; i < b * 16 + 16; ++i) np += flagAt(i) == 2 ? 1 : 0;
            for (int i = b * 16; i < b * 16 + 16; ++i) {
                if (flagAt(i) != 2) continue;
                // A second set of contexts when the bucket itself (not the
                // block band) holds active coefficients.
                const int ctx = ((bucketFlag[b] & 1) ? 8 : 0) + (np < 7 ? np : 7);
                if (coder.bit(c.activateCtx[ctx], wantActivate(i) ? 1 : 0)) {
                    const int negative = coder.raw(truth && truth[first + i] < 0 ? 1 : 0);
                    const std::int32_t v = (3 * stepAt(i)) / 2;
                    q[first + i] = negative ? -v : v;
                    nonZero = 1;
                    np = 0;
                }
                if (np > 0) --np;
            }
        }
    }
    if (!anyActive) return;
    for (int i = 0; i < count; ++i) {
        if (flag[i] != 1) continue;
        const std::int32_t s = stepAt(i);
        std::int32_t v = q[first + i];
        const bool negative = v < 0;
        std::int32_t m = negative ? -v : v;
        int want = 0;
        if (truth) {
            const std::int32_t t = truth[first + i];
            want = (t < 0 ? -t : t) >= m ? 1 : 0;
        }
        const int bit = m <= 3 * s ? coder.bit(c.increaseCtx, want) : coder.raw(want);
        if (s == 1) {
            if (!bit) m -= 1;
        } else {
            m = bit ? m + s / 2 : m - s / 2;
        }
        q[first + i] = negative ? -m : m;
    }
}

struct Iw44Info {
    bool colour = false;
    int major = 0;
    int minor = 0;
    int width = 0;
    int height = 0;
    int delay = 0;
};

// Decodes the current band of a component in every block: one slice's
// work for that component.
void iw44DecodeBand(Iw44Component& c, ZpDecoder& zp, std::size_t blocks);

// How much of a chunk's coded data (after its header) the decoder read.
// Data read by the rules it was written with ends within the coder's
// look-ahead of its length (plus the 0xFF bytes an encoder may leave off
// the end); misread data runs far past it or stops far short.
struct Iw44ChunkUse {
    std::size_t codedBytes = 0;
    std::size_t bytesRead = 0;
};

// Decodes the chunks of one IW44 layer, one after another; the image can be
// reconstructed after any of them.
class Iw44Decoder {
public:
    // Throws DecodeError; after an error the layer keeps what it had.
    void decodeChunk(const std::uint8_t* data, std::size_t size);
    // Rejects layers larger than this (checked on the first chunk's header).
    void limitSize(int maxWidth, int maxHeight) {
        maxWidth_ = maxWidth;
        maxHeight_ = maxHeight;
    }
    bool started() const { return chunks_ > 0; }
    const Iw44Info& info() const { return info_; }
    int chunks() const { return chunks_; }
    int slices() const { return slices_; }
    const Iw44ChunkUse& lastChunkUse() const { return lastChunkUse_; }
    // The layer at full size, or at 1 / 2^reduction of it (sizes rounded
    // up) computed from the coarser levels alone.
    RgbImage image(int reduction = 0) const;
    // Grey levels of the reconstruction (luminance for colour images).
    const std::vector<Iw44Component>& components() const { return comp_; }

private:
    Iw44Info info_;
    int chunks_ = 0;
    int slices_ = 0;
    int delay_ = 0;
    int blocksWide_ = 0;
    int blocksHigh_ = 0;
    int maxWidth_ = 0xFFFF;
    int maxHeight_ = 0xFFFF;
    Iw44ChunkUse lastChunkUse_;
    std::vector<Iw44Component> comp_;
};

// Reconstruction shared with the encoder: coefficients of one component to
// samples (bottom-up rows, 6 fractional bits).
void iw44Reconstruct(const std::vector<std::int32_t>& coef, int width, int height, std::vector<std::int32_t>& plane);
void iw44InverseTransform(std::int32_t* plane, int width, int height);
void iw44ForwardTransform(std::int32_t* plane, int width, int height);
// Samples of the components to RGB (rows from the top).
RgbImage iw44ToRgb(const std::vector<std::vector<std::int32_t>>& planes, int width, int height, bool colour);
// The coarsest reduction: one sample per 32 x 32 block.
constexpr int kIw44MaxReduction = 5;
// The decoder's reconstruction: what iw44Reconstruct and iw44ToRgb make of
// the same coefficients, computed without a full plane of them. With a
// reduction r > 0, the inverse transform stops at sample spacing 2^r and the
// image is those samples: ((width - 1) >> r) + 1 by ((height - 1) >> r) + 1.
RgbImage iw44Image(const std::vector<Iw44Component>& components, int width, int height, bool colour, int reduction = 0);
// Turns the hand-written vector code of the reconstruction on or off (it is
// on where the processor has it), so tests can check both paths; returns
// the previous setting.
bool iw44HandWrittenSimd(bool on);

}  // namespace djvu
