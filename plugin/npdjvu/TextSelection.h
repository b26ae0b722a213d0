#pragma once
// The text selected on one page or across several: whole words in reading
// order, from the word under (or nearest before) one point to the one at
// another, or all of a page's words. Gives the selected text as the pages'
// text holds it (line ends included, one line break between pages) and the
// boxes to tint on each page.

#include <functional>
#include <string>
#include <vector>

#include "plugin/djvu/Text.h"

namespace npdjvu {

struct PagePoint {
    int x = 0;   // page pixels, origin bottom-left
    int y = 0;
};

// A selected word's box on its page.
struct SelectedBox {
    int page = 0;
    djvu::PageRect rect;
};

class TextSelection {
public:
    // The text layer of a page; null when the page has none (or has not
    // arrived). It stays valid while the selection is made.
    using LayerSource = std::function<const djvu::TextLayer*(int page)>;

    // Selects from `from` to `to` (either order) on a page's text layer;
    // nothing when the page has no words.
    void SelectRange(int page, const djvu::TextLayer& layer, PagePoint from, PagePoint to);
    // Selects from a point of one page to a point of another (either order):
    // the first page from its point to its end, the pages between whole, the
    // last from its start to its point. Pages without words add nothing.
    void SelectAcross(int fromPage, PagePoint from, int toPage, PagePoint to, const LayerSource& layers);
    void SelectAll(int page, const djvu::TextLayer& layer);
    void Clear() { *this = TextSelection{}; }

    bool Empty() const { return text_.empty(); }
    const std::string& Text() const { return text_; }
    const std::vector<SelectedBox>& Boxes() const { return boxes_; }

private:
    // Adds words first .. last of a page, in reading order after what is
    // selected already.
    void AddWords(int page, const djvu::TextLayer& layer, std::size_t first, std::size_t last);

    std::string text_;
    std::vector<SelectedBox> boxes_;
};

// The word a point falls on, or the last word before it in reading order
// (the first word when it lies before all of them); -1 without words.
int WordAt(const std::vector<const djvu::TextZone*>& words, PagePoint point);

}  // namespace npdjvu
