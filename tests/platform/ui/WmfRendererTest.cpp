// Metafiles shaped as drawing programs write them, played and checked by
// the colours at known places: fills of rectangles, ellipses and polygons,
// lines, the window a file sets, and hostile records.
#include "platform/ui/WmfRenderer.h"

#include "tests/support/SampleWmf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

using testsupport::Wmf;

std::vector<int> Brush(std::uint32_t bgr) { return Wmf::Brush(bgr); }
std::vector<int> Pen(int style, int width, std::uint32_t bgr) { return Wmf::Pen(style, width, bgr); }

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(WmfRendererTest, FilledShapesInTheWindowTheFileSets) {
    // A 200 × 100 logical window drawn into a 400 × 200 picture.
    const std::string wmf = Wmf()
                                .Record(0x020B, {0, 0})      // window origin
                                .Record(0x020C, {100, 200})  // window extent (y, x)
                                .Record(0x02FA, Pen(5, 0, 0))                 // 0: no pen
                                .Record(0x02FC, Brush(0x0000FF))              // 1: red brush
                                .Record(0x02FC, Brush(0xFF0000))              // 2: blue brush
                                .Record(0x02FC, Brush(0x00FF00))              // 3: green brush
                                .Record(0x012D, {0})
                                .Record(0x012D, {1})
                                .Record(0x041B, {50, 50, 0, 0})               // rectangle (b, r, t, l)
                                .Record(0x012D, {2})
                                .Record(0x0418, {100, 150, 0, 50})            // ellipse
                                .Record(0x012D, {3})
                                .Record(0x0324, {3, 150, 0, 200, 0, 200, 100})  // triangle
                                .Bytes();
    const QImage image = RenderWmf(wmf, 400, 200);
    ASSERT_EQ(image.size(), QSize(400, 200));
    EXPECT_EQ(At(image, 40, 40), QColor(Qt::red));
    EXPECT_EQ(At(image, 200, 100), QColor(Qt::blue)) << "the ellipse is filled, not only outlined";
    EXPECT_EQ(At(image, 390, 40), QColor(Qt::green));
    EXPECT_EQ(At(image, 40, 190), QColor(Qt::white));
}

TEST(WmfRendererTest, PlaceableBoxPensLinesAndText) {
    // 1 inch × 0.5 inch box, no window record: the box is the window.
    const std::string wmf = Wmf()
                                .Record(0x02FA, Pen(0, 40, 0x000000))  // thick black pen
                                .Record(0x012D, {0})
                                .Record(0x0214, {360, 0})              // move to (0, 360)
                                .Record(0x0213, {360, 1440})           // line across the middle
                                .Record(0x0209, {0x00FF, 0})           // red text
                                .Record(0x0521, {2, 'H' | 'i' << 8, 0, 0})
                                .Bytes(1440, 720);
    const QImage image = RenderWmf(wmf, 96, 48);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(At(image, 48, 24), QColor(Qt::black));
    EXPECT_EQ(At(image, 48, 40), QColor(Qt::white));
}

TEST(WmfRendererTest, HostileFilesGiveAPictureOrNothing) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not a metafile", "hello"},
        {"record longer than the file", Wmf().Raw(std::string("\xFF\xFF\x00\x00\x1B\x04", 6)).Bytes()},
        {"select of an object never made", Wmf().Record(0x012D, {4000}).Record(0x041B, {5, 5, 0, 0}).Bytes(100, 100)},
        {"polygon claiming more points than it has", Wmf().Record(0x0324, {30000, 1, 1}).Bytes(100, 100)},
        {"poly-polygon with lying counts", Wmf().Record(0x0538, {-5, 7, 1}).Record(0x0538, {30000}).Bytes(100, 100)},
        {"text longer than its record", Wmf().Record(0x0521, {30000}).Record(0x0A32, {0, 0, 500, 6}).Bytes(100, 100)},
        {"restore without save", Wmf().Record(0x0127, {-1}).Record(0x0127, {-1}).Bytes(100, 100)},
        {"zero window extent", Wmf().Record(0x020C, {0, 0}).Record(0x041B, {5, 5, 0, 0}).Bytes(100, 100)},
    };
    for (const auto& [name, bytes] : cases) {
        const QImage image = RenderWmf(bytes, 20, 20);
        EXPECT_TRUE(image.isNull() || image.size() == QSize(20, 20)) << name;
    }
    EXPECT_TRUE(RenderWmf("hello", 20, 20).isNull());
    EXPECT_TRUE(RenderWmf(Wmf().Bytes(100, 100), 0, 20).isNull());
    EXPECT_TRUE(RenderWmf(Wmf().Bytes(100, 100), 100000, 100000).isNull());
}

}  // namespace
}  // namespace platform::ui
