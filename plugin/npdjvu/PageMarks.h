#pragma once
// Marks over the pages: search hits, highlights a caller adds, the text
// selection. They live in page pixels (origin bottom-left, as the text
// layer gives its boxes) and are drawn into the view's bitmap after the
// pages, tinting what is under them so the text stays readable.

#include <cstdint>
#include <vector>

#include "plugin/djvu/Text.h"
#include "plugin/npdjvu/PageLayout.h"
#include "plugin/npdjvu/PageView.h"

namespace npdjvu {

struct PageMark {
    int page = 0;
    djvu::PageRect rect;
    std::uint8_t r = 255, g = 255, b = 0;   // the tint: each channel is multiplied by it
};

// The tint of an OLE colour (0x00BBGGRR); system colours and negative
// values give the default yellow.
PageMark Tint(std::int32_t oleColour);
// The tint of the text selection.
inline constexpr std::uint8_t kSelectionTint[3] = {0x9C, 0xC8, 0xFF};

// A mark's rectangle on the reading surface for a placed page of that
// size, the reader's rotation (degrees clockwise) added to the page's own.
Rect MarkOnSurface(const djvu::PageRect& rect, const PageSize& size, const PlacedPage& placed, int readerRotation);

// Tints the marks of the pages placed in the view.
void DrawMarks(const Surface& surface, const PageView& view, const std::vector<PageSize>& sizes, int readerRotation,
               const std::vector<PageMark>& marks);

}  // namespace npdjvu
