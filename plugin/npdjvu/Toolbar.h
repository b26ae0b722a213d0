#pragma once
// The slim bar across the top of an instance's window: previous and next
// page, "page / pages" (a pair as "3-4 / pages"), zoom out and in, fit width and fit page. It draws
// itself into the top rows of the window's picture and tells which button
// a point of the window falls on; what a button does is the instance's.

#include <cstdint>

#include "plugin/npdjvu/PageLayout.h"
#include "plugin/npdjvu/PageView.h"

namespace npdjvu {

inline constexpr int kToolbarHeight = 24;
// Colours (grey levels) of the bar.
inline constexpr std::uint8_t kToolbarGrey = 0xF0;       // the bar
inline constexpr std::uint8_t kToolbarEdgeGrey = 0xC0;   // the line under it
inline constexpr std::uint8_t kToolbarInkGrey = 0x30;    // icons and the page number
inline constexpr std::uint8_t kToolbarOffGrey = 0xB8;    // a button that can do nothing now
inline constexpr std::uint8_t kToolbarOnGrey = 0xD4;     // the fit the view uses now
inline constexpr std::uint8_t kToolbarPressedGrey = 0xC4;   // a button held down under the pointer
inline constexpr std::uint8_t kToolbarHoverGrey = 0xE2;     // a button under the pointer

enum class ToolbarButton { None, Previous, Next, ZoomOut, ZoomIn, FitWidth, FitPage };

// What the bar shows.
struct ToolbarState {
    int page = 0;    // 1-based; 0 while there is no page
    int lastPage = 0;   // the last page shown beside it, when a pair shows
    int pages = 0;
    bool canPrevious = false;
    bool canNext = false;
    bool canZoomOut = false;
    bool canZoomIn = false;
    ZoomKind zoom = ZoomKind::FitWidth;
    ToolbarButton pressed = ToolbarButton::None;   // held down with the pointer over it
    ToolbarButton hover = ToolbarButton::None;     // under the pointer
};

// Whether a button can do something now (a greyed one cannot).
bool ToolbarButtonEnabled(const ToolbarState& state, ToolbarButton button);

// Where a button sits in the bar (window pixels).
Rect ToolbarButtonRect(ToolbarButton button);
// The button under a point of the window; None off the buttons or below
// the bar.
ToolbarButton ToolbarButtonAt(int x, int y);
// Draws the bar into the top kToolbarHeight rows of `surface` (or as many
// as it has).
void DrawToolbar(const Surface& surface, const ToolbarState& state);

}  // namespace npdjvu
