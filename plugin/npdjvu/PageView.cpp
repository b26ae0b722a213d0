#include "plugin/npdjvu/PageView.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace npdjvu {

namespace {

// One pixel of a grey, as the surface holds it.
void GreyPixel(const Surface& s, std::uint8_t grey, std::uint8_t* p) {
    // Channel order does not matter for a grey, and alpha is set opaque only on four-byte
    // surfaces.
    p[0] = p[1] = p[2] = grey;
    if (s.bytesPerPixel == 4) p[3] = 0xFF;
}

void Fill(const Surface& s, int x0, int y0, int x1, int y1, std::uint8_t grey) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, s.width);
    y1 = std::min(y1, s.height);
    // An empty or wholly clipped rectangle draws nothing.
    if (x0 >= x1 || y0 >= y1) return;
    // The first row pixel by pixel, the others copied from it.
    std::uint8_t* first = s.pixels + y0 * s.stride + static_cast<std::int64_t>(x0) * s.bytesPerPixel;
    for (int x = x0; x < x1; ++x) GreyPixel(s, grey, first + static_cast<std::int64_t>(x - x0) * s.bytesPerPixel);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(s.bytesPerPixel);
    // Rows after the first are byte copies, cheaper than setting each pixel again.
    for (int y = y0 + 1; y < y1; ++y) std::memcpy(s.pixels + y * s.stride + static_cast<std::int64_t>(x0) * s.bytesPerPixel, first, bytes);
}

// One row of a page's rendering (RGB) into the surface (BGR or BGRA).
void CopyRow(const Surface& s, const std::uint8_t* in, std::uint8_t* out, int pixels) {
    if (s.bytesPerPixel == 4 && std::endian::native == std::endian::little) {
        // One 32-bit store a pixel: every pixel of a shown page passes here.
        for (int x = 0; x < pixels; ++x, in += 3, out += 4) {
            // Stored little-endian, the word 0xFF000000 | R<<16 | G<<8 | B lands in memory as B,
            // G, R, 0xFF, the BGRA order the surface holds.
            const std::uint32_t bgra = 0xFF000000u | static_cast<std::uint32_t>(in[0]) << 16 |
                                       static_cast<std::uint32_t>(in[1]) << 8 | in[2];
            std::memcpy(out, &bgra, 4);
        }
        return;
    }
    // Four-byte surfaces on big-endian machines take this byte-by-byte path.
    if (s.bytesPerPixel == 4) {
        for (int x = 0; x < pixels; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0xFF;
        }
        return;
    }
    for (int x = 0; x < pixels; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

// A rendering stretched (nearest pixel) over a rectangle of the surface,
// clipped to it.
void DrawStretched(const Surface& s, const djvu::RgbImage& image, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const int x0 = std::max(0, left), x1 = std::min(s.width, left + width);
    const int y0 = std::max(0, top), y1 = std::min(s.height, top + height);
    if (x0 >= x1 || y0 >= y1) return;
    // Source columns are worked out once, since every row uses the same ones.
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[static_cast<std::size_t>(x - x0)] =
            static_cast<int>(static_cast<std::int64_t>(x - left) * image.width / width);
    for (int y = y0; y < y1; ++y) {
        const int row = static_cast<int>(static_cast<std::int64_t>(y - top) * image.height / height);
        std::uint8_t* out = s.pixels + y * s.stride + static_cast<std::int64_t>(x0) * s.bytesPerPixel;
        for (int column : columns) {
            const std::uint8_t* in = image.at(column, row);
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (s.bytesPerPixel == 4) out[3] = 0xFF;
            out += s.bytesPerPixel;
        }
    }
}

}  // namespace

void PageView::Layout(const std::vector<PageSize>& pages, const ViewSettings& settings, int viewWidth, int viewHeight) {
    // In continuous layout the reader keeps their place in the current page
    // when the pages are placed again, unless another page was asked for.
    int anchorPage = -1, anchorOffset = 0;
    if (!placement_.pages.empty()) {
        anchorPage = CurrentPage();
        for (const PlacedPage& p : placement_.pages)
            if (p.page == anchorPage) anchorOffset = scrollY_ - p.rect.y;
    }
    pages_ = pages;
    settings_ = settings;
    viewWidth_ = std::max(0, viewWidth);
    viewHeight_ = std::max(0, viewHeight);
    placement_ = PlacePages(pages_, settings_, viewWidth_, viewHeight_);
    // Single-page layouts only re-clamp the scroll, because a new window size may have shrunk the
    // room to scroll.
    if (!IsContinuous(settings_.layout)) {
        ScrollTo(scrollX_, scrollY_);
        return;
    }
    // If the same page is still asked for, the reader keeps their offset within it; a different
    // page is shown from its top.
    if (anchorPage == settings_.page) {
        for (const PlacedPage& p : placement_.pages)
            if (p.page == anchorPage) ScrollTo(scrollX_, static_cast<std::int64_t>(p.rect.y) + anchorOffset);
        return;
    }
    ShowPage(settings_.page);
}

bool PageView::ScrollTo(std::int64_t x, std::int64_t y) {
    // When the pages fit in the view the maximum is 0, so the scroll is pinned at 0.
    const std::int64_t maxX = std::max(0, placement_.width - viewWidth_);
    const std::int64_t maxY = std::max(0, placement_.height - viewHeight_);
    // The arguments are 64-bit so ScrollBy's sums can pass the int range before they are clamped.
    const int nx = static_cast<int>(std::clamp<std::int64_t>(x, 0, maxX));
    const int ny = static_cast<int>(std::clamp<std::int64_t>(y, 0, maxY));
    const bool moved = nx != scrollX_ || ny != scrollY_;
    scrollX_ = nx;
    scrollY_ = ny;
    return moved;
}

void PageView::ShowPage(int page) {
    for (const PlacedPage& p : placement_.pages)
        if (p.page == page) {
            // The margin above the page shows too, and ScrollTo clamps this to 0 for the first
            // page. A page that is not placed leaves the scroll as it was.
            ScrollTo(scrollX_, IsContinuous(settings_.layout) ? p.rect.y - kPageMargin : 0);
            return;
        }
}

int PageView::CurrentPage() const {
    // Before any layout, page 0 is reported.
    if (placement_.pages.empty()) return 0;
    // Pages side by side share a row: the page asked for stays current while
    // its row is, otherwise the row's first page is.
    auto inRowOf = [&](const PlacedPage& row) {
        for (const PlacedPage& p : placement_.pages)
            if (p.page == settings_.page && p.rect.y == row.rect.y) return true;
        return false;
    };
    const PlacedPage* row = &placement_.pages.front();
    if (IsContinuous(settings_.layout)) {
        // The row at the top of the window; the margin above a row counts
        // as its own.
        for (const PlacedPage& p : placement_.pages) {
            // The break relies on the pages being placed top to bottom.
            if (p.rect.y - kPageMargin > scrollY_) break;
            // Only a change of row moves the pointer, so it stays on the first page of the last
            // row reached.
            if (p.rect.y != row->rect.y) row = &p;
        }
    }
    // In a facing layout the asked-for page wins over the row's first page as long as it shares
    // that row.
    return IsFacing(settings_.layout) && inRowOf(*row) ? settings_.page : row->page;
}

void PageView::FillDesk(const Surface& surface) const {
    // Only between the pages: what lies under a page is drawn over anyway,
    // by its rendering or its placeholder.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(surface.bytesPerPixel));
    // One grey row is built once and copied into each gap.
    for (int x = 0; x < surface.width; ++x) GreyPixel(surface, kDeskGrey, &grey[static_cast<std::size_t>(x) * surface.bytesPerPixel]);
    // The pages that reach into the surface at all, looked at once rather
    // than on every row: a continuous layout places every page.
    std::vector<const PlacedPage*> near;
    for (const PlacedPage& p : placement_.pages) {
        const int top = p.rect.y - scrollY_;
        // Pages wholly above or below the surface are dropped here, so the loop over rows looks
        // only at the few that can cover them.
        if (top < surface.height && top + p.rect.height > 0) near.push_back(&p);
    }
    std::vector<std::pair<int, int>> covered;
    for (int y = 0; y < surface.height; ++y) {
        covered.clear();
        for (const PlacedPage* page : near) {
            const PlacedPage& p = *page;
            const int top = p.rect.y - scrollY_, left = p.rect.x - scrollX_;
            if (y < top || y >= top + p.rect.height) continue;
            const int x0 = std::clamp(left, 0, surface.width), x1 = std::clamp(left + p.rect.width, 0, surface.width);
            if (x0 < x1) covered.emplace_back(x0, x1);
        }
        // Sorted by start, so the gaps can be filled from left to right.
        std::sort(covered.begin(), covered.end());
        std::uint8_t* row = surface.pixels + y * surface.stride;
        int x = 0;
        auto gap = [&](int to) {
            if (to > x)
                std::memcpy(row + static_cast<std::int64_t>(x) * surface.bytesPerPixel, grey.data(),
                            static_cast<std::size_t>(to - x) * static_cast<std::size_t>(surface.bytesPerPixel));
        };
        for (const auto& [from, to] : covered) {
            gap(from);
            // max keeps x from going back when intervals overlap or nest.
            x = std::max(x, to);
        }
        gap(surface.width);
    }
}

Rect PageView::VerticalBar() const {
    // No bar when bars are turned off, when the pages fit in that direction, or when the view is
    // narrower than four thicknesses (24 pixels).
    if (!settings_.scrollBars || placement_.height <= viewHeight_ || viewWidth_ < 4 * kBarThickness) return {};
    return Rect{viewWidth_ - kBarInset - kBarThickness, 0, kBarThickness, viewHeight_};
}

Rect PageView::HorizontalBar() const {
    if (!settings_.scrollBars || placement_.width <= viewWidth_ || viewHeight_ < 4 * kBarThickness) return {};
    return Rect{0, viewHeight_ - kBarInset - kBarThickness, viewWidth_, kBarThickness};
}

bool PageView::ScrollToBarPoint(bool vertical, int along) {
    const int length = vertical ? viewHeight_ : viewWidth_;
    if (length <= 0) return false;
    const std::int64_t total = vertical ? placement_.height : placement_.width;
    // Maps the point to a content position and centres the view on it: along 300 on a 600-pixel
    // track over 3000 pixels gives 1500 - 300 = 1200, which ScrollTo then clamps.
    const std::int64_t middle = static_cast<std::int64_t>(std::clamp(along, 0, length)) * total / length - length / 2;
    return vertical ? ScrollTo(scrollX_, middle) : ScrollTo(middle, scrollY_);
}

void PageView::DrawBars(const Surface& surface) const {
    // The thumb stands for what shows, in proportion to all the pages.
    auto draw = [&](const Rect& bar, bool vertical) {
        if (bar.width <= 0 || bar.height <= 0) return;
        Fill(surface, bar.x, bar.y, bar.x + bar.width, bar.y + bar.height, kBarTrackGrey);
        // At least 1, so an empty placement does not divide by zero.
        const std::int64_t total = std::max(1, vertical ? placement_.height : placement_.width);
        const int length = vertical ? bar.height : bar.width;
        const int shown = vertical ? viewHeight_ : viewWidth_;
        const int at = vertical ? scrollY_ : scrollX_;
        const int start = static_cast<int>(static_cast<std::int64_t>(at) * length / total);
        // Example: total 3000, length 600, shown 600 and scroll 1200 give a thumb from 240 to 360.
        // The thumb is never thinner than the bar.
        const int size = std::max(kBarThickness, static_cast<int>(static_cast<std::int64_t>(shown) * length / total));
        // The thumb is cut at the track's end when its minimum size would reach past it.
        const int end = std::min(length, start + size);
        if (vertical)
            Fill(surface, bar.x, bar.y + start, bar.x + bar.width, bar.y + end, kBarThumbGrey);
        else
            Fill(surface, bar.x + start, bar.y, bar.x + end, bar.y + bar.height, kBarThumbGrey);
    };
    draw(VerticalBar(), true);
    draw(HorizontalBar(), false);
}

RenderKey PageView::KeyOf(const PlacedPage& placed) const {
    return RenderKey{placed.page, placed.scale, settings_.mode, settings_.rotation};
}

std::vector<RenderKey> PageView::VisibleKeys() const {
    std::vector<RenderKey> keys;
    const int current = CurrentPage();
    std::vector<const PlacedPage*> visible;
    for (const PlacedPage& p : placement_.pages) {
        // A page is kept only if it overlaps the window in both directions.
        if (p.rect.y + p.rect.height <= scrollY_ || p.rect.y >= scrollY_ + viewHeight_) continue;
        if (p.rect.x + p.rect.width <= scrollX_ || p.rect.x >= scrollX_ + viewWidth_) continue;
        visible.push_back(&p);
    }
    // The sort is stable so pages at the same distance from the current page keep their layout
    // order.
    std::stable_sort(visible.begin(), visible.end(), [&](const PlacedPage* a, const PlacedPage* b) {
        return std::abs(a->page - current) < std::abs(b->page - current);
    });
    for (const PlacedPage* p : visible) keys.push_back(KeyOf(*p));
    return keys;
}

void PageView::Draw(const Surface& surface, const ImageSource& images, std::vector<RenderKey>* missing,
                    const ImageSource& standIns) const {
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return;
    if (surface.bytesPerPixel != 3 && surface.bytesPerPixel != 4) return;
    FillDesk(surface);
    for (const PlacedPage& p : placement_.pages) {
        // The page's rectangle on the surface.
        const int left = p.rect.x - scrollX_, top = p.rect.y - scrollY_;
        if (left >= surface.width || top >= surface.height || left + p.rect.width <= 0 || top + p.rect.height <= 0)
            continue;
        const RenderKey key = KeyOf(p);
        auto image = images(key);
        // A rendering of another size, such as one made before a zoom, counts as missing just as
        // an absent one does.
        if (!image || image->width != p.rect.width || image->height != p.rect.height) {
            std::shared_ptr<const djvu::RgbImage> standIn = standIns ? standIns(key) : nullptr;
            if (standIn && standIn->width > 0 && standIn->height > 0)
                DrawStretched(surface, *standIn, left, top, p.rect.width, p.rect.height);
            else
                Fill(surface, left, top, left + p.rect.width, top + p.rect.height, kPlaceholderGrey);
            if (missing) missing->push_back(key);
            continue;
        }
        // Only the part of the page inside the surface is copied; x0 - left and y - top index into
        // the rendering.
        const int x0 = std::max(0, left), x1 = std::min(surface.width, left + p.rect.width);
        const int y0 = std::max(0, top), y1 = std::min(surface.height, top + p.rect.height);
        for (int y = y0; y < y1; ++y)
            CopyRow(surface, image->at(x0 - left, y - top), surface.pixels + y * surface.stride + x0 * surface.bytesPerPixel,
                    x1 - x0);
    }
    // Bars are drawn last so they lie over the pages.
    DrawBars(surface);
}

}  // namespace npdjvu
