#include "plugin/djvu/Iw44.h"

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

void Iw44CodingState::resetSteps() {
    std::copy(std::begin(iw44::kInitialSteps), std::end(iw44::kInitialSteps), step.begin());
    band = 0;
}

void Iw44DenseComponent::init(std::size_t blocks) {
    coef.assign(blocks * 1024, 0);
    nonZero.assign(blocks * 10, 0);
    resetSteps();
}

void Iw44Component::init(std::size_t blocks) {
    nonZeroBits.assign(blocks * 16, 0);
    bandBase.assign(blocks * 10, 0);
    store.clear();
    store.reserve(blocks * 1024 + 1024);
    store.resize(1024, 0);  // the zeros every band without storage reads
    resetSteps();
}

bool Iw44CodingState::bandCodable() const {
    const int from = band == 0 ? 0 : band + 6;
    const int to = band == 0 ? 6 : band + 6;
    for (int e = from; e <= to; ++e)
        if (step[e] > 0 && step[e] < 0x8000) return true;
    return false;
}

void Iw44CodingState::endSlice() {
    const int from = band == 0 ? 0 : band + 6;
    const int to = band == 0 ? 6 : band + 6;
    for (int e = from; e <= to; ++e) step[e] /= 2;
    band = (band + 1) % 10;
}

namespace {

// Decodes one band of every block (the decoder's side of iw44CodeBlockBand,
// same decisions in the same order) working from the non-zero bit index, so
// blocks and buckets without anything to code cost a few bit operations and
// the one decision they need. `Buckets` is the band's bucket count: 1 (bands
// 0-3: 16 bits of one index word), 4 (bands 4-6: one whole word) or 16
// (bands 7-9: four words).
template <int Buckets>
class BandDecoder {
public:
    static constexpr int kWords = Buckets == 16 ? 4 : 1;

    // `valid` has bit i set when coefficient first + i of a bucket has a
    // codable step (0 < step < 0x8000), `steps` gives the step of each; both
    // are the same for every bucket of the band.
    BandDecoder(Iw44Component& c, ZpDecoder& zp, std::uint32_t valid, const std::int32_t* steps) : c_(c), zp_(zp) {
        band_ = c.band;
        first_ = iw44::kBandFirst[band_];
        firstBucket_ = first_ / 16;
        word_ = first_ / 64;
        shift_ = first_ % 64;
        std::uint64_t v = valid;
        if (Buckets > 1) v = v | v << 16 | v << 32 | v << 48;
        valid_ = v;
        for (int i = 0; i < 16; ++i) step_[i] = steps[i];
    }

    void run(std::size_t blocks) {
        ZpDecoder::Local zp(zp_);
        for (std::size_t b = 0; b < blocks; ++b) block(b, zp);
    }

private:
    [[gnu::always_inline]] void block(std::size_t b, ZpDecoder::Local& zp) {
        std::uint64_t* bits = &c_.nonZeroBits[b * 16];
        // Active (non-zero, codable) and potential (zero, codable) coefficients
        // of the band, bit j standing for coefficient first + j.
        std::uint64_t active[kWords], potential[kWords];
        std::uint64_t anyActive = 0, anyPotential = 0;
        for (int w = 0; w < kWords; ++w) {
            std::uint64_t nz = bits[word_ + w];
            if (Buckets == 1) nz = (nz >> shift_) & 0xFFFF;
            active[w] = nz & valid_;
            potential[w] = ~nz & valid_;
            anyActive |= active[w];
            anyPotential |= potential[w];
        }
        if (!anyActive) {
            // Nothing to refine. A block band of 16 buckets is one decision
            // away from being done.
            if (!anyPotential) return;
            if (Buckets == 16 && !zp.decode(c_.bucketsCtx)) return;
            if (Buckets == 4) {
                // All zero with all-zero parents (common on a sparse page):
                // four decisions in the context of no non-zero parent,
                // usually all "no".
                const int t = 4 * firstBucket_;
                if (((bits[t >> 6] >> (t & 63)) & 0xFFFF) == 0 && zp.decodeZeros(c_.coefCtx[band_][0], 4)) return;
            }
            activate(b, bits, potential, active, 0, zp);
            return;
        }
        if (anyPotential) activate(b, bits, potential, active, 4, zp);
        refine(b, bits, active, zp);
    }

    // Set bits of a 16-bit value (no population-count instruction is
    // assumed of the target).
    static int bitCount16(std::uint32_t v) {
        v = v - ((v >> 1) & 0x5555);
        v = (v & 0x3333) + ((v >> 2) & 0x3333);
        v = (v + (v >> 4)) & 0x0F0F;
        return static_cast<int>((v + (v >> 8)) & 0x1F);
    }

    static std::uint32_t bucketOf(const std::uint64_t* words, int k) {
        return static_cast<std::uint32_t>(words[k >> 2] >> (16 * (k & 3))) & 0xFFFF;
    }

    // Which potential buckets hold newly active coefficients, then which of
    // their coefficients; `activeBase` is 4 when the block band has active
    // coefficients, else 0. A bucket's activate contexts depend on whether
    // the bucket itself has active coefficients.
    [[gnu::always_inline]] void activate(std::size_t b, std::uint64_t* bits, const std::uint64_t* potential,
                                         const std::uint64_t* active, int activeBase, ZpDecoder::Local& zp) {
        std::uint32_t decodeBucket = 0;
        ZpContext* coefCtx = c_.coefCtx[band_];
        for (int k = 0; k < Buckets; ++k) {
            if (!bucketOf(potential, k)) continue;
            int n = activeBase;
            if (band_ > 0) {
                // Non-zero coefficients among 4j .. 4j + 3, j the bucket's
                // number (all four count as three), by the four index bits.
                static constexpr std::uint8_t kNonZeros[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 3};
                const int t = 4 * (firstBucket_ + k);
                n += kNonZeros[(bits[t >> 6] >> (t & 63)) & 0xF];
            }
            if (zp.decode(coefCtx[n])) decodeBucket |= 1u << k;
        }
        while (decodeBucket) {
            const int k = __builtin_ctz(decodeBucket);
            decodeBucket &= decodeBucket - 1;
            const int base = bucketOf(active, k) ? 8 : 0;
            std::uint32_t pot = bucketOf(potential, k);
            int np = bitCount16(pot);
            std::int32_t* q = nullptr;
            while (pot) {
                const int i = __builtin_ctz(pot);
                pot &= pot - 1;
                if (zp.decode(c_.activateCtx[base + (np < 7 ? np : 7)])) {
                    const int negative = zp.decodeRaw();
                    const std::int32_t v = (3 * step_[i]) / 2;
                    if (!q) q = c_.bandStorage(b, band_) + first_ + k * 16;
                    q[i] = negative ? -v : v;
                    // The index follows every change at once, so a chunk
                    // that fails half-way leaves it true to the coefficients.
                    const int at = first_ + k * 16 + i;
                    bits[at >> 6] |= std::uint64_t{1} << (at & 63);
                    np = 0;
                }
                if (np > 0) --np;
            }
        }
    }

    // Refines the coefficients that were active before this band started.
    [[gnu::always_inline]] void refine(std::size_t b, std::uint64_t* bits, const std::uint64_t* active, ZpDecoder::Local& zp) {
        std::int32_t* q = c_.store.data() + c_.bandBase[b * 10 + static_cast<std::size_t>(band_)] + first_;
        for (int w = 0; w < kWords; ++w) {
            std::uint64_t act = active[w];
            while (act) {
                const int j = w * 64 + __builtin_ctzll(act);
                const int at = first_ + j;
                act &= act - 1;
                const std::int32_t s = step_[at & 15];
                std::int32_t& slot = q[j];
                const bool negative = slot < 0;
                std::int32_t m = negative ? -slot : slot;
                const int bit = m <= 3 * s ? zp.decode(c_.increaseCtx) : zp.decodeRaw();
                if (s == 1) {
                    if (!bit) m -= 1;
                } else {
                    m = bit ? m + s / 2 : m - s / 2;
                }
                slot = negative ? -m : m;
                if (m == 0) bits[at >> 6] &= ~(std::uint64_t{1} << (at & 63));
            }
        }
    }

    Iw44Component& c_;
    ZpDecoder& zp_;
    int band_ = 0, first_ = 0, firstBucket_ = 0, word_ = 0, shift_ = 0;
    std::uint64_t valid_ = 0;
    std::int32_t step_[16] = {};
};

}  // namespace

void iw44DecodeBand(Iw44Component& c, ZpDecoder& zp, std::size_t blocks) {
    const int band = c.band;
    std::int32_t steps[16];
    std::uint32_t valid = 0;
    if (band == 0) {
        for (int i = 0; i < 16; ++i) {
            steps[i] = c.step[iw44::stepEntry(i)];
            if (steps[i] > 0 && steps[i] < 0x8000) valid |= 1u << i;
        }
    } else {
        const std::int32_t s = c.step[band + 6];
        for (int i = 0; i < 16; ++i) steps[i] = s;
        valid = (s > 0 && s < 0x8000) ? 0xFFFF : 0;
    }
    if (!valid) return;
    const int buckets = (iw44::kBandFirst[band + 1] - iw44::kBandFirst[band]) / 16;
    if (buckets == 1)
        BandDecoder<1>(c, zp, valid, steps).run(blocks);
    else if (buckets == 4)
        BandDecoder<4>(c, zp, valid, steps).run(blocks);
    else
        BandDecoder<16>(c, zp, valid, steps).run(blocks);
}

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
        if (info.width > maxWidth_ || info.height > maxHeight_) fail("IW44 layer is larger than the page");
        if (static_cast<std::uint64_t>(info.width) * info.height > limits::kMaxIw44Pixels) fail("IW44 image too large");
        pos = 9;
        info_ = info;
        delay_ = info.delay;
        blocksWide_ = (info.width + 31) / 32;
        blocksHigh_ = (info.height + 31) / 32;
        comp_.assign(info.colour ? 3 : 1, Iw44Component{});
        for (auto& c : comp_) c.init(static_cast<std::size_t>(blocksWide_) * blocksHigh_);
    }
    ZpDecoder zp(data + pos, size - pos);
    lastChunkUse_ = Iw44ChunkUse{size - pos, 0};
    const std::size_t blocks = static_cast<std::size_t>(blocksWide_) * blocksHigh_;
    ++chunks_;
    for (int s = 0; s < slices; ++s) {
        const int present = (!info_.colour || delay_ > 0) ? 1 : 3;
        for (int ci = 0; ci < present; ++ci) {
            Iw44Component& c = comp_[ci];
            if (c.bandCodable()) iw44DecodeBand(c, zp, blocks);
        }
        for (int ci = 0; ci < present; ++ci) comp_[ci].endSlice();
        if (delay_ > 0) --delay_;
        ++slices_;
    }
    lastChunkUse_.bytesRead = (zp.bitsRead() + 7) / 8;
}

}  // namespace djvu
