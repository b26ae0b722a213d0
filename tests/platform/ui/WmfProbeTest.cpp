/*
 * Builds small metafiles from little-endian pieces and checks the natural size ProbeWmf reports.
 * The size comes from a leading placeable box scaled by its units per inch, or from the first
 * window-extent record before the end record. Broken or foreign input gives nothing.
 */
#include "platform/ui/PictureLoader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform::ui {
namespace {

// Writes the low 16 bits of v, low byte first. A negative v such as -20 comes out as its
// two's-complement bytes.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(std::uint32_t v) { return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16)); }

std::string Header() { return Le16(1) + Le16(9) + Le16(0x300) + Le32(40) + Le16(0) + Le32(5) + Le16(0); }
// Takes the box corners l, t, r, b and the units per inch, placed after a fixed leading 32-bit
// value.
std::string Placeable(int l, int t, int r, int b, int inch) {
    return Le32(0x9AC6CDD7u) + Le16(0) + Le16(l) + Le16(t) + Le16(r) + Le16(b) + Le16(inch) + Le32(0) + Le16(0);
}
// The first field is the record's size in 16-bit words: 3 for the size and function fields plus
// half the parameter bytes. Two 16-bit parameters therefore give 5.
std::string Record(int function, std::string params) {
    return Le32(static_cast<std::uint32_t>(3 + params.size() / 2)) + Le16(function) + params;
}
// An empty record with function 0 and size 3, which the cases use as the end.
std::string Eof() { return Record(0, ""); }

struct WmfCase {
    const char* what;
    std::string bytes;
    int width, height;  // 0: not a metafile
};

// A 1440 × 720 box at 1440 an inch is 1 × 0.5 inch, which is 96 × 48 at 96 an inch. 100 units at
// 254 an inch is 37.8, rounded to 38. An inverted box gives the same size as the upright one.
// Extent parameters come y first, so Le16(200) + Le16(300) reads 300 wide and 200 high, and
// negative values count by magnitude.
TEST(WmfProbe, NaturalSizeFromPlaceableBoxOrWindowExtent) {
    const WmfCase cases[] = {
        {"placeable, 1440 units an inch", Placeable(0, 0, 1440, 720, 1440) + Header() + Eof(), 96, 48},
        {"placeable, inverted box", Placeable(1000, 500, 0, 0, 1000) + Header() + Eof(), 96, 48},
        {"placeable, rounding", Placeable(0, 0, 100, 100, 254) + Header() + Eof(), 38, 38},
        {"placeable, zero units an inch", Placeable(0, 0, 10, 10, 0) + Header(), 0, 0},
        {"placeable, empty box", Placeable(5, 5, 5, 9, 96) + Header(), 0, 0},
        {"placeable without metafile header", Placeable(0, 0, 96, 96, 96), 0, 0},
        {"window extent after another record",
         Header() + Record(0x0103, Le16(8)) + Record(0x020C, Le16(200) + Le16(300)) + Eof(), 300, 200},
        {"negative extent", Header() + Record(0x020C, Le16(-20) + Le16(-30)), 30, 20},
        {"no extent before the end", Header() + Record(0x0103, Le16(8)) + Eof() + Record(0x020C, Le16(1) + Le16(1)), 0, 0},
        {"record of zero size", Header() + Le32(0) + Le16(0x0103) + Record(0x020C, Le16(1) + Le16(1)), 0, 0},
        {"record longer than the file", Header() + Le32(0xFFFFFFFFu) + Le16(0x0103), 0, 0},
        {"truncated extent", Header() + Le32(5) + Le16(0x020C) + Le16(1), 0, 0},
        {"a bitmap", std::string("BM") + std::string(60, '\0'), 0, 0},
        {"empty", "", 0, 0},
    };
    for (const WmfCase& c : cases) {
        std::optional<PictureProbe> probe = ProbeWmf(c.bytes);
        if (c.width == 0) {
            EXPECT_FALSE(probe) << c.what;
            continue;
        }
        ASSERT_TRUE(probe) << c.what;
        EXPECT_EQ(probe->format, "wmf") << c.what;
        EXPECT_EQ(probe->width, c.width) << c.what;
        EXPECT_EQ(probe->height, c.height) << c.what;
    }
}

}  // namespace
}  // namespace platform::ui
