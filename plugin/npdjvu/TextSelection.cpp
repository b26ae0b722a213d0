#include "plugin/npdjvu/TextSelection.h"

#include <algorithm>

namespace npdjvu {

namespace {

bool Inside(const djvu::PageRect& r, PagePoint p) { return p.x >= r.xmin && p.x < r.xmax && p.y >= r.ymin && p.y < r.ymax; }

// Reading order: a word comes before the point when its line lies above the
// point, or on the point's line to its left.
bool Before(const djvu::PageRect& word, PagePoint p) {
    if (word.ymin > p.y) return true;          // the whole word is above
    if (word.ymax <= p.y) return false;        // the whole word is below
    return word.xmin <= p.x;
}

}  // namespace

int WordAt(const std::vector<const djvu::TextZone*>& words, PagePoint point) {
    if (words.empty()) return -1;
    int last = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (Inside(words[i]->box, point)) return static_cast<int>(i);
        if (Before(words[i]->box, point)) last = static_cast<int>(i);
    }
    return last;
}

void TextSelection::SelectRange(int page, const djvu::TextLayer& layer, PagePoint from, PagePoint to) {
    Clear();
    const auto words = layer.words();
    const int a = WordAt(words, from), b = WordAt(words, to);
    if (a < 0) return;
    AddWords(page, layer, static_cast<std::size_t>(std::min(a, b)), static_cast<std::size_t>(std::max(a, b)));
}

void TextSelection::SelectAcross(int fromPage, PagePoint from, int toPage, PagePoint to, const LayerSource& layers) {
    if (fromPage == toPage) {
        Clear();
        if (const djvu::TextLayer* layer = layers(fromPage)) SelectRange(fromPage, *layer, from, to);
        return;
    }
    Clear();
    if (fromPage > toPage) {
        std::swap(fromPage, toPage);
        std::swap(from, to);
    }
    for (int page = fromPage; page <= toPage; ++page) {
        const djvu::TextLayer* layer = layers(page);
        if (!layer) continue;
        const auto words = layer->words();
        if (words.empty()) continue;
        const int first = page == fromPage ? WordAt(words, from) : 0;
        const int last = page == toPage ? WordAt(words, to) : static_cast<int>(words.size()) - 1;
        AddWords(page, *layer, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
}

void TextSelection::SelectAll(int page, const djvu::TextLayer& layer) {
    Clear();
    const auto words = layer.words();
    if (words.empty()) return;
    AddWords(page, layer, 0, words.size() - 1);
}

void TextSelection::AddWords(int page, const djvu::TextLayer& layer, std::size_t first, std::size_t last) {
    const auto words = layer.words();
    if (first > last || last >= words.size()) return;
    const std::size_t start = std::min(words[first]->textStart, layer.text.size());
    std::size_t end = std::min(words[last]->textStart + words[last]->textLength, layer.text.size());
    // A word's text carries the separator after it (space, line end or a
    // control character marking a paragraph or column): not part of what
    // the reader selected.
    while (end > start && static_cast<unsigned char>(layer.text[end - 1]) <= 0x20) --end;
    if (end <= start) return;
    if (!text_.empty()) text_ += '\n';
    text_.append(layer.text, start, end - start);
    for (std::size_t i = first; i <= last; ++i) boxes_.push_back(SelectedBox{page, words[i]->box});
}

}  // namespace npdjvu
