#pragma once
// Searching the document's text layer: "find next" through the document,
// wrapping at its end, or every match at once. The model only asks for
// each page's text and answers where the matches are.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugin/djvu/Text.h"

namespace npdjvu {

struct SearchHit {
    int page = -1;
    std::vector<djvu::PageRect> rects;   // every match to show, page pixels
};

class TextSearch {
public:
    // The text layer of a page, or nothing while it cannot be read.
    using PageText = std::function<std::optional<djvu::TextLayer>(int page)>;

    // With `allMatches`, every match of every page that can be read, and
    // the page to show is the first at or after `fromPage` holding one.
    // Otherwise the next match: the first at or after `fromPage` for a new
    // search, the one after the last found when the same search is asked
    // again. Nothing when the text holds no match.
    std::vector<SearchHit> Find(const std::string& expression, bool matchCase, bool wholeWord, bool allMatches,
                                int fromPage, int pageCount, const PageText& text);
    // The page the last search moved to, -1 when none.
    int FoundPage() const { return page_; }
    void Reset() { *this = TextSearch{}; }

private:
    std::string expression_;
    bool matchCase_ = false;
    bool wholeWord_ = false;
    int page_ = -1;
    int index_ = -1;   // of the match on page_
};

}  // namespace npdjvu
