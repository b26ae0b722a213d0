/*
 * Page sizes and view settings become scales and rectangles on a reading surface. ScaleFor sizes
 * one page for the zoom, and PageScale extends the fit modes to a facing pair. SpreadOf groups
 * pages into spreads. PlacePages stacks spreads as rows, sizes each page by PageScale and
 * ShownSize, and lines up one gutter across all rows. It then shifts a surface smaller than the
 * view into alignment.
 */
#include "plugin/npdjvu/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace npdjvu {

namespace {

bool Sideways(const PageSize& page, int rotation) {
    // The reader's clockwise turn is converted to counter-clockwise and added to the page's own.
    // The double modulo keeps negative sums in 0..359. For example, own 90 plus reader 90 gives 90
    // + 270 = 360, which becomes 0, so the page is not sideways.
    const int ccw = ((page.ownRotation + DecoderRotation(rotation)) % 360 + 360) % 360;
    return ccw == 90 || ccw == 270;
}

int AlignedOffset(int room, Align align) {
    // Room of zero or less yields 0, so content larger than the view starts at its edge. Center
    // rounds down: a room of 7 gives 3.
    if (room <= 0) return 0;
    switch (align) {
        case Align::Start: return 0;
        case Align::End: return room;
        case Align::Center: break;
    }
    return room / 2;
}

}  // namespace

// For example, 90 becomes 270, -90 becomes 90, and 0 stays 0.
int DecoderRotation(int rotation) { return ((360 - rotation) % 360 + 360) % 360; }

double ScaleFor(const PageSize& page, const ViewSettings& settings, int viewWidth, int viewHeight) {
    const bool sideways = Sideways(page, settings.rotation);
    // Width and height swap for a sideways page so the fits measure what is shown. The floor of 1
    // keeps the divisions defined for zero sizes.
    const double w = std::max(1, sideways ? page.height : page.width);
    const double h = std::max(1, sideways ? page.width : page.height);
    const double roomW = std::max(1, viewWidth - 2 * kPageMargin);
    const double roomH = std::max(1, viewHeight - 2 * kPageMargin);
    double scale = 1;
    switch (settings.zoom.kind) {
        case ZoomKind::Percent:
            // For example, 100 % on a 300 dpi page gives 96 / 300 = 0.32, the page's size in
            // inches on a 96 dpi screen.
            scale = settings.zoom.percent / 100.0 * kScreenDpi / std::max(1, page.dpi);
            break;
        case ZoomKind::OneToOne: scale = 1; break;
        case ZoomKind::FitWidth: scale = roomW / w; break;
        case ZoomKind::FitPage: scale = std::min(roomW / w, roomH / h); break;
    }
    return std::clamp(scale, kMinScale, kMaxScale);
}

std::pair<int, int> SpreadOf(int page, int count, Layout layout) {
    // A non-facing layout or an empty document returns the page unclamped.
    if (count <= 0 || !IsFacing(layout)) return {page, page};
    page = std::clamp(page, 0, count - 1);
    // Pairs start on even pages: page 5 gives {4, 5}. When the first page is alone, pairs start on
    // odd pages instead: page 4 gives {3, 4}.
    int first = page - page % 2;
    if (FirstPageAlone(layout)) {
        if (page == 0) return {0, 0};
        first = page % 2 == 1 ? page : page - 1;
    }
    // The last pair is clipped to the document: with count 5, page 4 gives {4, 4}.
    return {first, std::min(first + 1, count - 1)};
}

int NeighbourSpread(int page, int count, Layout layout, int direction) {
    const auto [first, last] = SpreadOf(page, count, layout);
    if (direction > 0) return last + 1 < count ? last + 1 : first;
    // Stepping back finds the spread holding the page just before this spread's first.
    return first > 0 ? SpreadOf(first - 1, count, layout).first : first;
}

double PageScale(const std::vector<PageSize>& pages, int page, const ViewSettings& settings, int viewWidth,
                 int viewHeight) {
    const int count = static_cast<int>(pages.size());
    // An empty document is sized as the default placeholder page.
    if (count == 0) return ScaleFor(PageSize{}, settings, viewWidth, viewHeight);
    page = std::clamp(page, 0, count - 1);
    const PageSize& size = pages[static_cast<std::size_t>(page)];
    const bool fit = settings.zoom.kind == ZoomKind::FitWidth || settings.zoom.kind == ZoomKind::FitPage;
    // Percent and one-to-one zooms do not depend on the view, so the partner never matters for
    // them.
    if (!IsFacing(settings.layout) || !fit) return ScaleFor(size, settings, viewWidth, viewHeight);
    // A page alone in its spread is sized as if its partner were like it.
    const auto [first, last] = SpreadOf(page, count, settings.layout);
    // A page alone has first equal to last, so its partner is itself.
    const PageSize& partner = pages[static_cast<std::size_t>(page == first ? last : first)];
    auto inches = [&](const PageSize& p) {
        const bool sideways = Sideways(p, settings.rotation);
        const double dpi = std::max(1, p.dpi);
        // Sizes are taken in inches so that pages of different resolutions share one
        // screen-pixels-per-inch.
        return std::pair{std::max(1, sideways ? p.height : p.width) / dpi, std::max(1, sideways ? p.width : p.height) / dpi};
    };
    const auto [w, h] = inches(size);
    const auto [otherW, otherH] = inches(partner);
    // The room less the margins around the pair and the gutter between.
    const double roomW = std::max(1, viewWidth - 3 * kPageMargin);
    const double roomH = std::max(1, viewHeight - 2 * kPageMargin);
    double perInch = roomW / (w + otherW);
    if (settings.zoom.kind == ZoomKind::FitPage) perInch = std::min(perInch, roomH / std::max(h, otherH));
    // Dividing by the page's dpi turns pixels per inch back into a scale. For example, a room of
    // 1000 over two 8.5 inch pages gives about 58.8, and at 300 dpi the scale is about 0.196.
    return std::clamp(perInch / std::max(1, size.dpi), kMinScale, kMaxScale);
}

std::pair<int, int> ShownSize(const PageSize& page, double scale, int rotation) {
    // Each side is rounded to the nearest pixel, at least 1, before any swap for rotation.
    const int w = std::max(1, static_cast<int>(std::lround(page.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(page.height * scale)));
    return Sideways(page, rotation) ? std::pair{h, w} : std::pair{w, h};
}

Placement PlacePages(const std::vector<PageSize>& pages, const ViewSettings& settings, int viewWidth, int viewHeight) {
    Placement out;
    if (pages.empty()) return out;
    const int count = static_cast<int>(pages.size());
    const bool facing = IsFacing(settings.layout);
    // The rows of the surface: the spreads shown, one below the other.
    std::vector<std::pair<int, int>> rows;
    if (!IsContinuous(settings.layout)) {
        rows.push_back(SpreadOf(std::clamp(settings.page, 0, count - 1), count, settings.layout));
    } else {
        // Each step starts after the previous spread's last page, so every page lands in exactly
        // one row.
        for (int i = 0; i < count; i = rows.back().second + 1) rows.push_back(SpreadOf(i, count, settings.layout));
    }
    // Each page at its scale; in a pair the first page goes left, and a page
    // alone goes left too, except a book's cover, which opens on the right.
    struct Row {
        PlacedPage left, right;
        bool hasLeft = false, hasRight = false;
    };
    std::vector<Row> placedRows;
    placedRows.reserve(rows.size());
    auto place = [&](int i) {
        PlacedPage placed;
        placed.page = i;
        placed.scale = PageScale(pages, i, settings, viewWidth, viewHeight);
        auto [w, h] = ShownSize(pages[static_cast<std::size_t>(i)], placed.scale, settings.rotation);
        placed.rect = {0, 0, w, h};
        return placed;
    };
    int leftColumn = 0, rightColumn = 0;
    for (const auto& [first, last] : rows) {
        Row row;
        // The cover opens on the right when the first page is alone.
        if (first == last && first == 0 && FirstPageAlone(settings.layout)) {
            row.right = place(first);
            row.hasRight = true;
        } else {
            row.left = place(first);
            row.hasLeft = true;
            if (last != first) {
                row.right = place(last);
                row.hasRight = true;
            }
        }
        // A page alone keeps room for its missing partner, as wide as itself.
        const int leftWidth = row.hasLeft ? row.left.rect.width : row.right.rect.width;
        const int rightWidth = row.hasRight ? row.right.rect.width : row.left.rect.width;
        leftColumn = std::max(leftColumn, leftWidth);
        if (facing) rightColumn = std::max(rightColumn, rightWidth);
        placedRows.push_back(row);
    }
    // In facing layouts the surface holds both columns with a gutter between them.
    const int widest = facing ? leftColumn + kPageMargin + rightColumn : leftColumn;
    long long y = kPageMargin;
    for (Row& row : placedRows) {
        // y is held as a long long and capped at 2^30, so many tall pages never overflow int.
        const int top = static_cast<int>(std::min<long long>(y, 1 << 30));
        int height = 0;
        if (row.hasLeft) {
            // Facing: the left page against the gutter; alone: aligned with
            // the widest page as the horizontal alignment says.
            row.left.rect.x = kPageMargin + (facing ? leftColumn - row.left.rect.width
                                                     : AlignedOffset(widest - row.left.rect.width, settings.hAlign));
            row.left.rect.y = top;
            height = row.left.rect.height;
            out.pages.push_back(row.left);
        }
        if (row.hasRight) {
            // The right page always starts just after the gutter, whatever its own width.
            row.right.rect.x = kPageMargin + leftColumn + kPageMargin;
            row.right.rect.y = top;
            height = std::max(height, row.right.rect.height);
            out.pages.push_back(row.right);
        }
        y += height + kPageMargin;
    }
    out.width = widest + 2 * kPageMargin;
    out.height = static_cast<int>(std::min<long long>(y, 1 << 30));
    // A surface smaller than the view is aligned in the view.
    const int shiftX = AlignedOffset(viewWidth - out.width, settings.hAlign);
    const int shiftY = AlignedOffset(viewHeight - out.height, settings.vAlign);
    for (PlacedPage& p : out.pages) {
        p.rect.x += shiftX;
        p.rect.y += shiftY;
    }
    // The surface is at least the view's size, after the shift has been applied.
    out.width = std::max(out.width, viewWidth);
    out.height = std::max(out.height, viewHeight);
    return out;
}

}  // namespace npdjvu
