#include <gtest/gtest.h>

#include <random>

#include "plugin/djvu/IW44.h"
#include "plugin/djvuenc/IW44Encoder.h"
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
