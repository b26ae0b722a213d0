/*
 * Table test of OverlayButtonSide. It gives no side when width and height are both at least 100.
 * Otherwise it gives a sixth of the side under 100, with halves rounded up, and uses the height
 * when both sides are under 100.
 */
#include "viewer/shell/OverlayButton.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

struct OverlayCase {
    int width, height;
    std::optional<int> side;
};

TEST(OverlayButtonSide, ASixthOfTheSmallSideRoundedHalvesUp) {
    const OverlayCase cases[] = {
        {100, 100, std::nullopt}, {1000, 897, std::nullopt},
        {99, 100, 17},   // 16.5 rounds up
        {100, 99, 17},
        {40, 200, 7},    // 6.67
        {38, 200, 6},    // 6.33
        {45, 200, 8},    // 7.5
        {6, 200, 1},     {2, 200, 0},   {3, 200, 1},
        // Both small: the height decides.
        {48, 30, 5},     {30, 48, 8},
        {0, 0, 0},
    };
    for (const OverlayCase& c : cases) {
        EXPECT_EQ(OverlayButtonSide(c.width, c.height), c.side) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace viewer
