#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "plugin/djvu/Iw44.h"
#include "plugin/djvuenc/Iw44Encoder.h"
#include "plugin/djvuenc/ZpEncoder.h"
#include "tests/plugin/djvu/TestImages.h"

namespace djvu {
namespace {

using testing::makePhoto;
using testing::psnr;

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
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t at(const std::vector<std::int32_t>& c, long k) { return k < 0 || k >= static_cast<long>(c.size()) ? 0 : c[k]; }
void inverseLine(std::vector<std::int32_t>& c) {
    const long K = static_cast<long>(c.size()) - 1;
    auto taps = [&](long k, std::int64_t r, int n) {
        return wrap(9 * (std::int64_t{at(c, k - 1)} + at(c, k + 1)) - (std::int64_t{at(c, k - 3)} + at(c, k + 3)) + r) >> n;
    };
    for (long k = 0; k <= K; k += 2) c[k] = wrap(std::int64_t{c[k]} - taps(k, 16, 5));
    for (long k = 1; k <= K; k += 2) {
        if (k - 3 >= 0 && k + 3 <= K)
            c[k] = wrap(std::int64_t{c[k]} + taps(k, 8, 4));
        else if (k + 1 <= K)
            c[k] = wrap(std::int64_t{c[k]} + (wrap(std::int64_t{c[k - 1]} + c[k + 1] + 1) >> 1));
        else
            c[k] = wrap(std::int64_t{c[k]} + c[k - 1]);
    }
}
// Stops after the steps of spacing `finest` (a reduced reconstruction reads
// the plane at multiples of it).
std::vector<std::int32_t> reconstruct(const std::vector<std::int32_t>& coef, int w, int h, int finest = 1) {
    std::vector<std::int32_t> p(static_cast<std::size_t>(w) * h, 0);
    const int bw = (w + 31) / 32;
    for (std::size_t b = 0; b < coef.size() / 1024; ++b)
        for (int i = 0; i < 1024; ++i) {
            const int x = static_cast<int>(b % bw) * 32 + iw44::placement()[i].col;
            const int y = static_cast<int>(b / bw) * 32 + iw44::placement()[i].row;
            if (x < w && y < h) p[static_cast<std::size_t>(y) * w + x] = coef[b * 1024 + i];
        }
    for (int s = 16; s >= finest; s >>= 1) {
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
RgbImage toRgb(const std::vector<std::vector<std::int32_t>>& planes, int w, int h) {
    RgbImage out(w, h);
    auto byte = [](std::int32_t v) { return std::clamp(wrap(std::int64_t{v} + 32) >> 6, -128, 127); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(h - 1 - y) * w + x;
            std::uint8_t* d = out.at(x, y);
            if (planes.size() == 1) {
                d[0] = d[1] = d[2] = static_cast<std::uint8_t>(127 - byte(planes[0][i]));
                continue;
            }
            const int Y = byte(planes[0][i]) + 128, cb = byte(planes[1][i]), cr = byte(planes[2][i]);
            d[0] = static_cast<std::uint8_t>(std::clamp(Y + ((3 * cr) >> 1), 0, 255));
            d[1] = static_cast<std::uint8_t>(std::clamp(Y - ((cb + 3 * cr) >> 2), 0, 255));
            d[2] = static_cast<std::uint8_t>(std::clamp(Y + ((7 * cb) >> 2), 0, 255));
        }
    return out;
}
// The plane's samples at multiples of `step`, as a plane of their own.
std::vector<std::int32_t> subsample(const std::vector<std::int32_t>& p, int w, int h, int step) {
    std::vector<std::int32_t> out;
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step) out.push_back(p[static_cast<std::size_t>(y) * w + x]);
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
const CoefficientCase kCoefficientCases[] = {
    {1, 1, 1 << 14, 1},     {2, 3, 1 << 14, 1},     {5, 1, 1 << 14, 2},  {1, 9, 1 << 14, 2},
    {33, 31, 1 << 14, 3},   {64, 64, 1 << 12, 8},   {70, 97, 1 << 14, 20}, {131, 45, 1 << 10, 1},
    {301, 203, 1 << 13, 40}, {257, 130, 1 << 12, 900}, {40, 40, 1 << 30, 1}, {97, 33, 1 << 30, 4}};

std::vector<std::int32_t> randomCoefficients(std::mt19937& rng, const CoefficientCase& c) {
    const std::size_t blocks = static_cast<std::size_t>((c.w + 31) / 32) * ((c.h + 31) / 32);
    std::vector<std::int32_t> coef(blocks * 1024);
    for (auto& v : coef)
        v = rng() % c.density ? 0 : static_cast<std::int32_t>(static_cast<std::int64_t>(rng() % (2u * c.range)) - c.range);
    return coef;
}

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

TEST(IW44, ReducedReconstructionIsTheCoarserLevelsOfThePlainDefinition) {
    // At a reduction r the image is the plane after the steps of spacing
    // 32 .. 2^r, read at multiples of 2^r: the finer levels never count.
    std::mt19937 rng(12);
    for (const CoefficientCase& c : kCoefficientCases) {
        const std::size_t blocks = static_cast<std::size_t>((c.w + 31) / 32) * ((c.h + 31) / 32);
        for (int components : {1, 3}) {
            std::vector<std::vector<std::int32_t>> coef(components);
            std::vector<Iw44Component> decoded(components);
            for (int k = 0; k < components; ++k) {
                coef[k] = randomCoefficients(rng, c);
                decoded[k].init(blocks);
                for (std::size_t i = 0; i < coef[k].size(); ++i)
                    if (coef[k][i]) {
                        const int index = static_cast<int>(i % 1024);
                        decoded[k].bandStorage(i / 1024, Iw44Component::kBandOfBucket[index / 16])[index] = coef[k][i];
                        decoded[k].nonZeroBits[i / 64] |= std::uint64_t{1} << (i % 64);
                    }
            }
            for (int r = 1; r <= kIw44MaxReduction; ++r) {
                const int step = 1 << r;
                const int rw = (c.w - 1) / step + 1, rh = (c.h - 1) / step + 1;
                std::vector<std::vector<std::int32_t>> expected(components);
                for (int k = 0; k < components; ++k)
                    expected[k] = plain::subsample(plain::reconstruct(coef[k], c.w, c.h, step), c.w, c.h, step);
                const RgbImage image = iw44Image(decoded, c.w, c.h, components == 3, r);
                ASSERT_EQ(image.width, rw);
                ASSERT_EQ(image.height, rh);
                EXPECT_EQ(image, plain::toRgb(expected, rw, rh))
                    << c.w << "x" << c.h << " reduction " << r << " components " << components;
            }
        }
    }
}

TEST(IW44, ReducedImageLooksLikeTheFullImageShrunk) {
    // A decoded photo at a quarter of its size: every pixel close to the
    // mean of the 4 x 4 square of the full image it stands for.
    const RgbImage photo = makePhoto(160, 96);
    Iw44Decoder dec;
    for (const auto& chunk : encodeIw44(photo, true, {100})) dec.decodeChunk(chunk.data(), chunk.size());
    const RgbImage full = dec.image(), quarter = dec.image(2);
    ASSERT_EQ(quarter.width, 40);
    ASSERT_EQ(quarter.height, 24);
    double error = 0;
    for (int y = 0; y < quarter.height; ++y)
        for (int x = 0; x < quarter.width; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) sum += full.at(4 * x + dx, 4 * y + dy)[k];
                error += std::abs(sum / 16.0 - quarter.at(x, y)[k]);
            }
    EXPECT_LT(error / (quarter.width * quarter.height * 3), 6.0);
    EXPECT_EQ(dec.image(0), full);
}

// Decodes with the coding routine the encoder shares (block bands straight
// from the coefficients), chunk by chunk, keeping what it had after a
// failing chunk as the decoder does. Gives the dense coefficients.
std::vector<Iw44DenseComponent> plainCoefficients(const std::vector<std::vector<std::uint8_t>>& chunks) {
    struct Bits {
        ZpDecoder& zp;
        int bit(ZpContext& c, int) { return zp.decode(c); }
        int raw(int) { return zp.decodeRaw(); }
    };
    const auto& head = chunks.front();
    const bool colour = (head[2] & 0x80) == 0;
    const int w = (head[4] << 8) | head[5], h = (head[6] << 8) | head[7];
    int delay = head[8] & 0x7F;
    const std::size_t blocks = static_cast<std::size_t>((w + 31) / 32) * ((h + 31) / 32);
    std::vector<Iw44DenseComponent> comp(colour ? 3 : 1);
    for (auto& c : comp) c.init(blocks);
    for (std::size_t n = 0; n < chunks.size(); ++n) {
        const std::size_t pos = n == 0 ? 9 : 2;
        ZpDecoder zp(chunks[n].data() + pos, chunks[n].size() - pos);
        Bits bits{zp};
        try {
            for (int s = 0; s < chunks[n][1]; ++s) {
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
            ASSERT_EQ(got.nonZeroBits.size(), blocks * 16);
            for (std::size_t b = 0; b < blocks; ++b)
                for (int i = 0; i < 1024; ++i) {
                    const std::int32_t want = expected[k].coef[b * 1024 + static_cast<std::size_t>(i)];
                    ASSERT_EQ(got.value(b, i), want) << "component " << k << " block " << b << " coefficient " << i;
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
        auto chunks = encodeIw44(photo, trial % 3 != 0, {60, 30, 30}, trial % 2 ? 5 : 0);
        auto& victim = chunks[trial % 3];
        const std::size_t first = trial % 3 == 0 ? 9 : 2;
        ASSERT_GT(victim.size(), first + 8);
        for (int k = 0; k < 3; ++k) victim[first + rng() % (victim.size() - first)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        if (trial % 4 == 1) victim.resize(first + (victim.size() - first) / 3);
        Iw44Decoder dec;
        decodeAll(dec, chunks);
        ASSERT_EQ(dec.image(), plainDecode(chunks)) << "trial " << trial;
    }
}

// Pictures whose coefficients fill the bands in different ways: fine
// texture (every band busy), a sparse page (a few strokes on white, most
// block bands all zero) and a photo (smooth with an edge).
RgbImage makeTextured(int w, int h) {
    RgbImage img(w, h);
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                img.at(x, y)[k] = static_cast<std::uint8_t>(((x * (3 + k) + y * 5) % 7) * 30 + rng() % 50);
    return img;
}
RgbImage makeSparse(int w, int h) {
    RgbImage img(w, h);
    for (int y = h / 5; y < h; y += h / 4)
        for (int x = w / 8; x < w - w / 8; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = 20;
            p[1] = 40;
            p[2] = static_cast<std::uint8_t>(x % 200);
        }
    for (int y = 0; y < h / 2; ++y) std::fill_n(img.at(w / 3, y), 3, std::uint8_t{90});
    return img;
}

TEST(IW44, EveryChunkIsReadToItsEnd) {
    // A decoder that reads a decision in the wrong context loses step with
    // the coded data: it runs far past the end or stops far short. Read by
    // the right rules, the last decision of a chunk ends within the coder's
    // two bytes of look-ahead of the coded length, plus the trailing 0xFF
    // bytes the encoder leaves off (at most 32).
    const RgbImage textured = makeTextured(150, 110), sparse = makeSparse(200, 140), photo = makePhoto(170, 120, 4);
    struct Case {
        const char* name;
        const RgbImage* image;
        bool colour;
        std::vector<int> chunks;  // slices per chunk: fewer slices, lower quality
    };
    const Case cases[] = {
        {"textured colour", &textured, true, {72, 11, 16}}, {"textured grey", &textured, false, {89}},
        {"textured colour, coarse", &textured, true, {65}},  {"sparse colour", &sparse, true, {74, 25}},
        {"sparse grey", &sparse, false, {99}},               {"photo colour", &photo, true, {70, 10, 20}},
        {"photo grey", &photo, false, {80}},                 {"photo colour, fine", &photo, true, {110}},
    };
    for (const Case& c : cases) {
        const auto chunks = encodeIw44(*c.image, c.colour, c.chunks);
        Iw44Decoder dec;
        for (std::size_t n = 0; n < chunks.size(); ++n) {
            ASSERT_NO_THROW(dec.decodeChunk(chunks[n].data(), chunks[n].size())) << c.name << ", chunk " << n;
            const Iw44ChunkUse& use = dec.lastChunkUse();
            ASSERT_GT(use.codedBytes, 30u) << c.name << ", chunk " << n;
            EXPECT_GE(use.bytesRead + 2, use.codedBytes) << c.name << ", chunk " << n << " stops short";
            EXPECT_LE(use.bytesRead, use.codedBytes + 34) << c.name << ", chunk " << n << " runs past its end";
        }
    }
}

// A tiny layer worked by hand: one block of a grey layer, four block bands
// decoded in a row from preset coefficients and steps. Every context starts
// in a state of its own (both sides alike), so a decision read in the wrong
// context reads a wrong bit and everything after it goes astray.
void presetContexts(Iw44CodingState& s) {
    int k = 0;
    auto next = [&k] { return static_cast<ZpContext>(1 + (7 * k++) % 64); };
    s.bucketsCtx = next();
    for (auto& band : s.coefCtx)
        for (auto& c : band) c = next();
    for (auto& c : s.activateCtx) c = next();
    s.increaseCtx = next();
}
void presetSteps(Iw44CodingState& s) {
    s.resetSteps();
    s.step[7] = 0x4000;   // band 1
    s.step[10] = 0x2000;  // band 4
    s.step[11] = 0x2000;  // band 5
    s.step[12] = 0x2000;  // band 6
}
// Coefficients present before decoding: one in band 0, four in band 3 (the
// parents of bucket 13), one in band 4.
const std::pair<int, std::int32_t> kPreset[] = {{4, 0x3000}, {52, 0x3000}, {53, -0x3000}, {54, 0x3000}, {55, 0x3000}, {64, 0x3000}};
const int kHandBands[] = {1, 4, 5, 6};

std::vector<std::uint8_t> handCodedBands() {
    Iw44CodingState e;
    presetContexts(e);
    ZpEncoder zp;
    auto bit = [&zp](ZpContext& c, int b) { zp.encode(b, c); };
    // Band 1 (step S = 0x4000), bucket 1 = coefficients 16 .. 31, all zero:
    // the block band is potential, not active; one bucket, so no
    // decode-buckets decision.
    bit(e.coefCtx[1][1], 1);  // bucket 1: of its parents 4 .. 7 one (4) is non-zero: n = 1
    bit(e.activateCtx[7], 0);  // 16: np = 16 potential, context min(7, np) = 7; np becomes 15
    bit(e.activateCtx[7], 1);  // 17: activated, np = 0
    zp.encodeRaw(1);           //     negative: 17 = -(3 x 0x4000) / 2 = -0x6000
    for (int i = 18; i < 32; ++i) bit(e.activateCtx[0], 0);  // np stays 0
    // Band 4 (S = 0x2000), buckets 4 .. 7 = coefficients 64 .. 127: 64 is
    // active, so the block band is active (second set of bucket contexts,
    // n + 4) and bucket 4 is active (second set of activate contexts, + 8);
    // buckets 5 .. 7 are not.
    bit(e.coefCtx[4][5], 1);  // bucket 4: parents 16 .. 19 hold one non-zero (17): n = 1 + 4
    bit(e.coefCtx[4][4], 1);  // bucket 5: parents 20 .. 23 all zero: n = 0 + 4
    bit(e.coefCtx[4][4], 0);  // bucket 6: parents 24 .. 27
    bit(e.coefCtx[4][4], 0);  // bucket 7: parents 28 .. 31
    bit(e.activateCtx[8 + 7], 1);  // 65: bucket 4 has np = 15 potential; activated, np = 0
    zp.encodeRaw(1);               //     65 = -(3 x 0x2000) / 2 = -0x3000
    for (int i = 66; i < 80; ++i) bit(e.activateCtx[8 + 0], 0);
    bit(e.activateCtx[7], 0);  // 80: bucket 5, np = 16, bucket not active: first set
    bit(e.activateCtx[7], 0);  // 81: np = 15 -> 14
    bit(e.activateCtx[7], 1);  // 82: activated, np = 0
    zp.encodeRaw(0);           //     82 = +0x3000
    for (int i = 83; i < 96; ++i) bit(e.activateCtx[0], 0);
    bit(e.increaseCtx, 1);  // refine 64: m = 0x3000 <= 3S, increase context; 1: m + S/2 = 0x4000
    // Band 5 (S = 0x2000), buckets 8 .. 11, all zero, parents 32 .. 47 all
    // zero: four decisions with n = 0, all "no".
    for (int j = 8; j < 12; ++j) bit(e.coefCtx[5][0], 0);
    // Band 6 (S = 0x2000), buckets 12 .. 15, not active: bucket 13's
    // parents 52 .. 55 are all non-zero, four counting as n = 3; the others'
    // parents are zero.
    bit(e.coefCtx[6][0], 0);  // bucket 12: parents 48 .. 51
    bit(e.coefCtx[6][3], 0);  // bucket 13: parents 52 .. 55
    bit(e.coefCtx[6][0], 0);  // bucket 14
    bit(e.coefCtx[6][0], 0);  // bucket 15
    return zp.finish();
}

TEST(IW44, HandWorkedBlockBandsDecodeAsDerived) {
    const std::vector<std::uint8_t> coded = handCodedBands();
    // The preset coefficients, 64 refined to 0x4000, and the three newly
    // activated: 17 = -0x6000, 65 = -0x3000, 82 = +0x3000.
    std::vector<std::int32_t> expected(1024, 0);
    for (auto [i, v] : kPreset) expected[static_cast<std::size_t>(i)] = v;
    expected[17] = -0x6000;
    expected[64] = 0x4000;
    expected[65] = -0x3000;
    expected[82] = 0x3000;

    // The decoder.
    Iw44Component dec;
    dec.init(1);
    presetSteps(dec);
    presetContexts(dec);
    for (auto [i, v] : kPreset) {
        dec.bandStorage(0, Iw44Component::kBandOfBucket[i / 16])[i] = v;
        dec.nonZeroBits[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64);
    }
    ZpDecoder zp(coded.data(), coded.size());
    for (int band : kHandBands) {
        dec.band = band;
        iw44DecodeBand(dec, zp, 1);
    }
    std::vector<std::int32_t> got(1024);
    for (int i = 0; i < 1024; ++i) got[static_cast<std::size_t>(i)] = dec.value(0, i);
    EXPECT_EQ(got, expected);
    // The last decision ends with the data (the encoder may leave off
    // trailing 0xFF bytes).
    EXPECT_GE(zp.bitsRead() / 8 + 2, coded.size());
    EXPECT_LE(zp.bitsRead() / 8, coded.size() + 34);

    // The coding routine the encoder uses, reading the same data.
    struct Bits {
        ZpDecoder& zp;
        int bit(ZpContext& c, int) { return zp.decode(c); }
        int raw(int) { return zp.decodeRaw(); }
    };
    Iw44DenseComponent plain;
    plain.init(1);
    presetSteps(plain);
    presetContexts(plain);
    for (auto [i, v] : kPreset) {
        plain.coef[static_cast<std::size_t>(i)] = v;
        plain.nonZero[Iw44Component::kBandOfBucket[i / 16]] = 1;
    }
    ZpDecoder zp2(coded.data(), coded.size());
    Bits bits{zp2};
    for (int band : kHandBands) iw44CodeBlockBand(plain, 0, nullptr, band, bits);
    EXPECT_EQ(plain.coef, expected);
}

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
        EXPECT_THROW(dec.decodeChunk(chunks[1].data(), chunks[1].size()), DecodeError);
    }
    {
        Iw44Decoder dec;
        auto bad = chunks[0];
        bad[4] = bad[5] = 0;  // zero width
        EXPECT_THROW(dec.decodeChunk(bad.data(), bad.size()), DecodeError);
        EXPECT_THROW(dec.decodeChunk(bad.data(), 5), DecodeError);
    }
    {
        Iw44Decoder dec;
        auto big = chunks[0];
        big[4] = big[5] = big[6] = big[7] = 0xFF;  // 65535 x 65535
        EXPECT_THROW(dec.decodeChunk(big.data(), big.size()), DecodeError);
    }
}

}  // namespace
}  // namespace djvu
