/*
 * Answers a grab with a screen-sized bitmap of one colour, with corner in pixel (0, 0).
 */
#include "platform/ui/Screen.h"

namespace platform::ui {

std::optional<Bitmap> FakeScreen::Grab() {
    ++grabs;
    // A refused grab still counts.
    if (refuse || metrics.width <= 0 || metrics.height <= 0) return std::nullopt;
    Bitmap b{metrics.width, metrics.height, {}};
    b.pixels.assign(static_cast<std::size_t>(metrics.width) * static_cast<std::size_t>(metrics.height), color);
    b.pixels[0] = corner;
    return b;
}

}  // namespace platform::ui
