/*
 * Draws the toolbar into a pixel surface and maps window points to its buttons. Button positions
 * come from one place, ToolbarButtonRect, which both hit testing and icon drawing use. Drawing
 * paints in layers: the background and edge line, the active fit's tint, a pressed or hover tint,
 * then icons and the page text drawn over them. Glyphs are tiny bitmaps scaled up by filling
 * squares, and TextWidth measures text with the same advances Text uses, so the fitting check
 * matches what is drawn.
 */
#include "plugin/npdjvu/Toolbar.h"

#include <algorithm>
#include <string>

namespace npdjvu {

namespace {

constexpr int kButton = 24;          // buttons are square, the bar's height
constexpr int kPageTextX = 54;       // where "page / pages" starts
constexpr int kGlyphScale = 2;       // the 3 x 5 glyphs drawn at twice their size
// Six pixels of glyph plus a two pixel gap; a space advances half of this.
constexpr int kGlyphAdvance = 8;

// Digits and the slash, 3 x 5, one row a byte, the leftmost pixel in bit 2.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
constexpr std::uint8_t kSlash[5] = {1, 1, 2, 4, 4};
constexpr std::uint8_t kDash[5] = {0, 0, 7, 0, 0};

// Fills a rectangle of the surface with a grey, clipped to the surface.
void Fill(const Surface& s, int x, int y, int width, int height, std::uint8_t grey) {
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(s.width, x + width), bottom = std::min(s.height, y + height);
    for (int row = top; row < bottom; ++row) {
        // Surfaces with four bytes per pixel also get an opaque fourth byte; three-byte surfaces
        // get only the three grey channels.
        std::uint8_t* p = s.pixels + row * s.stride + static_cast<std::int64_t>(left) * s.bytesPerPixel;
        for (int col = left; col < right; ++col, p += s.bytesPerPixel) {
            p[0] = p[1] = p[2] = grey;
            if (s.bytesPerPixel == 4) p[3] = 0xFF;
        }
    }
}

// Each set bit becomes a kGlyphScale square; bit 2 is the leftmost column, so a row value of 6
// fills columns 0 and 1.
void Glyph(const Surface& s, int x, int y, const std::uint8_t (&rows)[5], std::uint8_t grey) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (rows[r] & (4 >> c)) Fill(s, x + c * kGlyphScale, y + r * kGlyphScale, kGlyphScale, kGlyphScale, grey);
}

// Example: "12 / 34" has five drawn characters and two spaces, 5 * 8 + 2 * 4 = 48 pixels.
int TextWidth(const std::string& text) {
    int width = 0;
    for (char ch : text) width += ch == ' ' ? kGlyphAdvance / 2 : kGlyphAdvance;
    return width;
}

// Characters other than digits, slash and dash draw nothing but still advance, as TextWidth counts
// them.
void Text(const Surface& s, int x, int y, const std::string& text, std::uint8_t grey) {
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') Glyph(s, x, y, kDigits[ch - '0'], grey);
        else if (ch == '/') Glyph(s, x, y, kSlash, grey);
        else if (ch == '-') Glyph(s, x, y, kDash, grey);
        x += ch == ' ' ? kGlyphAdvance / 2 : kGlyphAdvance;
    }
}

void Icon(const Surface& s, ToolbarButton button, std::uint8_t ink) {
    const Rect b = ToolbarButtonRect(button);
    // cy is 11, the middle of the 23 rows above the edge line.
    const int cx = b.x + kButton / 2, cy = kButton / 2 - 1;
    switch (button) {
        case ToolbarButton::Previous:
        // Column i is 2i + 1 pixels tall around cy, so the tip is one pixel at cx - 3 for Previous
        // (or cx + 3 for Next), widening to 13 pixels on the other side.
        case ToolbarButton::Next:
            // A triangle pointing the way it turns.
            for (int i = 0; i < 7; ++i)
                Fill(s, button == ToolbarButton::Previous ? cx - 3 + i : cx + 3 - i, cy - i, 1, 2 * i + 1, ink);
            break;
        case ToolbarButton::ZoomOut:
            Fill(s, cx - 5, cy - 1, 10, 2, ink);
            break;
        case ToolbarButton::ZoomIn:
            Fill(s, cx - 5, cy - 1, 10, 2, ink);
            Fill(s, cx - 1, cy - 5, 2, 10, ink);
            break;
        case ToolbarButton::FitWidth:
            // A bar between two walls.
            Fill(s, cx - 7, cy - 6, 2, 12, ink);
            Fill(s, cx + 5, cy - 6, 2, 12, ink);
            Fill(s, cx - 4, cy - 1, 8, 2, ink);
            break;
        case ToolbarButton::FitPage:
            // A page's outline.
            Fill(s, cx - 5, cy - 7, 10, 1, ink);
            Fill(s, cx - 5, cy + 6, 10, 1, ink);
            Fill(s, cx - 5, cy - 7, 1, 14, ink);
            Fill(s, cx + 4, cy - 7, 1, 14, ink);
            break;
        case ToolbarButton::None:
            break;
    }
}

}  // namespace

Rect ToolbarButtonRect(ToolbarButton button) {
    // Height kToolbarHeight - 1 keeps the edge line out of every button.
    auto at = [](int x) { return Rect{x, 0, kButton, kToolbarHeight - 1}; };
    switch (button) {
        case ToolbarButton::Previous: return at(2);
        case ToolbarButton::Next: return at(2 + kButton);
        // After room for "9999 / 9999".
        case ToolbarButton::ZoomOut: return at(kPageTextX + 11 * kGlyphAdvance + 4);
        case ToolbarButton::ZoomIn: return at(kPageTextX + 11 * kGlyphAdvance + 4 + kButton);
        case ToolbarButton::FitWidth: return at(kPageTextX + 11 * kGlyphAdvance + 8 + 2 * kButton);
        case ToolbarButton::FitPage: return at(kPageTextX + 11 * kGlyphAdvance + 8 + 3 * kButton);
        case ToolbarButton::None: break;
    }
    // None gets an empty default Rect.
    return Rect{};
}

bool ToolbarButtonEnabled(const ToolbarState& state, ToolbarButton button) {
    switch (button) {
        case ToolbarButton::Previous: return state.canPrevious;
        case ToolbarButton::Next: return state.canNext;
        case ToolbarButton::ZoomOut: return state.canZoomOut;
        case ToolbarButton::ZoomIn: return state.canZoomIn;
        case ToolbarButton::FitWidth:
        // The fit buttons have no state flag and are enabled in every state.
        case ToolbarButton::FitPage: return true;
        case ToolbarButton::None: break;
    }
    return false;
}

ToolbarButton ToolbarButtonAt(int x, int y) {
    for (ToolbarButton button : {ToolbarButton::Previous, ToolbarButton::Next, ToolbarButton::ZoomOut,
                                 ToolbarButton::ZoomIn, ToolbarButton::FitWidth, ToolbarButton::FitPage}) {
        const Rect r = ToolbarButtonRect(button);
        // The rectangles do not overlap, so at most one button matches.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return button;
    }
    return ToolbarButton::None;
}

void DrawToolbar(const Surface& surface, const ToolbarState& state) {
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return;
    // Clipping the height to the bar keeps every Fill out of the rows below it.
    const Surface s{surface.width, std::min(surface.height, kToolbarHeight), surface.bytesPerPixel, surface.stride,
                    surface.pixels};
    Fill(s, 0, 0, s.width, kToolbarHeight - 1, kToolbarGrey);
    Fill(s, 0, kToolbarHeight - 1, s.width, 1, kToolbarEdgeGrey);
    // The fit the view uses now shows pressed.
    if (state.zoom == ZoomKind::FitWidth || state.zoom == ZoomKind::FitPage) {
        const Rect on = ToolbarButtonRect(state.zoom == ZoomKind::FitWidth ? ToolbarButton::FitWidth : ToolbarButton::FitPage);
        Fill(s, on.x, on.y, on.width, on.height, kToolbarOnGrey);
    }
    // A button held down shows pressed; one under the pointer is lit unless
    // it shows the fit in use already. A greyed button shows neither.
    auto look = [&](ToolbarButton button, std::uint8_t grey) {
        // A greyed button gets no tint, even while pressed or hovered.
        if (button == ToolbarButton::None || !ToolbarButtonEnabled(state, button)) return;
        const Rect r = ToolbarButtonRect(button);
        Fill(s, r.x, r.y, r.width, r.height, grey);
    };
    // Hovering the fit already in use keeps its on-grey rather than the lighter hover grey; a
    // press on it still overwrites that tint.
    const bool hoverOnFit = (state.hover == ToolbarButton::FitWidth && state.zoom == ZoomKind::FitWidth) ||
                            (state.hover == ToolbarButton::FitPage && state.zoom == ZoomKind::FitPage);
    if (state.pressed != ToolbarButton::None)
        look(state.pressed, kToolbarPressedGrey);
    else if (!hoverOnFit)
        look(state.hover, kToolbarHoverGrey);
    auto ink = [](bool can) { return can ? kToolbarInkGrey : kToolbarOffGrey; };
    Icon(s, ToolbarButton::Previous, ink(state.canPrevious));
    Icon(s, ToolbarButton::Next, ink(state.canNext));
    Icon(s, ToolbarButton::ZoomOut, ink(state.canZoomOut));
    Icon(s, ToolbarButton::ZoomIn, ink(state.canZoomIn));
    Icon(s, ToolbarButton::FitWidth, kToolbarInkGrey);
    Icon(s, ToolbarButton::FitPage, kToolbarInkGrey);
    if (state.pages > 0) {
        // A number is never cut: when both do not fit before the zoom
        // buttons the page alone shows, and when that does not, nothing.
        const int room = ToolbarButtonRect(ToolbarButton::ZoomOut).x - 4 - kPageTextX;
        const std::string shown = std::to_string(state.page) +
                                  (state.lastPage > state.page ? "-" + std::to_string(state.lastPage) : std::string());
        std::string text = shown + " / " + std::to_string(state.pages);
        if (TextWidth(text) > room) text = shown;
        if (TextWidth(text) > room) text = std::to_string(state.page);
        if (TextWidth(text) > room) text.clear();
        // (23 - 10) / 2 = 6, centring the ten-pixel-high glyphs.
        Text(s, kPageTextX, (kToolbarHeight - 1 - 5 * kGlyphScale) / 2, text, kToolbarInkGrey);
    }
}

}  // namespace npdjvu
