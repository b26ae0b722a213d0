#pragma once
// What the reader has chosen for one plug-in instance: zoom, display mode,
// page, rotation, layout, alignment, panes and limits. The property
// vocabulary writes it; the view reads it.

#include <cstdint>
#include <string>

#include "plugin/djvu/Page.h"

namespace npdjvu {

enum class ZoomKind { Percent, FitWidth, FitPage, OneToOne };

struct Zoom {
    ZoomKind kind = ZoomKind::FitWidth;
    int percent = 100;   // for Percent
    bool operator==(const Zoom&) const = default;
};

// Percent zooms a reader can choose; stepping in and out moves along them.
inline constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 800, 1600};
inline constexpr int kMinZoomPercent = 5;
inline constexpr int kMaxZoomPercent = 1600;

// How pages are laid out: one page (or one pair) at a time, or all one
// below the other; alone or two side by side. Book layouts show the first
// page alone on the right, as a book's cover, and pair the others from the
// second page on.
enum class Layout { Single, Continuous, Facing, ContinuousFacing, Book, ContinuousBook };

inline constexpr bool IsContinuous(Layout layout) {
    return layout == Layout::Continuous || layout == Layout::ContinuousFacing || layout == Layout::ContinuousBook;
}
inline constexpr bool IsFacing(Layout layout) { return layout != Layout::Single && layout != Layout::Continuous; }
inline constexpr bool FirstPageAlone(Layout layout) { return layout == Layout::Book || layout == Layout::ContinuousBook; }
// The same pairing one page (or pair) at a time or all pages; pages in
// pairs or alone.
inline constexpr Layout ToggledContinuous(Layout layout) {
    switch (layout) {
        case Layout::Single: return Layout::Continuous;
        case Layout::Continuous: return Layout::Single;
        case Layout::Facing: return Layout::ContinuousFacing;
        case Layout::ContinuousFacing: return Layout::Facing;
        case Layout::Book: return Layout::ContinuousBook;
        case Layout::ContinuousBook: return Layout::Book;
    }
    return layout;
}
inline constexpr Layout ToggledFacing(Layout layout) {
    if (!IsFacing(layout)) return IsContinuous(layout) ? Layout::ContinuousFacing : Layout::Facing;
    return IsContinuous(layout) ? Layout::Continuous : Layout::Single;
}
enum class Align { Start, Center, End };   // left/top, centre, right/bottom
enum class NavPane { None, Thumbnails, Outline };

struct ViewSettings {
    Zoom zoom;
    djvu::DisplayMode mode = djvu::DisplayMode::Color;
    int page = 0;              // zero-based; the view keeps it inside the document
    int rotation = 0;          // degrees clockwise: 0, 90, 180 or 270
    Layout layout = Layout::Single;
    Align hAlign = Align::Center;
    Align vAlign = Align::Center;
    NavPane navPane = NavPane::None;
    bool toolbar = true;
    bool scrollBars = true;
    bool keyboard = true;
    bool links = true;
    bool logo = true;
    bool frame = true;
    bool menu = true;
    bool cache = false;
    bool postError = true;
    bool passive = false;
    int prefetchPages = 1;     // neighbours decoded ahead on each side
    std::int32_t maxCacheMegabytes = 64;
    double displayGamma = 2.2;
    double printGamma = 2.2;
    std::int16_t magSize = 0;
    std::int16_t magZoom = 0;
    bool printMatchScreen = false;
    bool printHighQuality = false;
    bool zoomFast = false;
    bool hyperlinkSimpleBorder = false;
    bool thumbnailFast = false;
    bool thumbnailSmart = false;
    // Texts kept for later stages and answered back as given.
    std::string highlight;
    std::string mouseMode;
    std::string showPosition;
    std::string logoImage;
    std::string helpUrl;
    std::string hyperlinkShowAllKey;
    // Credentials are kept for the document's requests, never answered back.
    std::string userId;
    std::string password;
};

}  // namespace npdjvu
