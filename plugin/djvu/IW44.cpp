/*
 * Decodes IW44 wavelet coefficients chunk by chunk into per-component coefficient arrays, with a
 * bit index marking which coefficients are non-zero. Iw44Decoder::decodeChunk checks the serial
 * and reads the header on chunk 0. Then, for each slice, it runs a BandDecoder over every block of
 * each present component and calls endSlice. Components keep their coefficients, index, steps,
 * band and ZP contexts across chunks, so chunks must come in serial order.
 */
#include "plugin/djvu/IW44.h"

#include <algorithm>

namespace djvu {

namespace iw44 {

// Maps coefficient index i (0 to 1023) to one of 16 step entries: indices 0-15 use entries 0 to 6
// (i = 9 gives 5), and entries 7 to 15 each cover a run of higher indices.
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

// Built once, on first call. It splits each index's bits into a 5-bit row and a 5-bit column: i =
// 1 gives row 0, column 16; i = 2 gives row 16, column 0; i = 3 gives row 16, column 16.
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

// Each block gets 1024 zeroed coefficients and 16 index words, so 1024 bits, one per coefficient.
// The steps and band restart.
void Iw44Component::init(std::size_t blocks) {
    coef.assign(blocks * 1024, 0);
    nonZero.assign(blocks * 10, 0);
    nonZeroBits.assign(blocks * 16, 0);
    std::copy(std::begin(iw44::kInitialSteps), std::end(iw44::kInitialSteps), step.begin());
    band = 0;
}

// Band 0 owns step entries 0 to 6, and band b owns entry b + 6 alone. A band is codable while any
// owned step lies in 1 to 0x7FFF, so once halving brings every owned step to 0 the band stays
// skipped.
bool Iw44Component::bandCodable() const {
    const int from = band == 0 ? 0 : band + 6;
    const int to = band == 0 ? 6 : band + 6;
    for (int e = from; e <= to; ++e)
        if (step[e] > 0 && step[e] < 0x8000) return true;
    return false;
}

// A step of 1 halves to 0. A step at or above 0x8000 becomes codable once halved below it. The
// band wraps from 9 to 0.
void Iw44Component::endSlice() {
    const int from = band == 0 ? 0 : band + 6;
    const int to = band == 0 ? 6 : band + 6;
    for (int e = from; e <= to; ++e) step[e] /= 2;
    band = (band + 1) % 10;
}

namespace {

// Decodes one block band (the decoder's side of iw44CodeBlockBand, same
// decisions in the same order) working from the non-zero bit index: blocks
// and buckets without anything to code cost a few bit operations.
// `valid` has bit i set when coefficient first + i has a codable step
// (0 < step < 0x8000); `steps` gives the step of each of them.
class BandDecoder {
public:
    BandDecoder(Iw44Component& c, ZPDecoder& zp) : c_(c), zp_(zp) {
        band_ = c.band;
        first_ = iw44::kBandFirst[band_];
        buckets_ = (iw44::kBandFirst[band_ + 1] - first_) / 16;
        firstBucket_ = first_ / 16;
        if (band_ == 0) {
            for (int i = 0; i < 16; ++i) {
                step_[i] = c.step[iw44::stepEntry(i)];
                if (step_[i] > 0 && step_[i] < 0x8000) valid_ |= 1u << i;
            }
        } else {
            const std::int32_t s = c.step[band_ + 6];
            for (int i = 0; i < 16; ++i) step_[i] = s;
            valid_ = (s > 0 && s < 0x8000) ? 0xFFFF : 0;
        }
    }
    // False when no coefficient of the band can be coded.
    bool any() const { return valid_ != 0; }

    // Active and potential sets are taken before anything is decoded, so coefficients activated
    // below are not refined in the same pass. A block with neither set reads no decision.
    void block(std::size_t b) {
        std::uint64_t* bits = &c_.nonZeroBits[b * 16];
        std::uint16_t active[16], potential[16];
        bool anyActive = false, anyPotential = false;
        for (int k = 0; k < buckets_; ++k) {
            const std::uint32_t nz = bucketBits(bits, firstBucket_ + k);
            active[k] = static_cast<std::uint16_t>(nz & valid_);
            potential[k] = static_cast<std::uint16_t>(~nz & valid_);
            anyActive |= active[k] != 0;
            anyPotential |= potential[k] != 0;
        }
        if (!anyActive && !anyPotential) return;
        std::int32_t* q = &c_.coef[b * 1024 + first_];
        // When every bucket is potential-only and the band has 16 buckets, one bucketsCtx decision
        // says whether the block changes at all.
        if (anyPotential && (buckets_ < 16 || anyActive || zp_.decode(c_.bucketsCtx))) {
            // Which potential buckets hold newly active coefficients.
            std::uint16_t decodeBucket = 0;
            for (int k = 0; k < buckets_; ++k) {
                if (!potential[k]) continue;
                int n = 0;
                if (band_ > 0) {
                    // Zero coefficients among 4j .. 4j + 3, j the bucket's number.
                    const int t = 4 * (firstBucket_ + k);
                    // t is a multiple of 4, so the four index bits never straddle two words. For
                    // example, one non-zero among the four gives n = 3, and active coefficients
                    // add 4, so n = 7.
                    n = 4 - __builtin_popcountll((bits[t >> 6] >> (t & 63)) & 0xF);
                    if (n == 4) n = 3;
                }
                if (anyActive) n += 4;
                if (zp_.decode(c_.coefCtx[band_][n])) decodeBucket |= static_cast<std::uint16_t>(1u << k);
            }
            for (int k = 0; k < buckets_; ++k) {
                if (!(decodeBucket >> k & 1)) continue;
                std::uint32_t pot = potential[k];
                int np = __builtin_popcount(pot);
                const int base = anyActive ? 8 : 0;
                while (pot) {
                    const int i = __builtin_ctz(pot);
                    pot &= pot - 1;
                    // The context is the remaining potential count, capped at 7, plus 8 when the
                    // block band has active coefficients. A hit resets the count to 0; a miss
                    // lowers it.
                    if (zp_.decode(c_.activateCtx[base + (np < 7 ? np : 7)])) {
                        const int negative = zp_.decodeRaw();
                        // New coefficients start at one and a half steps: step 8 gives ±12.
                        const std::int32_t v = (3 * step_[i]) / 2;
                        q[k * 16 + i] = negative ? -v : v;
                        // The index follows every change at once, so a chunk
                        // that fails half-way leaves it true to the coefficients.
                        setBits(bits, firstBucket_ + k, 1u << i, 0);
                        np = 0;
                    }
                    if (np > 0) --np;
                }
            }
        }
        if (!anyActive) return;
        for (int k = 0; k < buckets_; ++k) {
            std::uint32_t act = active[k];
            while (act) {
                const int i = __builtin_ctz(act);
                act &= act - 1;
                const std::int32_t s = step_[i];
                std::int32_t& slot = q[k * 16 + i];
                const bool negative = slot < 0;
                std::int32_t m = negative ? -slot : slot;
                // For example, m = 12 with s = 4 gives 14 or 10. With a step of 1, a 0 bit lowers
                // m by 1.
                const int bit = m <= 3 * s ? zp_.decode(c_.increaseCtx) : zp_.decodeRaw();
                if (s == 1) {
                    if (!bit) m -= 1;
                } else {
                    m = bit ? m + s / 2 : m - s / 2;
                }
                slot = negative ? -m : m;
                // A coefficient refined to zero leaves the index, so later passes treat it as
                // potential.
                if (m == 0) setBits(bits, firstBucket_ + k, 0, 1u << i);
            }
        }
    }

private:
    // Each index word holds four 16-bit buckets: bucket 5 is bits 16 to 31 of word 1.
    static std::uint32_t bucketBits(const std::uint64_t* bits, int bucket) {
        return static_cast<std::uint32_t>(bits[bucket >> 2] >> (16 * (bucket & 3))) & 0xFFFF;
    }
    static void setBits(std::uint64_t* bits, int bucket, std::uint32_t set, std::uint32_t clear) {
        const int shift = 16 * (bucket & 3);
        bits[bucket >> 2] = (bits[bucket >> 2] | (std::uint64_t{set} << shift)) & ~(std::uint64_t{clear} << shift);
    }

    Iw44Component& c_;
    ZPDecoder& zp_;
    int band_ = 0, first_ = 0, buckets_ = 0, firstBucket_ = 0;
    std::uint32_t valid_ = 0;
    std::int32_t step_[16] = {};
};

}  // namespace

void Iw44Decoder::decodeChunk(const std::uint8_t* data, std::size_t size) {
    if (size < 2) fail("IW44 chunk too short");
    const int serial = data[0];
    const int slices = data[1];
    std::size_t pos = 2;
    // chunks_ counts chunks taken, so a repeated, skipped or header-less first chunk is refused.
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
        if (info.width > maxWidth_ || info.height > maxHeight_) fail("IW44 layer is larger than the page");
        if (static_cast<std::uint64_t>(info.width) * info.height > limits::kMaxIw44Pixels) fail("IW44 image too large");
        pos = 9;
        info_ = info;
        delay_ = info.delay;
        // A width of 100 gives 4 blocks.
        blocksWide_ = (info.width + 31) / 32;
        blocksHigh_ = (info.height + 31) / 32;
        comp_.assign(info.colour ? 3 : 1, Iw44Component{});
        for (auto& c : comp_) c.init(static_cast<std::size_t>(blocksWide_) * blocksHigh_);
    }
    ZPDecoder zp(data + pos, size - pos);
    const std::size_t blocks = static_cast<std::size_t>(blocksWide_) * blocksHigh_;
    // The chunk is counted before decoding, so a throw part-way still advances the expected
    // serial.
    ++chunks_;
    for (int s = 0; s < slices; ++s) {
        // While delay_ is above 0, only the first component is decoded and advanced.
        const int present = (!info_.colour || delay_ > 0) ? 1 : 3;
        for (int ci = 0; ci < present; ++ci) {
            Iw44Component& c = comp_[ci];
            if (!c.bandCodable()) continue;
            BandDecoder band(c, zp);
            if (!band.any()) continue;
            for (std::size_t b = 0; b < blocks; ++b) band.block(b);
        }
        // Every present component advances each slice, including those whose band was uncodable.
        for (int ci = 0; ci < present; ++ci) comp_[ci].endSlice();
        if (delay_ > 0) --delay_;
        ++slices_;
    }
}

}  // namespace djvu
