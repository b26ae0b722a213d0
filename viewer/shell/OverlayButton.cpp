/*
 * Sizes the overlay button as a rounded sixth of a picture side under 100 pixels.
 */
#include "viewer/shell/OverlayButton.h"

namespace viewer {
namespace {

constexpr int kSmallPicture = 100;

// Adding 3 rounds halves up: 45 gives 8.
int Sixth(int side) { return (side + 3) / 6; }

}  // namespace

std::optional<int> OverlayButtonSide(int width, int height) {
    if (height < kSmallPicture) return Sixth(height);
    if (width < kSmallPicture) return Sixth(width);
    return std::nullopt;
}

}  // namespace viewer
