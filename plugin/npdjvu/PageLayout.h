#pragma once
// Where pages go on the reading surface: the scale each page is shown at
// for the chosen zoom, and the place of every page, one page (or one pair
// of facing pages) alone or all of them one below the other.

#include <utility>
#include <vector>

#include "plugin/npdjvu/ViewSettings.h"

namespace npdjvu {

// A page as the layout needs it: its size in its own pixels, its
// resolution, and the rotation the page itself asks for (degrees
// counter-clockwise).
struct PageSize {
    int width = 2550;
    int height = 3300;
    int dpi = 300;
    int ownRotation = 0;
    bool known = false;   // false: a placeholder until the page arrives
};

// 100 % shows a page at its natural size on a screen of this resolution.
inline constexpr int kScreenDpi = 96;
// Room around and between pages.
inline constexpr int kPageMargin = 8;
inline constexpr double kMinScale = 1.0 / 256;
inline constexpr double kMaxScale = 16;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The scale from page pixels to screen pixels, for a page shown alone.
double ScaleFor(const PageSize& page, const ViewSettings& settings, int viewWidth, int viewHeight);
// The pages shown together with `page` (zero-based, first and last): the
// page alone, or the pair it belongs to in facing layouts.
std::pair<int, int> SpreadOf(int page, int count, Layout layout);
// The first page of the spread after (1) or before (-1) the one holding
// `page`; the page's own spread's first page when there is none that way.
int NeighbourSpread(int page, int count, Layout layout, int direction);
// The scale of a page of a document as the layout shows it: in facing
// layouts the fits are for the pair together, each page as large as the
// other for its size in inches, so a pair fills the width (or the window)
// as one page alone does.
double PageScale(const std::vector<PageSize>& pages, int page, const ViewSettings& settings, int viewWidth,
                 int viewHeight);
// The page's size on screen at a scale and the reader's rotation (degrees
// clockwise); rounded as the decoder rounds its renderings.
std::pair<int, int> ShownSize(const PageSize& page, double scale, int rotation);
// The decoder's rotation argument (counter-clockwise) for the reader's.
int DecoderRotation(int rotation);

struct PlacedPage {
    int page = 0;
    Rect rect;   // on the reading surface
    double scale = 1;
};

struct Placement {
    int width = 0;    // the reading surface
    int height = 0;
    std::vector<PlacedPage> pages;
};

// Single layout places the settings' page alone; continuous places all.
// Facing layouts place pairs side by side, the gutter between them lined up
// from pair to pair (a page alone keeps its side, the other's room left
// empty). A surface smaller than the view is aligned in it as the settings
// say.
Placement PlacePages(const std::vector<PageSize>& pages, const ViewSettings& settings, int viewWidth, int viewHeight);

}  // namespace npdjvu
