#include "platform/ui/Screen.h"

namespace platform::ui {

std::optional<Bitmap> FakeScreen::Grab() {
    ++grabs;
    if (refuse || size.width <= 0 || size.height <= 0) return std::nullopt;
    Bitmap b{size.width, size.height, {}};
    b.pixels.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), color);
    b.pixels[0] = corner;
    return b;
}

}  // namespace platform::ui
