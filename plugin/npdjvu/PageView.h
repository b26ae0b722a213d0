#pragma once
// The reading view of one instance: the pages placed for the window's size,
// the scroll position, the current page, and the visible part drawn into a
// 32-bit BGRA or 24-bit BGR bitmap from the rendered pages at hand. A page
// not rendered yet is drawn as a placeholder and named as missing, so the
// caller can render it, here or on another thread, and draw again.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plugin/npdjvu/PageCache.h"
#include "plugin/npdjvu/PageLayout.h"

namespace npdjvu {

// A bitmap to draw into: rows from the top, blue-green-red(-alpha) bytes.
struct Surface {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;   // 4 (BGRA) or 3 (BGR)
    std::int64_t stride = 0;
    std::uint8_t* pixels = nullptr;
};

// Colours of what is not a page.
inline constexpr std::uint8_t kDeskGrey = 0x80;
inline constexpr std::uint8_t kPlaceholderGrey = 0xE8;
// Scroll bars: drawn over the edge of the view (in the pages' margin when
// the pages fit), only in a direction in which the pages do not fit.
inline constexpr std::uint8_t kBarTrackGrey = 0xA8;
inline constexpr std::uint8_t kBarThumbGrey = 0x48;
inline constexpr int kBarThickness = 6;
inline constexpr int kBarInset = 1;   // from the view's edge

class PageView {
public:
    // Places the pages again for the settings and window size, keeping the
    // settings' page in view.
    void Layout(const std::vector<PageSize>& pages, const ViewSettings& settings, int viewWidth, int viewHeight);

    // Moves the view; answers whether it moved. The position stays on the
    // surface.
    bool ScrollTo(std::int64_t x, std::int64_t y);
    bool ScrollBy(std::int64_t dx, std::int64_t dy) { return ScrollTo(scrollX_ + dx, scrollY_ + dy); }
    // Brings a page's top into view (continuous) or shows it (single).
    void ShowPage(int page);
    // The page the reader is on: in continuous layout the one at the top of
    // the window.
    int CurrentPage() const;

    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    const Placement& Placed() const { return placement_; }
    // The renderings the visible part needs, nearest first.
    std::vector<RenderKey> VisibleKeys() const;
    // The key of one placed page.
    RenderKey KeyOf(const PlacedPage& placed) const;

    // Gives the rendering of a page, or null while it is not at hand.
    using ImageSource = std::function<std::shared_ptr<const djvu::RgbImage>(const RenderKey&)>;
    // Draws the visible part, asking for each visible page's rendering in
    // turn; the keys of pages not drawn from their rendering go into
    // `missing` when given. Such a page is drawn from a stand-in when
    // `standIns` gives one (a rendering of the page at another scale,
    // stretched to the page's place, as while a new zoom is being
    // rendered), else as a placeholder.
    void Draw(const Surface& surface, const ImageSource& images, std::vector<RenderKey>* missing = nullptr,
              const ImageSource& standIns = {}) const;
    // The scroll bars the view shows, in view pixels; empty when none.
    Rect VerticalBar() const;
    Rect HorizontalBar() const;
    // Scrolls so that a point of a bar's track is the middle of what shows.
    bool ScrollToBarPoint(bool vertical, int along);

    // Draws from the renderings a cache holds.
    void Draw(const Surface& surface, PageCache& cache, std::vector<RenderKey>* missing = nullptr) const {
        Draw(surface, [&cache](const RenderKey& key) { return cache.Find(key); }, missing);
    }

private:
    void FillDesk(const Surface& surface) const;
    void DrawBars(const Surface& surface) const;

    Placement placement_;
    std::vector<PageSize> pages_;
    ViewSettings settings_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
};

}  // namespace npdjvu
