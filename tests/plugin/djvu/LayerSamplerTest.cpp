#include <gtest/gtest.h>

#include <random>

#include "plugin/djvu/LayerSampler.h"

namespace djvu {
namespace {

// Page columns (or rows) behind each output column of a rendering of
// `count` output pixels starting at `from`, page size `page` shown at
// `scaled`, as the page rendering computes them.
std::vector<int> starts(int from, int count, int page, int scaled) {
    std::vector<int> s;
    for (int i = 0; i <= count; ++i) s.push_back(static_cast<int>(static_cast<long long>(from + i) * page / scaled));
    return s;
}

TEST(LayerSampler, FactorIsTheSmallestThatFitsBothSides) {
    struct Case {
        int pageW, pageH, layerW, layerH, k;
    };
    const Case cases[] = {{2550, 3300, 850, 1100, 3}, {2550, 3300, 213, 275, 12}, {100, 100, 100, 100, 1},
                          {7, 7, 4, 4, 2},            {10, 10, 5, 4, 0},           {12, 1, 1, 1, 12}};
    for (const Case& c : cases) EXPECT_EQ(layerFactor(c.pageW, c.pageH, c.layerW, c.layerH), c.k) << c.pageW << "x" << c.pageH;
}

TEST(LayerSampler, EnlargementIsARampBetweenPixelCentres) {
    // Two layer pixels, 0 and 255, under a page four times as large: the
    // output pixel centres fall at layer coordinates (i + 0.5) / 4 - 0.5,
    // clamped to the two centres; weights in 1/256, rounded once at the end.
    //   i = 2: 0.125 -> 255 x 32 / 256 = 31.9 -> 32;  i = 3: 0.375 -> 96
    //   i = 4: 0.625 -> 159.4 -> 159;                  i = 5: 0.875 -> 223
    RgbImage across(2, 1, 0);
    std::fill_n(across.at(1, 0), 3, 255);
    LayerSampler wide(across, 8, 1, 8, 1, 0, 0, starts(0, 8, 8, 8), starts(0, 1, 1, 1));
    EXPECT_TRUE(wide.interpolates());
    std::uint8_t row[24];
    wide.row(0, row);
    const int ramp[8] = {0, 0, 32, 96, 159, 223, 255, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(row[3 * i], ramp[i]) << i;
    // Rows: the layer and the page share their bottom edge, so on a page
    // of 7 rows (layer of 2 at factor 4) the ramp is shifted to the bottom.
    RgbImage down(1, 2, 0);
    std::fill_n(down.at(0, 1), 3, 255);
    LayerSampler tall(down, 1, 7, 1, 7, 0, 0, starts(0, 1, 1, 1), starts(0, 7, 7, 7));
    const int shifted[7] = {0, 32, 96, 159, 223, 255, 255};
    for (int j = 0; j < 7; ++j) {
        std::uint8_t px[3];
        tall.row(j, px);
        EXPECT_EQ(px[0], shifted[j]) << j;
    }
}

TEST(LayerSampler, PixelsAgreeWithRowsAndReductionsSample) {
    std::mt19937 rng(3);
    RgbImage layer(23, 17);
    for (auto& v : layer.pixels) v = static_cast<std::uint8_t>(rng());
    struct Case {
        int pageW, pageH, scaledW, scaledH, x0, y0, w, h;
        bool interpolates;
    };
    const Case cases[] = {
        {69, 51, 69, 51, 0, 0, 69, 51, true},     // factor 3 at full size
        {69, 51, 150, 111, 40, 20, 60, 50, true},  // zoomed in, a region
        {69, 51, 23, 17, 0, 0, 23, 17, false},    // the layer's own size
        {69, 51, 11, 8, 0, 0, 11, 8, false},      // smaller still
        {70, 40, 90, 60, 0, 0, 90, 60, true},     // no factor fits: stretched
    };
    for (const Case& c : cases) {
        LayerSampler s(layer, c.pageW, c.pageH, c.scaledW, c.scaledH, c.x0, c.y0, starts(c.x0, c.w, c.pageW, c.scaledW),
                       starts(c.y0, c.h, c.pageH, c.scaledH));
        EXPECT_EQ(s.interpolates(), c.interpolates) << c.scaledW;
        EXPECT_EQ(s.isLayerItself(), c.scaledW == 23 && c.w == 23) << c.scaledW;
        std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(c.w));
        for (int y = 0; y < c.h; ++y) {
            s.row(y, row.data());
            for (int x = 0; x < c.w; ++x) {
                std::uint8_t px[3];
                s.pixel(x, y, px);
                ASSERT_TRUE(std::equal(px, px + 3, &row[3 * static_cast<std::size_t>(x)])) << c.scaledW << " at " << x << "," << y;
                if (!c.interpolates) {
                    // Sampling: the colour is one of the layer's pixels.
                    bool found = false;
                    for (int ly = 0; ly < 17 && !found; ++ly)
                        for (int lx = 0; lx < 23 && !found; ++lx) found = std::equal(px, px + 3, layer.at(lx, ly));
                    ASSERT_TRUE(found);
                }
            }
        }
    }
}

}  // namespace
}  // namespace djvu
