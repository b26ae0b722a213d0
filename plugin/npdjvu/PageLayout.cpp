#include "plugin/npdjvu/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace npdjvu {

namespace {

bool Sideways(const PageSize& page, int rotation) {
    const int ccw = ((page.ownRotation + DecoderRotation(rotation)) % 360 + 360) % 360;
    return ccw == 90 || ccw == 270;
}

int AlignedOffset(int room, Align align) {
    if (room <= 0) return 0;
    switch (align) {
        case Align::Start: return 0;
        case Align::End: return room;
        case Align::Center: break;
    }
    return room / 2;
}

}  // namespace

int DecoderRotation(int rotation) { return ((360 - rotation) % 360 + 360) % 360; }

double ScaleFor(const PageSize& page, const ViewSettings& settings, int viewWidth, int viewHeight) {
    const bool sideways = Sideways(page, settings.rotation);
    const double w = std::max(1, sideways ? page.height : page.width);
    const double h = std::max(1, sideways ? page.width : page.height);
    const double roomW = std::max(1, viewWidth - 2 * kPageMargin);
    const double roomH = std::max(1, viewHeight - 2 * kPageMargin);
    double scale = 1;
    switch (settings.zoom.kind) {
        case ZoomKind::Percent:
            scale = settings.zoom.percent / 100.0 * kScreenDpi / std::max(1, page.dpi);
            break;
        case ZoomKind::OneToOne: scale = 1; break;
        case ZoomKind::FitWidth: scale = roomW / w; break;
        case ZoomKind::FitPage: scale = std::min(roomW / w, roomH / h); break;
    }
    return std::clamp(scale, kMinScale, kMaxScale);
}

std::pair<int, int> ShownSize(const PageSize& page, double scale, int rotation) {
    const int w = std::max(1, static_cast<int>(std::lround(page.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(page.height * scale)));
    return Sideways(page, rotation) ? std::pair{h, w} : std::pair{w, h};
}

Placement PlacePages(const std::vector<PageSize>& pages, const ViewSettings& settings, int viewWidth, int viewHeight) {
    Placement out;
    if (pages.empty()) return out;
    const int count = static_cast<int>(pages.size());
    int first = 0, last = count - 1;
    if (settings.layout == Layout::Single) first = last = std::clamp(settings.page, 0, count - 1);
    int widest = 0;
    long long y = kPageMargin;
    for (int i = first; i <= last; ++i) {
        PlacedPage placed;
        placed.page = i;
        placed.scale = ScaleFor(pages[static_cast<size_t>(i)], settings, viewWidth, viewHeight);
        auto [w, h] = ShownSize(pages[static_cast<size_t>(i)], placed.scale, settings.rotation);
        placed.rect = {kPageMargin, static_cast<int>(std::min<long long>(y, 1 << 30)), w, h};
        widest = std::max(widest, w);
        y += h + kPageMargin;
        out.pages.push_back(placed);
    }
    out.width = widest + 2 * kPageMargin;
    out.height = static_cast<int>(std::min<long long>(y, 1 << 30));
    // Narrower pages line up with the widest as the horizontal alignment says;
    // a surface smaller than the view is aligned in the view.
    const int shiftX = AlignedOffset(viewWidth - out.width, settings.hAlign);
    const int shiftY = AlignedOffset(viewHeight - out.height, settings.vAlign);
    for (PlacedPage& p : out.pages) {
        p.rect.x += AlignedOffset(widest - p.rect.width, settings.hAlign) + shiftX;
        p.rect.y += shiftY;
    }
    out.width = std::max(out.width, viewWidth);
    out.height = std::max(out.height, viewHeight);
    return out;
}

}  // namespace npdjvu
