#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plugin/djvu/Document.h"
#include "plugin/djvuenc/Iw44Encoder.h"
#include "plugin/djvuenc/IffWriter.h"
#include "plugin/djvuenc/JpegEncoder.h"
#include "plugin/djvu/JpegLayer.h"
#include "tests/plugin/djvu/TestImages.h"
#include "tests/plugin/djvu/TestDocuments.h"

namespace djvu {
namespace {

using namespace testing;

std::shared_ptr<Page> openPage(const PageSpec& spec) {
    auto doc = Document::open(encodePage(spec));
    EXPECT_FALSE(doc->error());
    auto page = doc->page(0);
    EXPECT_TRUE(page.ok()) << page.error().describe();
    return *page;
}

// Box-filtered reduction of a mask, as an independent reference.
RgbImage reduceMask(const Bitmap& m, int outW, int outH) {
    RgbImage out(outW, outH);
    for (int oy = 0; oy < outH; ++oy)
        for (int ox = 0; ox < outW; ++ox) {
            const int x0 = ox * m.width / outW, x1 = std::max(x0 + 1, (ox + 1) * m.width / outW);
            const int y0 = oy * m.height / outH, y1 = std::max(y0 + 1, (oy + 1) * m.height / outH);
            int black = 0, total = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++total) black += m.at(x, y);
            const int v = (255 * (total - black) + total / 2) / total;
            std::fill_n(out.at(ox, oy), 3, static_cast<std::uint8_t>(v));
        }
    return out;
}

// What a layer sub-sampled by k shows at output pixel (x, y) (rows from
// the top) of the page drawn at `scale`, when that enlarges the layer:
// bilinear between the four layer pixels nearest the pixel's centre, layer
// and page aligned at the bottom-left. Written plainly, in floating point.
std::array<int, 3> enlarged(const RgbImage& layer, int k, int pageH, double scale, int x, int y) {
    const double u = std::clamp((x + 0.5) / scale / k - 0.5, 0.0, layer.width - 1.0);
    const double fromBottom = (pageH - (y + 0.5) / scale) / k - 0.5;
    const double v = std::clamp(layer.height - 1 - fromBottom, 0.0, layer.height - 1.0);
    const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
    const int x1 = std::min(x0 + 1, layer.width - 1), y1 = std::min(y0 + 1, layer.height - 1);
    const double fx = u - x0, fy = v - y0;
    std::array<int, 3> out{};
    for (int c = 0; c < 3; ++c) {
        const double top = layer.at(x0, y0)[c] * (1 - fx) + layer.at(x1, y0)[c] * fx;
        const double bottom = layer.at(x0, y1)[c] * (1 - fx) + layer.at(x1, y1)[c] * fx;
        out[c] = static_cast<int>(std::lround(top * (1 - fy) + bottom * fy));
    }
    return out;
}

// The pixel is the colour, give or take the rounding of fixed-point weights.
::testing::AssertionResult near(const std::uint8_t* pixel, const std::array<int, 3>& colour) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c]) > 1)
            return ::testing::AssertionFailure() << "pixel " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2])
                                                 << " colour " << colour[0] << "," << colour[1] << "," << colour[2];
    return ::testing::AssertionSuccess();
}
std::array<int, 3> colourOf(const std::uint8_t* p) { return {p[0], p[1], p[2]}; }

RgbImage crop(const RgbImage& in, int x0, int y0, int x1, int y1) {
    RgbImage out(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) std::copy_n(in.at(x, y), 3, out.at(x - x0, y - y0));
    return out;
}

TEST(PageRender, BilevelPageAtSeveralScales) {
    const PageSpec spec = bilevelPage(150, 96, 3);
    auto page = openPage(spec);
    const Bitmap reference = renderJb2Input(*spec.mask);
    struct Case {
        double scale;
        int w, h;
    };
    for (const Case& c : {Case{1.0, 150, 96}, Case{0.5, 75, 48}, Case{1.0 / 3, 50, 32}, Case{0.25, 38, 24}}) {
        RenderOptions o;
        o.scale = c.scale;
        auto image = page->render(o);
        ASSERT_TRUE(image.ok()) << image.error().describe();
        ASSERT_EQ(image->width, c.w);
        ASSERT_EQ(image->height, c.h);
        EXPECT_EQ(*image, reduceMask(reference, c.w, c.h)) << "scale " << c.scale;
    }
    // Enlarged: every page pixel becomes a 2 x 2 block.
    RenderOptions o;
    o.scale = 2;
    auto big = page->render(o);
    ASSERT_TRUE(big.ok());
    for (int y = 0; y < 96; y += 7)
        for (int x = 0; x < 150; x += 5) EXPECT_EQ(big->at(2 * x + 1, 2 * y + 1)[0], reference.at(x, y) ? 0 : 255);
}

TEST(PageRender, LargePageIsRenderedInBands) {
    // Large enough for several bands of the ink buffer; shapes straddle band edges.
    PageSpec spec;
    spec.width = 2300;
    spec.height = 2400;
    Jb2EncodeInput in;
    in.width = spec.width;
    in.height = spec.height;
    std::mt19937 rng(12);
    for (int i = 0; i < 6; ++i) in.shapes.push_back(makeGlyph(rng, 30 + 7 * i, 40 + 5 * i));
    for (int i = 0; i < 400; ++i)
        in.blits.push_back({i % 6, static_cast<int>(rng() % 2250), static_cast<int>(rng() % 2350), false});
    spec.mask = in;
    auto page = openPage(spec);
    const Bitmap reference = renderJb2Input(in);
    for (double scale : {1.0, 0.3}) {
        RenderOptions o;
        o.scale = scale;
        auto image = page->render(o);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(*image, reduceMask(reference, image->width, image->height)) << scale;
    }
}

TEST(PageRender, RegionIsTheCropOfTheWholePage) {
    const PageSpec spec = bilevelPage(120, 90, 4);
    auto page = openPage(spec);
    for (double scale : {1.0, 0.5, 1.0 / 3}) {
        RenderOptions whole;
        whole.scale = scale;
        const RgbImage full = *page->render(whole);
        RenderOptions part = whole;
        part.region = PageRect{7, 5, full.width - 3, full.height / 2};
        auto region = page->render(part);
        ASSERT_TRUE(region.ok());
        EXPECT_EQ(*region, crop(full, 7, 5, full.width - 3, full.height / 2)) << scale;
    }
}

// A compound page: flat background, a palette-coloured mask, and the modes.
struct Compound {
    PageSpec spec;
    RgbImage bgReconstruction;
    Bitmap mask;
};

Compound compoundPage() {
    Compound c;
    PageSpec& p = c.spec;
    p.width = 60;
    p.height = 45;
    RgbImage bg(20, 15);  // sub-sampled by 3
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* px = bg.at(x, y);
            px[0] = 200;
            px[1] = static_cast<std::uint8_t>(100 + 5 * x);
            px[2] = 50;
        }
    p.background = bg;
    p.backgroundSlices = {120};
    Jb2EncodeInput in;
    in.width = 60;
    in.height = 45;
    in.shapes = {solidBitmap(10, 8), solidBitmap(6, 6)};
    in.blits = {{0, 5, 30, false}, {1, 40, 5, false}, {1, 9, 33, false}};  // third overlaps the first
    p.mask = in;
    p.palette = std::vector<Colour>{{255, 0, 0}, {0, 0, 255}};
    p.blitColours = {0, 1, 1};
    Iw44Encoder enc(bg, true, 10);
    (void)enc.encodeChunk(120);
    c.bgReconstruction = enc.reconstruction();
    c.mask = renderJb2Input(in);
    return c;
}

TEST(PageRender, CompoundPageInEveryMode) {
    const Compound c = compoundPage();
    auto page = openPage(c.spec);
    // Blit colour per pixel, later blits over earlier ones.
    auto inkColour = [&](int x, int y) -> std::optional<Colour> {
        std::optional<Colour> colour;
        const auto& in = *c.spec.mask;
        for (std::size_t i = 0; i < in.blits.size(); ++i) {
            const auto& b = in.blits[i];
            const Bitmap& s = in.shapes[b.shape];
            const int top = 45 - b.bottom - s.height;
            if (x >= b.left && x < b.left + s.width && y >= top && y < top + s.height)
                colour = (*c.spec.palette)[c.spec.blitColours[i]];
        }
        return colour;
    };
    for (DisplayMode mode : {DisplayMode::Color, DisplayMode::BW, DisplayMode::Back, DisplayMode::Fore}) {
        RenderOptions o;
        o.mode = mode;
        auto image = page->render(o);
        ASSERT_TRUE(image.ok()) << image.error().describe();
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 60; ++x) {
                const auto ink = inkColour(x, y);
                std::array<int, 3> expected = {255, 255, 255};
                if (ink && mode != DisplayMode::Back) {
                    if (mode == DisplayMode::BW) expected = {0, 0, 0};
                    else expected = {ink->r, ink->g, ink->b};
                } else if (mode == DisplayMode::Color || mode == DisplayMode::Back) {
                    // The background, sub-sampled by 3, is enlarged smoothly.
                    expected = enlarged(c.bgReconstruction, 3, 45, 1.0, x, y);
                }
                ASSERT_TRUE(near(image->at(x, y), expected)) << "mode " << static_cast<int>(mode) << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(displayModeFromName("bw"), DisplayMode::BW);
    EXPECT_EQ(displayModeFromName("COLOR"), DisplayMode::Color);
    EXPECT_FALSE(displayModeFromName("grey"));
}

TEST(PageRender, RotationFromThePageAndTheViewer) {
    PageSpec spec = bilevelPage(40, 30, 6);
    // One marker block at the bottom-left corner of the unrotated page.
    spec.mask->shapes = {solidBitmap(4, 3)};
    spec.mask->blits = {{0, 0, 0, false}};
    struct Case {
        int code;        // INFO rotation code
        int extra;       // viewer rotation
        int w, h;        // rendered size
        int mx, my;      // a pixel of the marker in the rendered image
    };
    const Case cases[] = {
        {1, 0, 40, 30, 0, 29},   // bottom-left stays
        {6, 0, 30, 40, 29, 39},  // 90 CCW: bottom-left goes to bottom-right
        {2, 0, 40, 30, 39, 0},   // 180: top-right
        {5, 0, 30, 40, 0, 0},    // 90 CW: top-left
        {6, 90, 40, 30, 39, 0},  // 90 + 90
    };
    for (const Case& c : cases) {
        spec.rotationCode = c.code;
        auto page = openPage(spec);
        RenderOptions o;
        o.rotation = c.extra;
        auto image = page->render(o);
        ASSERT_TRUE(image.ok());
        ASSERT_EQ(image->width, c.w) << c.code;
        ASSERT_EQ(image->height, c.h) << c.code;
        EXPECT_EQ(image->at(c.mx, c.my)[0], 0) << c.code;
        // Count of black pixels is kept.
        int black = 0;
        for (std::size_t i = 0; i < image->pixels.size(); i += 3) black += image->pixels[i] == 0;
        EXPECT_EQ(black, 12) << c.code;
        EXPECT_EQ(page->renderSize(1.0, c.extra), std::make_pair(c.w, c.h));
    }
}

TEST(PageRender, RotatedRegionMatchesCropOfRotatedPage) {
    PageSpec spec = bilevelPage(64, 40, 8);
    spec.rotationCode = 6;
    auto page = openPage(spec);
    const RgbImage full = *page->render();
    RenderOptions o;
    o.region = PageRect{3, 10, 30, 50};
    EXPECT_EQ(*page->render(o), crop(full, 3, 10, 30, 50));
}

TEST(PageRender, GammaAdjustsToTheDisplay) {
    PageSpec spec;
    spec.width = 30;
    spec.height = 30;
    spec.background = RgbImage(30, 30, 128);
    spec.backgroundColour = false;
    spec.backgroundSlices = {120};
    spec.gamma10 = 22;
    auto page = openPage(spec);
    const RgbImage same = *page->render();
    RenderOptions o;
    o.displayGamma = 1.0;
    const RgbImage linear = *page->render(o);
    const int v = same.at(15, 15)[0];
    EXPECT_NEAR(v, 128, 2);
    EXPECT_EQ(linear.at(15, 15)[0], static_cast<int>(std::lround(255 * std::pow(v / 255.0, 2.2))));
}

TEST(PageRender, PhotoPageWithProgressiveBackground) {
    const RgbImage photo = makePhoto(48, 32);
    PageSpec spec;
    spec.width = 48;
    spec.height = 32;
    spec.background = photo;
    spec.backgroundSlices = {20, 30, 50};
    const auto file = encodePage(spec);
    // Feed the page chunk by chunk: each BG44 refines the picture.
    Iw44Encoder enc(photo, true, 10);
    std::vector<RgbImage> expected;
    for (int s : spec.backgroundSlices) {
        (void)enc.encodeChunk(s);
        expected.push_back(enc.reconstruction());
    }
    Document doc;
    std::vector<RgbImage> seen;
    for (std::size_t pos = 0; pos < file.size(); pos += 16) {
        doc.append(file.data() + pos, std::min<std::size_t>(16, file.size() - pos));
        auto page = doc.page(0);
        if (!page.ok()) continue;
        auto image = (*page)->render();
        if (image.ok() && (seen.empty() || !(seen.back() == *image))) seen.push_back(*image);
    }
    doc.finish();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 3], expected[0]);
    EXPECT_EQ(seen[seen.size() - 2], expected[1]);
    EXPECT_EQ(seen.back(), expected[2]);
}

TEST(PageRender, ForegroundImageColoursTheMask) {
    PageSpec spec;
    spec.width = 48;
    spec.height = 36;
    Jb2EncodeInput in;
    in.width = 48;
    in.height = 36;
    in.shapes = {solidBitmap(48, 36)};
    in.blits = {{0, 0, 0, false}};
    spec.mask = in;
    RgbImage fg(4, 3);  // sub-sampled by 12
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            fg.at(x, y)[0] = static_cast<std::uint8_t>(60 * x);
            fg.at(x, y)[1] = static_cast<std::uint8_t>(80 * y);
            fg.at(x, y)[2] = 90;
        }
    spec.foreground = fg;
    spec.foregroundSlices = {150};
    Iw44Encoder enc(fg, true);
    (void)enc.encodeChunk(150);
    const RgbImage fgr = enc.reconstruction();
    auto page = openPage(spec);
    const RgbImage image = *page->render();
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_TRUE(near(image.at(x, y), enlarged(fgr, 12, 36, 1.0, x, y))) << x << "," << y;
}

TEST(PageRender, LayersAreEnlargedSmoothlyAndReducedBySampling) {
    const Compound c = compoundPage();  // background sub-sampled by 3
    auto page = openPage(c.spec);
    RenderOptions o;
    o.mode = DisplayMode::Back;
    // Zoomed in, and a region of it.
    o.scale = 2;
    auto zoomed = page->render(o);
    ASSERT_TRUE(zoomed.ok());
    ASSERT_EQ(zoomed->width, 120);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_TRUE(near(zoomed->at(x, y), enlarged(c.bgReconstruction, 3, 45, 2.0, x, y))) << x << "," << y;
    o.region = PageRect{31, 17, 77, 60};
    auto region = page->render(o);
    ASSERT_TRUE(region.ok());
    EXPECT_EQ(*region, crop(*zoomed, 31, 17, 77, 60));
    // At the layer's own size the output is the layer; smaller, each output
    // pixel is one of the layer's.
    o.region.reset();
    o.scale = 1.0 / 3;
    EXPECT_EQ(*page->render(o), c.bgReconstruction);
    o.scale = 0.2;
    auto reduced = page->render(o);
    ASSERT_TRUE(reduced.ok());
    for (int y = 0; y < reduced->height; ++y)
        for (int x = 0; x < reduced->width; ++x) {
            bool found = false;
            for (int ly = 0; ly < 15 && !found; ++ly)
                for (int lx = 0; lx < 20 && !found; ++lx) found = colourOf(reduced->at(x, y)) == colourOf(c.bgReconstruction.at(lx, ly));
            EXPECT_TRUE(found) << x << "," << y;
        }
    // A photo page (a layer at the page's size) zoomed in is smooth too.
    const RgbImage photo = makePhoto(30, 20, 6);
    PageSpec photoPage;
    photoPage.width = 30;
    photoPage.height = 20;
    photoPage.background = photo;
    auto photoImage = openPage(photoPage)->render(RenderOptions{.scale = 3});
    ASSERT_TRUE(photoImage.ok());
    const RgbImage layer = *openPage(photoPage)->render();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x) ASSERT_TRUE(near(photoImage->at(x, y), enlarged(layer, 1, 20, 3.0, x, y))) << x << "," << y;
}

TEST(PageRender, ZoomedOutWaveletLayersComeFromTheirCoarserLevels) {
    // A photo page shown at a quarter (or an eighth) of its size is the
    // layer's reconstruction at that reduction, not a sampling of the full
    // one; at half size and above the full reconstruction is sampled. The
    // renderings are asked in an order that makes the page switch levels.
    const RgbImage photo = makePhoto(160, 96, 4);
    PageSpec spec;
    spec.width = photo.width;
    spec.height = photo.height;
    spec.background = photo;
    Iw44Decoder layer;
    // The page's encoder starts the chrominance after ten slices.
    for (const auto& chunk : encodeIw44(photo, true, spec.backgroundSlices, 10)) layer.decodeChunk(chunk.data(), chunk.size());
    auto page = openPage(spec);
    struct Case {
        double scale;
        RgbImage expected;
    };
    const Case cases[] = {{0.25, layer.image(2)}, {1.0, layer.image()}, {0.125, layer.image(3)}, {0.25, layer.image(2)}};
    for (const Case& c : cases) {
        auto image = page->render(RenderOptions{.scale = c.scale});
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(*image, c.expected) << "scale " << c.scale;
    }
    // A region of the zoomed-out page is the crop of the whole.
    RenderOptions o;
    o.scale = 0.25;
    o.region = PageRect{5, 3, 30, 20};
    auto region = page->render(o);
    ASSERT_TRUE(region.ok());
    EXPECT_EQ(*region, crop(layer.image(2), 5, 3, 30, 20));
}

TEST(PageRender, RejectsBadOptions) {
    auto page = openPage(bilevelPage(20, 20, 1));
    RenderOptions o;
    o.scale = 0;
    EXPECT_FALSE(page->render(o).ok());
    o.scale = std::nan("");
    EXPECT_FALSE(page->render(o).ok());
    o = RenderOptions{};
    o.rotation = 45;
    EXPECT_FALSE(page->render(o).ok());
    o = RenderOptions{};
    o.region = PageRect{30, 30, 40, 40};  // outside the page
    EXPECT_FALSE(page->render(o).ok());
}

TEST(PageRender, JpegColourLayers) {
    // A photo page whose background is a JPEG stream is that picture.
    const RgbImage photo = makePhoto(90, 60, 3);
    PageSpec photoPage;
    photoPage.width = 90;
    photoPage.height = 60;
    photoPage.backgroundJpeg = encodeJpeg(photo, 92);
    const auto whole = openPage(photoPage)->render();
    ASSERT_TRUE(whole.ok()) << whole.error().describe();
    ASSERT_EQ(whole->width, 90);
    ASSERT_EQ(whole->height, 60);
    EXPECT_GT(psnr(*whole, photo), 30);

    // A compound page: mask, JPEG background sub-sampled by 3 and JPEG
    // foreground sub-sampled by 12. Ink takes the foreground, the rest the
    // background, each at the page pixel's place in its layer.
    Compound c = compoundPage();
    PageSpec& p = c.spec;
    p.background.reset();
    p.palette.reset();
    p.blitColours.clear();
    RgbImage bg(20, 15), fg(5, 4);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) bg.at(x, y)[1] = static_cast<std::uint8_t>(10 * x + 5 * y);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) fg.at(x, y)[0] = static_cast<std::uint8_t>(40 * x), fg.at(x, y)[2] = static_cast<std::uint8_t>(60 * y);
    p.backgroundJpeg = encodeJpeg(bg, 95);
    p.foregroundJpeg = encodeJpeg(fg, 95);
    const RgbImage bgLayer = decodeJpegLayer(p.backgroundJpeg->data(), p.backgroundJpeg->size(), 60, 45);
    const RgbImage fgLayer = decodeJpegLayer(p.foregroundJpeg->data(), p.foregroundJpeg->size(), 60, 45);
    EXPECT_GT(psnr(bgLayer, bg), 30);
    const auto image = openPage(p)->render();
    ASSERT_TRUE(image.ok()) << image.error().describe();
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 60; ++x) {
            const auto want = c.mask.at(x, y) ? enlarged(fgLayer, 12, 45, 1.0, x, y) : enlarged(bgLayer, 3, 45, 1.0, x, y);
            ASSERT_TRUE(near(image->at(x, y), want)) << x << "," << y;
        }
}

TEST(PageRender, BadJpegLayersAreReportedAndTheFirstKindOfLayerWins) {
    const RgbImage photo = makePhoto(40, 30, 4);
    const auto jpeg = encodeJpeg(photo, 90);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bgjp;
        bool wavelets;      // a BG44 layer before the JPEG one
        const char* error;  // expected in the page's problem, or null
    };
    std::vector<std::uint8_t> garbage(200, 0x5A), cut(jpeg.begin(), jpeg.begin() + 40);
    const RgbImage large = makePhoto(41, 30, 5);
    const Case cases[] = {
        {"garbage", garbage, false, "JPEG"},
        {"cut in the header", cut, false, "JPEG"},
        {"larger than the page", encodeJpeg(large, 90), false, "larger than the page"},
        {"after wavelets", jpeg, true, nullptr},
    };
    for (const Case& t : cases) {
        PageSpec p;
        p.width = 40;
        p.height = 30;
        p.backgroundJpeg = t.bgjp;
        if (t.wavelets) {
            p.background = RgbImage(40, 30, 17);
            p.backgroundSlices = {100};
        }
        auto doc = Document::open(encodePage(p));
        auto page = doc->page(0);
        ASSERT_TRUE(page.ok()) << t.name;
        RenderOptions o;
        const auto strict = (*page)->render(o);
        if (t.error) {
            ASSERT_FALSE(strict.ok()) << t.name;
            EXPECT_NE(strict.error().describe().find(t.error), std::string::npos) << t.name << ": " << strict.error().describe();
            EXPECT_NE(strict.error().describe().find("BGjp"), std::string::npos) << t.name;
            // What can be shown still is: here a page without its background.
            o.partial = true;
            const auto shown = (*page)->render(o);
            ASSERT_TRUE(shown.ok()) << t.name;
            EXPECT_EQ(*shown, RgbImage(40, 30)) << t.name;
        } else {
            // The wavelet background came first: the JPEG one is ignored.
            ASSERT_TRUE(strict.ok()) << t.name << ": " << strict.error().describe();
            EXPECT_LT(std::abs(int{strict->at(20, 15)[0]} - 17), 3) << t.name;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define DJVU_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DJVU_TEST_UNDER_ASAN 1
#endif
#endif

// In a child process with 128 MB of address space to spare, renders the
// first page of `bytes`; exits 0 when that ends in an error saying memory
// ran out, not in an exception.
[[noreturn]] void renderWithLittleMemory(const std::vector<std::uint8_t>& bytes) {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{128} << 20);
    const rlimit limit{cap, cap};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
    auto doc = Document::open(bytes);
    auto page = doc->page(0);
    if (!page.ok()) std::exit(3);
    RenderOptions o;
    o.scale = 0.01;
    const auto image = (*page)->render(o);
    std::exit(!image.ok() && image.error().describe().find("not enough memory") != std::string::npos ? 0 : 4);
}

TEST(PageRender, RunningOutOfMemoryIsAReportedError) {
#ifdef DJVU_TEST_UNDER_ASAN
    GTEST_SKIP() << "an address-space limit and the sanitizer's shadow memory do not mix";
#endif
    // A legal page whose colour background is 8000 x 8000 (the header of
    // the layer alone, no slices): 64 megapixels of coefficients to hold.
    IffWriter w;
    w.openForm("DJVU");
    std::vector<std::uint8_t> info;
    putBE16(info, 8000);
    putBE16(info, 8000);
    info.insert(info.end(), {26, 0, 44, 1, 22, 1});
    w.chunk("INFO", info);
    w.chunk("BG44", std::vector<std::uint8_t>{0, 0, 0x01, 0x02, 0x1F, 0x40, 0x1F, 0x40, 0x80});
    w.closeForm();
    const std::vector<std::uint8_t> bytes = w.take();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(renderWithLittleMemory(bytes), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace djvu
