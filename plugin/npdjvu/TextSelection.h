#pragma once
// The text selected on one page: whole words in reading order, from the
// word under (or nearest before) one point to the one at another, or all
// of the page's words. Gives the selected text as the page's text holds it
// (line ends included) and the boxes to tint.

#include <string>
#include <vector>

#include "plugin/djvu/Text.h"

namespace npdjvu {

struct PagePoint {
    int x = 0;   // page pixels, origin bottom-left
    int y = 0;
};

class TextSelection {
public:
    // Selects from `from` to `to` (either order) on a page's text layer;
    // nothing when the page has no words.
    void SelectRange(int page, const djvu::TextLayer& layer, PagePoint from, PagePoint to);
    void SelectAll(int page, const djvu::TextLayer& layer);
    void Clear() { *this = TextSelection{}; }

    bool Empty() const { return text_.empty(); }
    int Page() const { return page_; }
    const std::string& Text() const { return text_; }
    const std::vector<djvu::PageRect>& Rects() const { return rects_; }

private:
    void SelectWords(int page, const djvu::TextLayer& layer, std::size_t first, std::size_t last);

    int page_ = -1;
    std::string text_;
    std::vector<djvu::PageRect> rects_;
};

// The word a point falls on, or the last word before it in reading order
// (the first word when it lies before all of them); -1 without words.
int WordAt(const std::vector<const djvu::TextZone*>& words, PagePoint point);

}  // namespace npdjvu
