#include <gtest/gtest.h>

#include "plugin/djvu/Jb2.h"
#include "plugin/djvuenc/Jb2Encoder.h"
#include "tests/plugin/djvu/TestShapes.h"

namespace djvu {
namespace {

using testing::makeGlyph;
using testing::makeTextPage;

TEST(JB2, TextPageRoundTripsExactly) {
    const auto in = makeTextPage(400, 300, 12, 5);
    const auto bytes = encodeJb2(in);
    const Jb2Image out = decodeJb2(bytes.data(), bytes.size(), nullptr);
    EXPECT_EQ(out.width, 400);
    EXPECT_EQ(out.height, 300);
    EXPECT_EQ(out.blits.size(), in.blits.size());
    EXPECT_EQ(out.render(), renderJb2Input(in));
    // Glyphs used more than once are coded once and copied afterwards.
    EXPECT_LE(out.library.size(), 12u);
    EXPECT_LT(bytes.size(), in.blits.size() * 12);
}

TEST(JB2, EveryRecordKindRoundTrips) {
    std::mt19937 rng(9);
    Jb2EncodeInput in;
    in.width = 120;
    in.height = 90;
    in.shapes = {makeGlyph(rng, 10, 12), makeGlyph(rng, 9, 14), makeGlyph(rng, 30, 20), makeGlyph(rng, 11, 12),
                 makeGlyph(rng, 10, 13)};
    // A shape with white borders: the library keeps it trimmed.
    Bitmap framed(14, 16);
    for (int y = 3; y < 12; ++y)
        for (int x = 2; x < 9; ++x) framed.at(x, y) = (x + y) % 3 != 0;
    in.shapes.push_back(framed);
    in.refineFrom = {-1, -1, -1, 0, 0, -1};
    in.blits = {
        {0, 5, 70, false},   // new symbol, image and library (used again)
        {1, 18, 70, false},  // new symbol, image only
        {0, 30, 71, false},  // copy
        {3, 44, 69, false},  // refinement of shape 0, image and library
        {3, 58, 70, false},  // copy of the refined shape
        {4, 72, 70, false},  // refinement, image only
        {2, 3, 5, true},     // non-symbol data, absolute position
        {5, 90, 40, false},  // bordered shape, new line
        {5, 100, 41, false},
        {0, 115, 88, false},  // partly outside the image: clipped
        {1, -4, -3, false},   // partly outside at the bottom left
    };
    in.comments = {"made by the tests"};
    const auto bytes = encodeJb2(in);
    const Jb2Image out = decodeJb2(bytes.data(), bytes.size(), nullptr);
    EXPECT_EQ(out.render(), renderJb2Input(in));
    ASSERT_EQ(out.blits.size(), in.blits.size());
    ASSERT_EQ(out.comments.size(), 1u);
    EXPECT_EQ(out.comments[0], "made by the tests");
    // Library: shapes 0, 1 (used twice), refined shape 3, shape 5 (trimmed to 7 x 9).
    ASSERT_EQ(out.library.size(), 4u);
    const Bitmap& trimmed = *out.shapes[out.library[3]];
    EXPECT_EQ(trimmed.width, 7);
    EXPECT_EQ(trimmed.height, 9);
}

TEST(JB2, PageUsesSharedDictionary) {
    std::mt19937 rng(4);
    std::vector<Bitmap> dictShapes;
    for (int i = 0; i < 6; ++i) dictShapes.push_back(makeGlyph(rng, 8 + i, 10 + i));
    const auto dictBytes = encodeJb2Dictionary(dictShapes);
    const Jb2Image dict = decodeJb2(dictBytes.data(), dictBytes.size(), nullptr);
    ASSERT_EQ(dict.library.size(), 6u);
    EXPECT_TRUE(dict.blits.empty());

    Jb2EncodeInput page;
    page.width = 200;
    page.height = 60;
    page.dictionaryShapes = 4;  // uses only the first four
    page.shapes.assign(dictShapes.begin(), dictShapes.begin() + 4);
    page.shapes.push_back(makeGlyph(rng, 12, 12));
    for (int i = 0; i < 12; ++i) page.blits.push_back({i % 5, 5 + i * 15, 30, false});
    const auto bytes = encodeJb2(page);
    const Jb2Image out = decodeJb2(bytes.data(), bytes.size(), &dict);
    EXPECT_EQ(out.render(), renderJb2Input(page));
    // Without the dictionary the page cannot be decoded.
    EXPECT_THROW(decodeJb2(bytes.data(), bytes.size(), nullptr), DecodeError);
}

TEST(JB2, DictionaryWithRefinedEntries) {
    std::mt19937 rng(8);
    std::vector<Bitmap> shapes = {makeGlyph(rng, 12, 14), makeGlyph(rng, 9, 11)};
    Bitmap variant = shapes[0];
    variant.at(3, 2) ^= 1;  // a near copy of shape 0
    variant.at(6, 9) ^= 1;
    shapes.push_back(variant);
    shapes.push_back(makeGlyph(rng, 10, 16));  // refined from a shape of another size
    const std::vector<int> refineFrom = {-1, -1, 0, 1};
    const auto bytes = encodeJb2Dictionary(shapes, refineFrom);
    const Jb2Image dict = decodeJb2(bytes.data(), bytes.size(), nullptr);
    ASSERT_EQ(dict.library.size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        int left = 0, bottom = 0;
        EXPECT_EQ(*dict.shapes[dict.library[i]], trimBitmap(shapes[i], left, bottom)) << i;
    }
}

TEST(JB2, ManyDistinctShapesResetTheIntegerCoder) {
    // Enough distinct shapes and positions to pass the integer-coder reset threshold.
    auto in = makeTextPage(1200, 1600, 400, 11, 10);
    const auto bytes = encodeJb2(in);
    const Jb2Image out = decodeJb2(bytes.data(), bytes.size(), nullptr);
    EXPECT_EQ(out.render(), renderJb2Input(in));
}

TEST(JB2, DamagedDataFailsCleanly) {
    const auto in = makeTextPage(200, 120, 6, 3);
    const auto bytes = encodeJb2(in);
    const Bitmap intact = renderJb2Input(in);
    // Cut data never passes for a whole image: the stream lacks its end.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(4), bytes.size() / 2, bytes.size() - 20})
        EXPECT_THROW((void)decodeJb2(bytes.data(), cut, nullptr), DecodeError) << "cut at " << cut;
    // Flipped bytes: each variant is rejected with a DecodeError, or decodes
    // to an image of some size; nothing else escapes, and the decoder does
    // not pass damage off as the intact page.
    int rejected = 0, variants = 0, sameAsIntact = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        auto damaged = bytes;
        damaged[i] ^= 0xA5;
        ++variants;
        try {
            const Jb2Image out = decodeJb2(damaged.data(), damaged.size(), nullptr);
            sameAsIntact += out.render() == intact;
        } catch (const DecodeError&) {
            ++rejected;
        }
    }
    EXPECT_GT(rejected, variants / 2);
    EXPECT_LT(sameAsIntact, variants / 10);
}

}  // namespace
}  // namespace djvu
