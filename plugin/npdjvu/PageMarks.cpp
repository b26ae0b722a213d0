/*
 * Turns mark colours into tints, maps marks from bottom-left page pixels onto the reading surface,
 * and multiplies the pixels under them. DrawMarks asks MarkOnSurface for each mark's rectangle on
 * each placed page, shifts it by the view's scroll and darkens each channel by the tint, so it
 * must run after the pages are drawn.
 */
#include "plugin/npdjvu/PageMarks.h"

#include <algorithm>
#include <cmath>

namespace npdjvu {

PageMark Tint(std::int32_t oleColour) {
    PageMark m;
    // A negative value or a nonzero top byte returns the default mark unchanged, so its tint stays
    // 255, 255, 0.
    if (oleColour < 0 || (static_cast<std::uint32_t>(oleColour) >> 24) != 0) return m;
    const auto c = static_cast<std::uint32_t>(oleColour);
    // Red is the low byte: 0x0000FF gives r 255, g 0, b 0.
    m.r = static_cast<std::uint8_t>(c);
    m.g = static_cast<std::uint8_t>(c >> 8);
    m.b = static_cast<std::uint8_t>(c >> 16);
    return m;
}

Rect MarkOnSurface(const djvu::PageRect& rect, const PageSize& size, const PlacedPage& placed, int readerRotation) {
    // Counter-clockwise quarter turns of the page as shown.
    const int turns = (((size.ownRotation + DecoderRotation(readerRotation)) % 360 + 360) % 360) / 90;
    const bool sideways = turns % 2 == 1;
    // The unrotated page on screen and its scale along each axis.
    const double W = sideways ? placed.rect.height : placed.rect.width;
    const double H = sideways ? placed.rect.width : placed.rect.height;
    // std::max keeps a zero page size from dividing by zero.
    const double fx = W / std::max(1, size.width), fy = H / std::max(1, size.height);
    // Top-left origin on the unrotated page.
    double x0 = rect.xmin * fx, x1 = rect.xmax * fx;
    // Flips y from the bottom-left origin: with H 1000 and fy 2, ymin 100 and ymax 200 give y0 600
    // and y1 800.
    double y0 = H - rect.ymax * fy, y1 = H - rect.ymin * fy;
    double rx0, ry0, rx1, ry1;
    switch (turns) {
        // Each case maps both corners and swaps min and max where an axis is mirrored, so rx0 <=
        // rx1 and ry0 <= ry1 still hold.
        case 1: rx0 = y0; rx1 = y1; ry0 = W - x1; ry1 = W - x0; break;
        case 2: rx0 = W - x1; rx1 = W - x0; ry0 = H - y1; ry1 = H - y0; break;
        case 3: rx0 = H - y1; rx1 = H - y0; ry0 = x0; ry1 = x1; break;
        default: rx0 = x0; rx1 = x1; ry0 = y0; ry1 = y1; break;
    }
    // Clamped to the page, so absurd marks never reach past it.
    auto clampX = [&](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(placed.rect.width)))); };
    auto clampY = [&](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(placed.rect.height)))); };
    const int left = clampX(rx0), right = clampX(rx1), top = clampY(ry0), bottom = clampY(ry1);
    // Width or height is zero when the mark lies wholly outside the page after clamping.
    return Rect{placed.rect.x + left, placed.rect.y + top, right - left, bottom - top};
}

void DrawMarks(const Surface& surface, const PageView& view, const std::vector<PageSize>& sizes, int readerRotation,
               const std::vector<PageMark>& marks) {
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return;
    if (surface.bytesPerPixel != 3 && surface.bytesPerPixel != 4) return;
    for (const PlacedPage& placed : view.Placed().pages) {
        if (placed.page < 0 || static_cast<std::size_t>(placed.page) >= sizes.size()) continue;
        for (const PageMark& mark : marks) {
            if (mark.page != placed.page) continue;
            const Rect r = MarkOnSurface(mark.rect, sizes[static_cast<std::size_t>(placed.page)], placed, readerRotation);
            // The rectangle is in layout coordinates, so subtracting the scroll puts it on the
            // surface before it is clipped there.
            const int x0 = std::max(0, r.x - view.ScrollX()), x1 = std::min(surface.width, r.x + r.width - view.ScrollX());
            const int y0 = std::max(0, r.y - view.ScrollY()), y1 = std::min(surface.height, r.y + r.height - view.ScrollY());
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* px = surface.pixels + y * surface.stride + static_cast<std::int64_t>(x0) * surface.bytesPerPixel;
                for (int x = x0; x < x1; ++x, px += surface.bytesPerPixel) {
                    // Blue, green, red in the bitmap.
                    px[0] = static_cast<std::uint8_t>(px[0] * mark.b / 255);
                    px[1] = static_cast<std::uint8_t>(px[1] * mark.g / 255);
                    px[2] = static_cast<std::uint8_t>(px[2] * mark.r / 255);
                }
            }
        }
    }
}

}  // namespace npdjvu
