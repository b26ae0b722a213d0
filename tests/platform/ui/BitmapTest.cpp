// BMP files of pictures in memory, read back by Qt's own BMP reader.
#include "platform/ui/Bitmap.h"
#include "platform/ui/Screen.h"

#include <QImage>

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Builds the pixels row by row. Bits 16 to 23 hold x times 40, bits 8 to 15 hold y times 60, and
// the low byte is a fixed 0x21. For example, x 2, y 1 gives 0x503C21, so the small sizes used give
// every pixel a distinct value.
Bitmap Pattern(int width, int height) {
    Bitmap b{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.pixels.push_back(static_cast<std::uint32_t>((x * 40) << 16 | (y * 60) << 8 | 0x21));
    return b;
}

TEST(Bitmap, EncodedFileReadsBackPixelForPixel) {
    // Widths 1 to 5 give every row padding from 0 to 3 bytes.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 2}, std::pair{4, 4}, std::pair{5, 1}}) {
        const Bitmap b = Pattern(w, h);
        const std::string bytes = EncodeBmp(b);
        // The file is a 54-byte header plus h rows of 3 bytes a pixel, each row rounded up to a
        // multiple of 4. Width 5 gives 15 bytes, padded to 16.
        ASSERT_EQ(bytes.size(), 54u + static_cast<std::size_t>((w * 3 + 3) / 4 * 4 * h)) << w << "x" << h;
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP"))
            << w << "x" << h;
        ASSERT_EQ(image.width(), w);
        ASSERT_EQ(image.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(image.pixel(x, y) & 0xFFFFFFu, b.At(x, y)) << w << "x" << h << " at " << x << "," << y;
    }
}

// Zero or negative sides, and a pixel count that disagrees with the stated size, each yield an
// empty string rather than a file.
TEST(Bitmap, InvalidPicturesGiveNoFile) {
    const Bitmap cases[] = {
        {0, 0, {}},
        {2, 2, {1, 2, 3}},  // fewer pixels than the size says
        {-1, 2, {}},
        {1, 0, {}},
    };
    for (const Bitmap& b : cases) EXPECT_TRUE(EncodeBmp(b).empty()) << b.width << "x" << b.height;
}

// Grab returns a picture of the metrics' size, with corner at (0, 0) and color at the opposite
// corner, or nothing once refuse is set. grabs counts both calls, the refused one included.
TEST(Bitmap, FakeScreenGrabsItsSizeOrRefuses) {
    FakeScreen screen;
    screen.metrics.width = 3;
    screen.metrics.height = 2;
    std::optional<Bitmap> grab = screen.Grab();
    ASSERT_TRUE(grab && grab->Valid());
    EXPECT_EQ(grab->At(0, 0), screen.corner);
    EXPECT_EQ(grab->At(2, 1), screen.color);
    screen.refuse = true;
    EXPECT_FALSE(screen.Grab().has_value());
    EXPECT_EQ(screen.grabs, 2);
}

}  // namespace
}  // namespace platform::ui
