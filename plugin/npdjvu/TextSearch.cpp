/*
 * Finds text in the pages' text layers, either one match per call or every match of each page.
 * Between calls it keeps the expression, its options and the page and index of the last match, so
 * a repeated "find next" resumes after that match while any other call starts at the given page.
 */
#include "plugin/npdjvu/TextSearch.h"

#include <algorithm>

namespace npdjvu {

std::vector<SearchHit> TextSearch::Find(const std::string& expression, bool matchCase, bool wholeWord, bool allMatches,
                                        int fromPage, int pageCount, const PageText& text) {
    if (expression.empty() || pageCount <= 0) return {};
    fromPage = std::clamp(fromPage, 0, pageCount - 1);
    // A repeat continues only for the same expression and options and a found page still inside
    // the document; after an all-matches search the index is -1, so the next step starts at that
    // page's first match.
    const bool again = !allMatches && expression == expression_ && matchCase == matchCase_ && wholeWord == wholeWord_ &&
                       page_ >= 0 && page_ < pageCount;
    expression_ = expression;
    matchCase_ = matchCase;
    wholeWord_ = wholeWord;
    auto matchesOf = [&](int page) {
        auto layer = text(page);
        return layer ? layer->search(expression, matchCase, wholeWord) : std::vector<djvu::TextMatch>{};
    };
    if (allMatches) {
        std::vector<SearchHit> hits;
        int first = -1;
        for (int k = 0; k < pageCount; ++k) {
            const int page = (fromPage + k) % pageCount;
            const auto matches = matchesOf(page);
            if (matches.empty()) continue;
            if (first < 0) first = page;
            SearchHit hit{page, {}};
            for (const auto& m : matches) hit.rects.insert(hit.rects.end(), m.rects.begin(), m.rects.end());
            hits.push_back(std::move(hit));
        }
        page_ = first;
        index_ = -1;
        // The page to show comes first.
        return hits;
    }
    // The next match: after the last one on its page, then on the pages
    // after it, wrapping round to where the search started.
    const int start = again ? page_ : fromPage;
    int skip = again ? index_ + 1 : 0;
    // pageCount + 1 steps revisit the start page with skip 0, so matches before the last one found
    // there are still reached: with 3 pages from page 1 the order is 1, 2, 0, 1.
    for (int k = 0; k <= pageCount; ++k) {
        const int page = (start + k) % pageCount;
        const auto matches = matchesOf(page);
        if (static_cast<int>(matches.size()) > skip) {
            page_ = page;
            index_ = skip;
            return {SearchHit{page, matches[static_cast<std::size_t>(skip)].rects}};
        }
        skip = 0;
    }
    page_ = -1;
    index_ = -1;
    return {};
}

}  // namespace npdjvu
