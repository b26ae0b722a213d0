// Search, selection and page marks as models: text layers made by our
// encoder's layer builder, no document needed.
#include "plugin/npdjvu/PageMarks.h"
#include "plugin/npdjvu/TextSearch.h"
#include "plugin/npdjvu/TextSelection.h"

#include <gtest/gtest.h>

#include <array>

#include "plugin/djvuenc/DocumentWriter.h"

using namespace npdjvu;
using djvu::PageRect;

namespace {

// Word boxes 40 wide, 20 high, 10 apart, lines 30 apart from the top of a
// 400 x 300 page.
djvu::TextLayer Lines(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::vector<std::pair<std::string, PageRect>>> boxes;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        boxes.emplace_back();
        const int top = 280 - static_cast<int>(l) * 30;
        for (std::size_t w = 0; w < lines[l].size(); ++w) {
            const int left = 10 + static_cast<int>(w) * 50;
            boxes.back().push_back({lines[l][w], PageRect{left, top - 20, left + 40, top}});
        }
    }
    return djvu::buildTextLayer(boxes, 400, 300);
}

PageRect Box(int line, int word) {
    const int top = 280 - line * 30, left = 10 + word * 50;
    return PageRect{left, top - 20, left + 40, top};
}

TEST(TextSearch, FindNextWalksThroughTheDocumentAndWraps) {
    const std::vector<std::optional<djvu::TextLayer>> pages = {
        Lines({{"alpha", "beta"}}), Lines({{"Beta", "gamma"}, {"beta"}}), std::nullopt, Lines({{"delta"}})};
    auto text = [&](int page) { return pages[static_cast<std::size_t>(page)]; };
    TextSearch search;
    struct Step {
        const char* expression;
        bool matchCase, allMatches;
        int from;
        int page;               // -1: nothing found
        PageRect firstRect;
    };
    const Step steps[] = {
        {"beta", false, false, 0, 0, Box(0, 1)},   // a new search starts on the current page
        {"beta", false, false, 0, 1, Box(0, 0)},   // the same again: the next match
        {"beta", false, false, 0, 1, Box(1, 0)},
        {"beta", false, false, 0, 0, Box(0, 1)},   // round past the end (an unreadable page is skipped)
        {"beta", true, false, 1, 1, Box(1, 0)},    // other flags: a new search, from the page given
        {"delta", false, false, 0, 3, Box(0, 0)},
        {"omega", false, false, 0, -1, {}},
        {"", false, false, 0, -1, {}},
    };
    for (const Step& s : steps) {
        const auto hits = search.Find(s.expression, s.matchCase, false, s.allMatches, s.from, 4, text);
        if (s.page < 0) {
            EXPECT_TRUE(hits.empty()) << s.expression;
            continue;
        }
        ASSERT_EQ(hits.size(), 1u) << s.expression;
        EXPECT_EQ(hits[0].page, s.page) << s.expression;
        ASSERT_EQ(hits[0].rects.size(), 1u);
        EXPECT_EQ(hits[0].rects[0], s.firstRect) << s.expression << " on page " << s.page;
        EXPECT_EQ(search.FoundPage(), s.page);
    }
    // Every match at once, the page to show first.
    const auto all = search.Find("BETA", false, false, true, 1, 4, text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].page, 1);
    EXPECT_EQ(all[0].rects, (std::vector<PageRect>{Box(0, 0), Box(1, 0)}));
    EXPECT_EQ(all[1].page, 0);
    EXPECT_TRUE(search.Find("beta", false, false, false, 99, 0, text).empty());
}

TEST(TextSelection, WordsBetweenTwoPointsInReadingOrder) {
    const djvu::TextLayer layer = Lines({{"one", "two", "three"}, {"four", "five"}});
    struct Case {
        PagePoint from, to;
        std::string text;
        std::size_t words;
    };
    const Case cases[] = {
        {{65, 270}, {15, 245}, "two three\nfour", 3},   // inside "two" to inside "four"
        {{15, 245}, {65, 270}, "two three\nfour", 3},   // the other way round
        {{5, 299}, {5, 299}, "one", 1},                 // before every word: the first
        {{399, 0}, {0, 299}, "one two three\nfour five", 5},
        {{145, 270}, {145, 270}, "three", 1},
    };
    for (const Case& c : cases) {
        TextSelection s;
        s.SelectRange(4, layer, c.from, c.to);
        EXPECT_EQ(s.Text(), c.text) << c.from.x << "," << c.from.y;
        ASSERT_EQ(s.Boxes().size(), c.words);
        for (const SelectedBox& box : s.Boxes()) EXPECT_EQ(box.page, 4);
    }
    TextSelection all;
    all.SelectAll(0, layer);
    EXPECT_EQ(all.Text(), "one two three\nfour five");
    all.SelectAll(0, djvu::TextLayer{});
    EXPECT_TRUE(all.Empty());
    EXPECT_TRUE(all.Boxes().empty());
}

TEST(TextSelection, ADragAcrossPagesSelectsThePagesBetweenInReadingOrder) {
    // Page 0 has two lines, page 1 a text layer without words, page 2 none
    // at all, page 3 one line.
    const std::vector<std::optional<djvu::TextLayer>> pages = {
        Lines({{"one", "two", "three"}, {"four", "five"}}), djvu::TextLayer{}, std::nullopt, Lines({{"six", "seven"}})};
    int asked = 0;
    const TextSelection::LayerSource layers = [&](int page) -> const djvu::TextLayer* {
        ++asked;
        const auto& layer = pages.at(static_cast<std::size_t>(page));
        return layer ? &*layer : nullptr;
    };
    const PagePoint two{65, 270}, four{15, 245}, six{15, 270}, seven{65, 270}, beforeAll{5, 299};
    struct Case {
        const char* what;
        int fromPage;
        PagePoint from;
        int toPage;
        PagePoint to;
        std::string text;
        std::vector<int> boxPages;   // the page of each tinted box, in order
    };
    const Case cases[] = {
        {"down over two pages without words", 0, two, 3, six, "two three\nfour five\nsix", {0, 0, 0, 0, 3}},
        {"up from the last page", 3, seven, 0, four, "four five\nsix seven", {0, 0, 3, 3}},
        {"onto a page without words", 0, four, 1, beforeAll, "four five", {0, 0}},
        {"from a page's first word", 0, beforeAll, 3, beforeAll, "one two three\nfour five\nsix", {0, 0, 0, 0, 0, 3}},
        {"within one page", 3, seven, 3, six, "six seven", {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextSelection s;
        s.SelectAll(3, *pages[3]);   // an earlier selection goes
        asked = 0;
        s.SelectAcross(c.fromPage, c.from, c.toPage, c.to, layers);
        EXPECT_EQ(s.Text(), c.text);
        std::vector<int> boxPages;
        for (const SelectedBox& box : s.Boxes()) boxPages.push_back(box.page);
        EXPECT_EQ(boxPages, c.boxPages);
        EXPECT_EQ(asked, std::abs(c.toPage - c.fromPage) + 1) << "each page's layer is read once";
    }
}

TEST(PageMarks, MarksFollowScaleAndEveryRotation) {
    // A 100 x 50 page shown twice as large at (10, 20); the mark is its
    // bottom-left 10 x 10 corner.
    const PageRect corner{0, 0, 10, 10};
    struct Case {
        int ownRotation, readerRotation;
        Rect expected;
    };
    const Case cases[] = {
        {0, 0, {10, 100, 20, 20}},     // bottom-left stays
        {90, 0, {90, 200, 20, 20}},    // a quarter turn counter-clockwise: bottom-right
        {0, 270, {90, 200, 20, 20}},   // the same turn asked by the reader (clockwise 270)
        {180, 0, {190, 20, 20, 20}},   // top-right
        {270, 0, {10, 20, 20, 20}},    // top-left
    };
    for (const Case& c : cases) {
        const bool sideways = (c.ownRotation + 360 - c.readerRotation) % 180 == 90;
        const PlacedPage placed{0, sideways ? Rect{10, 20, 100, 200} : Rect{10, 20, 200, 100}, 2.0};
        EXPECT_EQ(MarkOnSurface(corner, PageSize{100, 50, 300, c.ownRotation, true}, placed, c.readerRotation), c.expected)
            << c.ownRotation << " " << c.readerRotation;
    }
    // Marks past the page are cut at its edges.
    const PlacedPage placed{0, Rect{10, 20, 200, 100}, 2.0};
    EXPECT_EQ(MarkOnSurface(PageRect{-1000000, -5, 1000000, 2000000}, PageSize{100, 50, 300, 0, true}, placed, 0),
              (Rect{10, 20, 200, 100}));
    // OLE colours are 0x00BBGGRR; system colours fall back to yellow.
    const PageMark red = Tint(0x0000FF), fallback = Tint(static_cast<std::int32_t>(0x80000005));
    EXPECT_EQ((std::array<int, 3>{red.r, red.g, red.b}), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ((std::array<int, 3>{fallback.r, fallback.g, fallback.b}), (std::array<int, 3>{255, 255, 0}));
}

}  // namespace
