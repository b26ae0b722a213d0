/*
 * Tests the IW44 wavelet codec by checking each layer against a straightforward reference. The
 * forward and inverse transforms must undo each other exactly. The library's reconstruction and
 * colour conversion must match the reimplementation in namespace plain, fed by randomCoefficients
 * over kCoefficientCases. The decoder's sparse coefficient store must match plainCoefficients,
 * which decodes chunk by chunk with the coding routine the encoder shares. decodeAll and
 * plainCoefficients both swallow DecodeError, so intact and damaged streams can be compared. The
 * remaining tests cover round trips, flat images, growing quality and rejected headers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "plugin/djvu/IW44.h"
#include "plugin/djvuenc/IW44Encoder.h"
#include "tests/plugin/djvu/TestImages.h"

namespace djvu {
namespace {

using testing::makePhoto;
using testing::psnr;

// Values in [-8192, 8192) on sizes from 1x1 up to ones that are not multiples of 32 must come back
// bit for bit after forward then inverse, so the pair is lossless integer lifting.
TEST(IW44, TransformPairIsExact) {
    std::mt19937 rng(2);
    for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {37, 5}, {64, 64}, {100, 70}}) {
        std::vector<std::int32_t> plane(static_cast<std::size_t>(w) * h);
        for (auto& v : plane) v = static_cast<std::int32_t>(rng() % 16384) - 8192;
        auto copy = plane;
        iw44ForwardTransform(copy.data(), w, h);
        iw44InverseTransform(copy.data(), w, h);
        EXPECT_EQ(copy, plane) << w << "x" << h;
    }
}

// The reconstruction written plainly from its definition: placement into a
// cleared plane, then for s = 16 .. 1 every column and every row through the
// 1-D step, then rounding and colour conversion pixel by pixel. The library's
// fast version must agree with it exactly, hostile values (wrap-around
// modulo 2^32) included.
namespace plain {
// Goes through uint32 so a 64-bit intermediate is reduced modulo 2^32 without signed overflow,
// giving the result 32-bit arithmetic would wrap to.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// Neighbours outside the line read as zero, which is how the four-tap filter gets its missing
// samples at the ends.
std::int32_t at(const std::vector<std::int32_t>& c, long k) { return k < 0 || k >= static_cast<long>(c.size()) ? 0 : c[k]; }
// One inverse lifting pass: evens are updated from odd neighbours first, then odds are predicted
// from the updated evens; swapping the loops would read stale evens.
void inverseLine(std::vector<std::int32_t>& c) {
    const long K = static_cast<long>(c.size()) - 1;
    auto taps = [&](long k, std::int64_t r, int n) {
        // Computes 9*(c[k-1]+c[k+1]) - (c[k-3]+c[k+3]) + r, wrapped, then shifted right by n; e.g.
        // neighbours 32, 32 and outer 0, 0 with r=16, n=5 give (576+16)>>5 = 18.
        return wrap(9 * (std::int64_t{at(c, k - 1)} + at(c, k + 1)) - (std::int64_t{at(c, k - 3)} + at(c, k + 3)) + r) >> n;
    };
    for (long k = 0; k <= K; k += 2) c[k] = wrap(std::int64_t{c[k]} - taps(k, 16, 5));
    for (long k = 1; k <= K; k += 2) {
        // The four-tap prediction is used only when k-3 and k+3 both lie inside; otherwise the
        // rounded average of the two neighbours, or for a last odd sample with no right neighbour
        // the left one alone. With 5 samples (K=4), k=1 and k=3 both take the average.
        if (k - 3 >= 0 && k + 3 <= K)
            c[k] = wrap(std::int64_t{c[k]} + taps(k, 8, 4));
        else if (k + 1 <= K)
            c[k] = wrap(std::int64_t{c[k]} + (wrap(std::int64_t{c[k - 1]} + c[k + 1] + 1) >> 1));
        else
            c[k] = wrap(std::int64_t{c[k]} + c[k - 1]);
    }
}
// bw is blocks per row, width rounded up to 32; e.g. w=33 gives bw=2.
std::vector<std::int32_t> reconstruct(const std::vector<std::int32_t>& coef, int w, int h) {
    std::vector<std::int32_t> p(static_cast<std::size_t>(w) * h, 0);
    const int bw = (w + 31) / 32;
    // Block b sits at column b%bw and row b/bw; placement() maps each of its 1024 indices to a
    // spot in the 32x32 block, and spots past w or h in edge blocks are dropped.
    for (std::size_t b = 0; b < coef.size() / 1024; ++b)
        for (int i = 0; i < 1024; ++i) {
            const int x = static_cast<int>(b % bw) * 32 + iw44::placement()[i].col;
            const int y = static_cast<int>(b / bw) * 32 + iw44::placement()[i].row;
            if (x < w && y < h) p[static_cast<std::size_t>(y) * w + x] = coef[b * 1024 + i];
        }
    // Scales 16, 8, 4, 2, 1: at each, every column then every row of the step-s grid is inverted;
    // e.g. h=5, s=2 gives column lines of y = 0, 2, 4.
    for (int s = 16; s >= 1; s >>= 1) {
        for (int x = 0; x < w; x += s) {
            std::vector<std::int32_t> line;
            for (int y = 0; y < h; y += s) line.push_back(p[static_cast<std::size_t>(y) * w + x]);
            inverseLine(line);
            for (int y = 0, k = 0; y < h; y += s, ++k) p[static_cast<std::size_t>(y) * w + x] = line[k];
        }
        for (int y = 0; y < h; y += s) {
            std::vector<std::int32_t> line;
            for (int x = 0; x < w; x += s) line.push_back(p[static_cast<std::size_t>(y) * w + x]);
            inverseLine(line);
            for (int x = 0, k = 0; x < w; x += s, ++k) p[static_cast<std::size_t>(y) * w + x] = line[k];
        }
    }
    return p;
}
// Rows are read bottom-up: output row y comes from plane row h-1-y.
RgbImage toRgb(const std::vector<std::vector<std::int32_t>>& planes, int w, int h) {
    RgbImage out(w, h);
    // Adds 32 and shifts right by 6, a rounded divide by 64, then clamps to [-128, 127].
    auto byte = [](std::int32_t v) { return std::clamp(wrap(std::int64_t{v} + 32) >> 6, -128, 127); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(h - 1 - y) * w + x;
            std::uint8_t* d = out.at(x, y);
            if (planes.size() == 1) {
                // Grey output is 127 minus the value, so -128 maps to 255.
                d[0] = d[1] = d[2] = static_cast<std::uint8_t>(127 - byte(planes[0][i]));
                continue;
            }
            // Example: luminance byte 0 becomes Y=128; with cb=0, cr=10 the pixel is red 143,
            // green 128-(30>>2)=121, blue 128.
            const int Y = byte(planes[0][i]) + 128, cb = byte(planes[1][i]), cr = byte(planes[2][i]);
            d[0] = static_cast<std::uint8_t>(std::clamp(Y + ((3 * cr) >> 1), 0, 255));
            d[1] = static_cast<std::uint8_t>(std::clamp(Y - ((cb + 3 * cr) >> 2), 0, 255));
            d[2] = static_cast<std::uint8_t>(std::clamp(Y + ((7 * cb) >> 2), 0, 255));
        }
    return out;
}
}  // namespace plain

// Random coefficients, dense and sparse, on sizes that cut blocks in every
// way; the last cases wrap around.
struct CoefficientCase {
    int w, h;
    int range;    // coefficients drawn from [-range, range)
    int density;  // one coefficient in `density` is non-zero
};
// Sizes include one-pixel strips, cuts through 32-pixel blocks and multi-block pages; density 1 is
// dense, 900 nearly empty; the last two draw from ±2^30, so tap sums exceed 32 bits and exercise
// the wrap.
const CoefficientCase kCoefficientCases[] = {
    {1, 1, 1 << 14, 1},     {2, 3, 1 << 14, 1},     {5, 1, 1 << 14, 2},  {1, 9, 1 << 14, 2},
    {33, 31, 1 << 14, 3},   {64, 64, 1 << 12, 8},   {70, 97, 1 << 14, 20}, {131, 45, 1 << 10, 1},
    {301, 203, 1 << 13, 40}, {257, 130, 1 << 12, 900}, {40, 40, 1 << 30, 1}, {97, 33, 1 << 30, 4}};

// One 1024-coefficient slot per 32x32 block, rounded up both ways; e.g. 33x31 gives 2 blocks, 2048
// coefficients.
std::vector<std::int32_t> randomCoefficients(std::mt19937& rng, const CoefficientCase& c) {
    const std::size_t blocks = static_cast<std::size_t>((c.w + 31) / 32) * ((c.h + 31) / 32);
    std::vector<std::int32_t> coef(blocks * 1024);
    for (auto& v : coef)
        v = rng() % c.density ? 0 : static_cast<std::int32_t>(static_cast<std::int64_t>(rng() % (2u * c.range)) - c.range);
    return coef;
}

// Each plane is asserted before colour conversion so a reconstruction fault stops the case early;
// the shared rng gives every component and case fresh coefficients.
TEST(IW44, ReconstructionMatchesThePlainDefinition) {
    std::mt19937 rng(9);
    for (const CoefficientCase& c : kCoefficientCases) {
        for (int components : {1, 3}) {
            std::vector<std::vector<std::int32_t>> coef(components), expected(components), planes(components);
            for (int k = 0; k < components; ++k) {
                coef[k] = randomCoefficients(rng, c);
                expected[k] = plain::reconstruct(coef[k], c.w, c.h);
                iw44Reconstruct(coef[k], c.w, c.h, planes[k]);
                ASSERT_EQ(planes[k], expected[k]) << c.w << "x" << c.h << " range " << c.range;
            }
            EXPECT_EQ(iw44ToRgb(planes, c.w, c.h, components == 3), plain::toRgb(expected, c.w, c.h))
                << c.w << "x" << c.h << " components " << components;
        }
    }
}

TEST(IW44, DecoderReconstructionMatchesThePlainDefinition) {
    // The decoder's own reconstruction works from the decoded components
    // (values and non-zero index) level by level; it must give the same
    // pixels as the plain definition.
    std::mt19937 rng(11);
    for (const CoefficientCase& c : kCoefficientCases) {
        const std::size_t blocks = static_cast<std::size_t>((c.w + 31) / 32) * ((c.h + 31) / 32);
        for (int components : {1, 3}) {
            std::vector<std::vector<std::int32_t>> expected(components);
            std::vector<Iw44Component> decoded(components);
            for (int k = 0; k < components; ++k) {
                const auto coef = randomCoefficients(rng, c);
                expected[k] = plain::reconstruct(coef, c.w, c.h);
                // Each non-zero coefficient is written into the band storage of its 16-coefficient
                // bucket and its bit is set in nonZeroBits, 64 coefficients per word; zeros are
                // never written, so the expected image needs storage to start out zero after init.
                decoded[k].init(blocks);
                for (std::size_t i = 0; i < coef.size(); ++i)
                    if (coef[i]) {
                        const int index = static_cast<int>(i % 1024);
                        decoded[k].bandStorage(i / 1024, Iw44Component::kBandOfBucket[index / 16])[index] = coef[i];
                        decoded[k].nonZeroBits[i / 64] |= std::uint64_t{1} << (i % 64);
                    }
            }
            // With and without the hand-written vector code.
            const RgbImage plainImage = plain::toRgb(expected, c.w, c.h);
            // iw44HandWrittenSimd returns the previous setting, which is restored right after so
            // later tests run unchanged.
            for (bool simd : {true, false}) {
                const bool was = iw44HandWrittenSimd(simd);
                const RgbImage image = iw44Image(decoded, c.w, c.h, components == 3);
                iw44HandWrittenSimd(was);
                EXPECT_EQ(image, plainImage) << c.w << "x" << c.h << " density " << c.density << " components "
                                             << components << (simd ? " vector code" : " loops");
            }
        }
    }
}

// Decodes with the coding routine the encoder shares (block bands straight
// from the coefficients), chunk by chunk, keeping what it had after a
// failing chunk as the decoder does. Gives the dense coefficients.
std::vector<Iw44DenseComponent> plainCoefficients(const std::vector<std::vector<std::uint8_t>>& chunks) {
    // Gives iw44CodeBlockBand its bit() and raw() calls, backed by the ZP decoder; the int
    // arguments are ignored.
    struct Bits {
        ZPDecoder& zp;
        int bit(ZpContext& c, int) { return zp.decode(c); }
        int raw(int) { return zp.decodeRaw(); }
    };
    const auto& head = chunks.front();
    // Header from the first chunk: bit 0x80 of byte 2 clear means colour, bytes 4–5 and 6–7 are
    // big-endian width and height, and the low 7 bits of byte 8 the delay; e.g. bytes 0x00, 0x53
    // give width 83.
    const bool colour = (head[2] & 0x80) == 0;
    const int w = (head[4] << 8) | head[5], h = (head[6] << 8) | head[7];
    int delay = head[8] & 0x7F;
    const std::size_t blocks = static_cast<std::size_t>((w + 31) / 32) * ((h + 31) / 32);
    std::vector<Iw44DenseComponent> comp(colour ? 3 : 1);
    for (auto& c : comp) c.init(blocks);
    for (std::size_t n = 0; n < chunks.size(); ++n) {
        // The first chunk's coded data starts after 9 header bytes, later chunks after 2; byte 1
        // of every chunk is its slice count.
        const std::size_t pos = n == 0 ? 9 : 2;
        ZPDecoder zp(chunks[n].data() + pos, chunks[n].size() - pos);
        Bits bits{zp};
        try {
            for (int s = 0; s < chunks[n][1]; ++s) {
                // While delay is above zero only component 0 is coded; e.g. delay 3 means the
                // first three slices carry no chroma.
                const int present = (!colour || delay > 0) ? 1 : 3;
                for (int ci = 0; ci < present; ++ci)
                    if (comp[ci].bandCodable())
                        for (std::size_t b = 0; b < blocks; ++b) iw44CodeBlockBand(comp[ci], b, nullptr, comp[ci].band, bits);
                for (int ci = 0; ci < present; ++ci) comp[ci].endSlice();
                if (delay > 0) --delay;
            }
        } catch (const DecodeError&) {
        }
    }
    return comp;
}

// Reconstructs and converts with the library routines, which the earlier tests tie to the plain
// definitions.
RgbImage plainDecode(const std::vector<std::vector<std::uint8_t>>& chunks) {
    const auto& head = chunks.front();
    const bool colour = (head[2] & 0x80) == 0;
    const int w = (head[4] << 8) | head[5], h = (head[6] << 8) | head[7];
    const auto comp = plainCoefficients(chunks);
    std::vector<std::vector<std::int32_t>> planes(comp.size());
    for (std::size_t i = 0; i < comp.size(); ++i) iw44Reconstruct(comp[i].coef, w, h, planes[i]);
    return iw44ToRgb(planes, w, h, colour);
}

// Feeds the chunks to a decoder, going on after failing ones.
void decodeAll(Iw44Decoder& dec, const std::vector<std::vector<std::uint8_t>>& chunks) {
    for (const auto& c : chunks) {
        try {
            // Failures are ignored so later chunks build on whatever state the failing one left,
            // as plainCoefficients does.
            dec.decodeChunk(c.data(), c.size());
        } catch (const DecodeError&) {
        }
    }
}

TEST(IW44, DecodedCoefficientsAndTheirIndexMatchTheCodingRoutine) {
    // The decoder's own storage against the dense coefficients of the shared
    // routine: every coefficient through value(), and the index bit set
    // exactly for the non-zero ones. Fine texture makes coefficients in every
    // band, some refined back to zero; damage makes odd patterns of them.
    const RgbImage photo = makePhoto(83, 70, 9);
    RgbImage textured = photo;
    std::mt19937 rng(11);
    for (int y = 0; y < textured.height; ++y)
        for (int x = 0; x < textured.width; ++x)
            for (int k = 0; k < 3; ++k) textured.at(x, y)[k] = static_cast<std::uint8_t>(((x * 7 + y * 3) % 5) * 50 + rng() % 40);
    struct Case {
        const RgbImage* image;
        bool colour;
        int delay;
        std::vector<int> chunks;
        bool damage;
    };
    const Case cases[] = {{&photo, true, 0, {99}, false},        {&textured, true, 3, {30, 40, 50}, false},
                          {&textured, false, 0, {120}, false},   {&textured, true, 0, {50, 50}, true},
                          {&photo, false, 0, {20, 40, 40}, true}, {&textured, false, 0, {200, 55}, false}};
    std::size_t nonZeroSeen = 0;
    for (const auto& c : cases) {
        auto chunks = encodeIw44(*c.image, c.colour, c.chunks, c.delay);
        if (c.damage)
            for (auto& chunk : chunks) chunk[chunk.size() / 2] ^= 0x5A;
        Iw44Decoder dec;
        decodeAll(dec, chunks);
        const auto expected = plainCoefficients(chunks);
        ASSERT_EQ(dec.components().size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const Iw44Component& got = dec.components()[k];
            const std::size_t blocks = expected[k].coef.size() / 1024;
            // Sixteen 64-bit words per block give one bit for each of its 1024 coefficients.
            ASSERT_EQ(got.nonZeroBits.size(), blocks * 16);
            for (std::size_t b = 0; b < blocks; ++b)
                for (int i = 0; i < 1024; ++i) {
                    const std::int32_t want = expected[k].coef[b * 1024 + static_cast<std::size_t>(i)];
                    ASSERT_EQ(got.value(b, i), want) << "component " << k << " block " << b << " coefficient " << i;
                    // Coefficient i of block b lives at bit i%64 of word b*16 + i/64.
                    ASSERT_EQ((got.nonZeroBits[b * 16 + static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1, want != 0 ? 1u : 0u)
                        << "component " << k << " block " << b << " coefficient " << i;
                    nonZeroSeen += want != 0;
                }
        }
    }
    // The cases do reach the coefficient store, not only the zero bucket.
    EXPECT_GT(nonZeroSeen, 20000u);
}

TEST(IW44, DamagedChunksDecodeAsTheCodingRoutineReadsThem) {
    // Flipped bytes and cut chunks: whatever the decoder makes of them, and
    // of the chunks after a failing one, must be what the shared coding
    // routine makes of them.
    std::mt19937 rng(4);
    const RgbImage photo = makePhoto(70, 45, 2);
    for (int trial = 0; trial < 24; ++trial) {
        // Grey on every third trial, delay 5 on odd trials, and the damaged chunk rotates through
        // all three.
        auto chunks = encodeIw44(photo, trial % 3 != 0, {60, 30, 30}, trial % 2 ? 5 : 0);
        auto& victim = chunks[trial % 3];
        // Damage starts past the header, 9 bytes on the first chunk and 2 on later ones, so the
        // header stays readable.
        const std::size_t first = trial % 3 == 0 ? 9 : 2;
        ASSERT_GT(victim.size(), first + 8);
        // Each mask is 1 to 255, never 0, so every XOR changes the byte it hits.
        for (int k = 0; k < 3; ++k) victim[first + rng() % (victim.size() - first)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        // Trials 1, 5, 9 and so on also cut the victim's coded data to a third.
        if (trial % 4 == 1) victim.resize(first + (victim.size() - first) / 3);
        Iw44Decoder dec;
        decodeAll(dec, chunks);
        ASSERT_EQ(dec.image(), plainDecode(chunks)) << "trial " << trial;
    }
}

// 45x33 leaves partial edge blocks; the decoder must match the encoder's reconstruction and stay
// above 40 dB for black, white and mid grey.
TEST(IW44, FlatImagesDecodeFlat) {
    // A uniform area must reconstruct exactly, at the page's edges too.
    for (int level : {255, 0, 128}) {
        RgbImage flat(45, 33, static_cast<std::uint8_t>(level));
        for (bool colour : {false, true}) {
            Iw44Encoder enc(flat, colour);
            const auto chunk = enc.encodeChunk(120);
            Iw44Decoder dec;
            dec.decodeChunk(chunk.data(), chunk.size());
            const RgbImage out = dec.image();
            EXPECT_EQ(out, enc.reconstruction());
            EXPECT_GT(psnr(out, flat), 40) << level << (colour ? " colour" : " grey");
        }
    }
}

// The one-slice chunks check that tiny progressive steps stay in sync; grey cases are scored
// against the grey version of the photo.
TEST(IW44, ColourAndGreyRoundTripToTheEncodersReconstruction) {
    struct Case {
        bool colour;
        int delay;
        std::vector<int> chunks;
        double minPsnr;
    };
    const RgbImage photo = makePhoto(77, 53);
    const Case cases[] = {
        {false, 0, {100}, 30}, {true, 0, {100}, 28}, {true, 5, {40, 30, 30}, 28}, {false, 0, {1, 1, 1, 97}, 30}};
    for (const auto& c : cases) {
        Iw44Encoder enc(photo, c.colour, c.delay);
        Iw44Decoder dec;
        for (int slices : c.chunks) {
            const auto chunk = enc.encodeChunk(slices);
            dec.decodeChunk(chunk.data(), chunk.size());
            // Progressive: after every chunk the decoder shows what the encoder expects.
            ASSERT_EQ(dec.image(), enc.reconstruction()) << "after " << dec.slices() << " slices";
        }
        EXPECT_EQ(dec.info().colour, c.colour);
        const RgbImage reference = c.colour ? photo : testing::toGrey(photo);
        EXPECT_GT(psnr(dec.image(), reference), c.minPsnr) << (c.colour ? "colour" : "grey");
    }
}

// Each 25-slice chunk may not lower PSNR by more than 0.01 dB, and after 100 slices it must exceed
// 25 dB.
TEST(IW44, QualityGrowsWithSlices) {
    const RgbImage photo = makePhoto(64, 64, 3);
    Iw44Encoder enc(photo, true);
    double last = 0;
    for (int i = 0; i < 4; ++i) {
        (void)enc.encodeChunk(25);
        const double q = psnr(enc.reconstruction(), photo);
        EXPECT_GE(q, last - 0.01);
        last = q;
    }
    EXPECT_GT(last, 25);
}

TEST(IW44, RejectsBadHeadersAndSequence) {
    const RgbImage photo = makePhoto(20, 20);
    const auto chunks = encodeIw44(photo, true, {10, 10});
    {
        Iw44Decoder dec;  // refinement chunk first
        // A refinement chunk with no first chunk before it must be rejected.
        EXPECT_THROW(dec.decodeChunk(chunks[1].data(), chunks[1].size()), DecodeError);
    }
    {
        Iw44Decoder dec;
        auto bad = chunks[0];
        bad[4] = bad[5] = 0;  // zero width
        EXPECT_THROW(dec.decodeChunk(bad.data(), bad.size()), DecodeError);
        // Five bytes is shorter than the 9-byte header the first chunk needs.
        EXPECT_THROW(dec.decodeChunk(bad.data(), 5), DecodeError);
    }
    {
        Iw44Decoder dec;
        auto big = chunks[0];
        big[4] = big[5] = big[6] = big[7] = 0xFF;  // 65535 x 65535
        // Maximum dimensions in the header must throw rather than allocate.
        EXPECT_THROW(dec.decodeChunk(big.data(), big.size()), DecodeError);
    }
}

}  // namespace
}  // namespace djvu
