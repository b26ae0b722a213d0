#include "plugin/npdjvu/PageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/npdjvu/Instance.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

using namespace npdjvu;
using namespace npdjvu::testing;

namespace {

// One zoom and rotation, and the scale ScaleFor must give for a letter page of 2550 x 3300 at 300
// dpi in an 800 x 600 window; `what` names the case in test output.
struct ScaleCase {
    const char* what;
    Zoom zoom;
    int rotation;
    double expected;
};

// Lets googletest name a failing parameter by `what` instead of printing its bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

class Scales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scales, ZoomGivesTheScale) {
    const ScaleCase& c = GetParam();
    PageSize letter{2550, 3300, 300, 0, true};
    ViewSettings s;
    s.zoom = c.zoom;
    s.rotation = c.rotation;
    // The fits leave 8 pixels of margin on each side, so fit width is 784 / 2550 for 800 across,
    // and fit page takes the smaller of 784 / 2550 and 584 / 3300. Turned by 90 or 270, the page's
    // 3300 rows are fitted across instead. A percent zoom maps the page's dpi to 96 screen pixels
    // per inch at 100 %, whatever the rotation, and one to one gives each page pixel one screen
    // pixel.
    EXPECT_NEAR(ScaleFor(letter, s, 800, 600), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, Scales,
    ::testing::Values(ScaleCase{"fit width", {ZoomKind::FitWidth}, 0, 784.0 / 2550},
                      ScaleCase{"fit page", {ZoomKind::FitPage}, 0, 584.0 / 3300},
                      ScaleCase{"fit width turned", {ZoomKind::FitWidth}, 90, 784.0 / 3300},
                      ScaleCase{"fit page turned", {ZoomKind::FitPage}, 270, 584.0 / 2550},
                      ScaleCase{"100 percent", {ZoomKind::Percent, 100}, 0, 96.0 / 300},
                      ScaleCase{"250 percent", {ZoomKind::Percent, 250}, 180, 2.5 * 96 / 300},
                      ScaleCase{"one to one", {ZoomKind::OneToOne}, 0, 1.0}));

// With no room at all, the fit would come to nothing or less; the scale is held at kMinScale
// instead, and the page still shows at least one pixel each way.
TEST(PageLayout, AZeroSizedWindowStillGivesAUsableScale) {
    PageSize page{2550, 3300, 300, 0, true};
    ViewSettings s;
    s.zoom = {ZoomKind::FitPage};
    const double scale = ScaleFor(page, s, 0, 0);
    EXPECT_GE(scale, kMinScale);
    auto [w, h] = ShownSize(page, scale, 0);
    EXPECT_GE(w, 1);
    EXPECT_GE(h, 1);
}

TEST(PageLayout, ContinuousPlacesPagesBelowEachOtherAligned) {
    std::vector<PageSize> pages = {{400, 300, 96, 0, true}, {200, 100, 96, 0, true}, {400, 200, 96, 0, true}};
    ViewSettings s;
    s.layout = Layout::Continuous;
    s.zoom = {ZoomKind::Percent, 100};   // 96 dpi pages: one pixel each
    s.hAlign = Align::Center;
    // At scale 1, the surface is the widest page plus 8 on each side, 416, which is wider than the
    // 300 window. Each page sits 8 below the last: at 8, 316 and 424, ending at 632 with the
    // bottom margin. Centred, the 200-wide page gets (400 - 200) / 2 = 100 more than the margin.
    Placement placed = PlacePages(pages, s, 300, 200);
    ASSERT_EQ(placed.pages.size(), 3u);
    EXPECT_EQ(placed.pages[0].rect, (Rect{8, 8, 400, 300}));
    EXPECT_EQ(placed.pages[1].rect, (Rect{8 + 100, 316, 200, 100}));
    EXPECT_EQ(placed.pages[2].rect, (Rect{8, 424, 400, 200}));
    EXPECT_EQ(placed.width, 416);
    EXPECT_EQ(placed.height, 632);
    s.hAlign = Align::End;
    // End alignment puts the narrow page against the right edge of the 400 column: 8 + 200.
    EXPECT_EQ(PlacePages(pages, s, 300, 200).pages[1].rect.x, 8 + 200);
    // Single layout places the chosen page alone, in the middle of a larger window.
    s.layout = Layout::Single;
    s.page = 1;
    s.hAlign = Align::Center;
    s.vAlign = Align::Start;
    placed = PlacePages(pages, s, 600, 500);
    ASSERT_EQ(placed.pages.size(), 1u);
    EXPECT_EQ(placed.pages[0].page, 1);
    // The window is wider than the page plus its margins (216), so the page is centred in the
    // window's 600: 8 + 192 = 200, and Start keeps it 8 from the top.
    EXPECT_EQ(placed.pages[0].rect, (Rect{8 + (600 - 216) / 2, 8, 200, 100}));
}

// Facing layouts: which pages make a pair, and where stepping by pairs
// lands, for five pages.
struct SpreadCase {
    // `page` is the page asked for; `spread` is the first and last page shown with it; `next` and
    // `previous` are what NeighbourSpread returns when stepping one spread forward or back in a
    // five-page document.
    Layout layout;
    int page;
    std::pair<int, int> spread;
    int next, previous;
};

// Facing pairs from page 0, giving (0,1), (2,3) and (4). Book shows the cover alone and then pairs
// from page 1, giving (1,2) and (3,4). Stepping is clamped: back from the first spread gives 0,
// and forward from the last spread gives that spread's own first page, 4 in facing and 3 in a
// book.
TEST(PageLayout, FacingLayoutsPairThePagesAndStepByPairs) {
    const SpreadCase cases[] = {
        {Layout::Single, 2, {2, 2}, 3, 1},
        {Layout::Continuous, 0, {0, 0}, 1, 0},
        {Layout::Facing, 0, {0, 1}, 2, 0},
        {Layout::Facing, 1, {0, 1}, 2, 0},
        {Layout::Facing, 3, {2, 3}, 4, 0},
        {Layout::Facing, 4, {4, 4}, 4, 2},         // the last page alone; no pair after it
        {Layout::ContinuousFacing, 2, {2, 3}, 4, 0},
        {Layout::Book, 0, {0, 0}, 1, 0},           // the cover alone
        {Layout::Book, 1, {1, 2}, 3, 0},
        {Layout::Book, 2, {1, 2}, 3, 0},
        {Layout::Book, 4, {3, 4}, 3, 1},
        {Layout::ContinuousBook, 3, {3, 4}, 3, 1},
        {Layout::Facing, 9, {4, 4}, 4, 2},         // beyond the end: the last pair
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(std::string(LayoutText(c.layout)) + ", page " + std::to_string(c.page));
        EXPECT_EQ(SpreadOf(c.page, 5, c.layout), c.spread);
        EXPECT_EQ(NeighbourSpread(c.page, 5, c.layout, 1), c.next);
        EXPECT_EQ(NeighbourSpread(c.page, 5, c.layout, -1), c.previous);
    }
    // A one-page document and an empty one both give the spread (0, 0), with no partner page and
    // no negative page.
    EXPECT_EQ(SpreadOf(0, 1, Layout::Facing), (std::pair{0, 0}));
    EXPECT_EQ(SpreadOf(0, 0, Layout::Book), (std::pair{0, 0}));
}

// Pages placed side by side: 96 dpi pages at 100 % show one pixel each, in
// a window of 400 x 300, centred across and from the top down.
struct FacingCase {
    // `expected` lists each placed page's number and rect in placement order; `surfaceHeight` is
    // the height of the whole placement.
    const char* what;
    Layout layout;
    int page;
    std::vector<int> widths;              // of the document's pages, 150 high
    std::vector<PlacedPage> expected;     // page and place; the scale is 1
    int surfaceHeight;
};

void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.what; }

class FacingPlacement : public ::testing::TestWithParam<FacingCase> {};

TEST_P(FacingPlacement, PairsSitSideBySideAtTheGutter) {
    const FacingCase& c = GetParam();
    std::vector<PageSize> pages;
    for (int w : c.widths) pages.push_back(PageSize{w, 150, 96, 0, true});
    ViewSettings s;
    s.layout = c.layout;
    s.page = c.page;
    s.zoom = {ZoomKind::Percent, 100};
    s.vAlign = Align::Start;
    // Start alignment keeps the first row 8 from the top, so each row's y is margins plus 150-high
    // rows: 8, 166, 324.
    const Placement placed = PlacePages(pages, s, 400, 300);
    ASSERT_EQ(placed.pages.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(placed.pages[i].page, c.expected[i].page) << i;
        EXPECT_EQ(placed.pages[i].rect, c.expected[i].rect) << "page " << placed.pages[i].page;
    }
    // The spreads are narrower than the 400 window, so the surface takes the window's width in
    // every case.
    EXPECT_EQ(placed.width, 400);
    EXPECT_EQ(placed.height, c.surfaceHeight);
}

// Two columns of 100 with the gutter between: 224 wide, 88 from the left.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FacingPlacement,
    ::testing::Values(
        FacingCase{"a pair", Layout::Facing, 3, {100, 100, 100, 100, 100},
                   {{2, {96, 8, 100, 150}}, {3, {204, 8, 100, 150}}}, 300},
        FacingCase{"the last page alone on the left", Layout::Facing, 4, {100, 100, 100, 100, 100},
                   {{4, {96, 8, 100, 150}}}, 300},
        FacingCase{"a book's cover alone on the right", Layout::Book, 0, {100, 100, 100, 100},
                   {{0, {204, 8, 100, 150}}}, 300},
        FacingCase{"a book's inner pair", Layout::Book, 2, {100, 100, 100, 100},
                   {{1, {96, 8, 100, 150}}, {2, {204, 8, 100, 150}}}, 300},
        FacingCase{"a continuous book", Layout::ContinuousBook, 0, {100, 100, 100, 100},
                   {{0, {204, 8, 100, 150}}, {1, {96, 166, 100, 150}}, {2, {204, 166, 100, 150}}, {3, {96, 324, 100, 150}}},
                   482},
        // Narrower pages keep to the gutter, which lines up from row to row.
        FacingCase{"pairs of different widths", Layout::ContinuousFacing, 0, {100, 60, 80, 100},
                   {{0, {96, 8, 100, 150}}, {1, {204, 8, 60, 150}}, {2, {116, 166, 80, 150}}, {3, {204, 166, 100, 150}}},
                   324}));

// Each fit is worked out for the spread as a whole and then turned into each page's own scale, so
// pages of different resolutions show at one size.
TEST(PageLayout, FitsAreForThePairInFacingLayouts) {
    // Letter pages; the second scanned at half the resolution, the same size
    // in inches: both show alike.
    std::vector<PageSize> pages = {{2550, 3300, 300, 0, true}, {1275, 1650, 150, 0, true}, {2550, 3300, 300, 0, true}};
    ViewSettings s;
    s.layout = Layout::Facing;
    s.zoom = {ZoomKind::FitWidth};
    // The pair fills the width less the margins and the gutter: 388 each.
    Placement placed = PlacePages(pages, s, 800, 400);
    ASSERT_EQ(placed.pages.size(), 2u);
    EXPECT_EQ(placed.pages[0].rect.width, 388);
    EXPECT_EQ(placed.pages[1].rect.width, 388);
    EXPECT_EQ(placed.pages[1].rect.x, 8 + 388 + 8);
    // PageScale is in page pixels, so the half-resolution page needs twice the scale for the same
    // 388 screen pixels.
    EXPECT_NEAR(PageScale(pages, 0, s, 800, 400), 388.0 / 2550, 1e-12);
    EXPECT_NEAR(PageScale(pages, 1, s, 800, 400), 388.0 / 1275, 1e-12);
    // The third page alone is as large as it would be in a pair.
    s.page = 2;
    placed = PlacePages(pages, s, 800, 400);
    ASSERT_EQ(placed.pages.size(), 1u);
    EXPECT_EQ(placed.pages[0].rect.width, 388);
    // Fit page: the height limits here, 384 rows less no margin.
    s.zoom = {ZoomKind::FitPage};
    s.page = 0;
    // 400 less 16 of margins is 384 rows. That is tighter than the width: 384 rows of 3300 come to
    // about 297 columns, and two of those fit easily in 800.
    placed = PlacePages(pages, s, 800, 400);
    EXPECT_EQ(placed.pages[0].rect.height, 384);
    EXPECT_EQ(placed.pages[1].rect.height, 384);
    // Turned sideways, the pair's widths are the pages' heights.
    s.zoom = {ZoomKind::FitWidth};
    s.rotation = 90;
    placed = PlacePages(pages, s, 800, 400);
    EXPECT_EQ(placed.pages[0].rect.width, 388);
    // Turned, each page's 3300 rows are fitted to 388 across, so its 2550 columns come to 2550 *
    // 388 / 3300, about 299.8, shown as 300 rows.
    EXPECT_EQ(placed.pages[0].rect.height, 300);
    // A percent zoom is each page's own, as in single layouts.
    s.zoom = {ZoomKind::Percent, 100};
    s.rotation = 0;
    // At 100 %, a 150 dpi page maps 150 of its pixels to 96 screen pixels.
    EXPECT_NEAR(PageScale(pages, 1, s, 800, 400), 96.0 / 150, 1e-12);
}

TEST(PageLayout, FacingLayoutsKeepAbsurdPagesAndWindowsInBounds) {
    // Tiny and huge pages side by side, odd resolutions, pages asked for
    // far outside the document, windows of nothing and of the largest size.
    const std::vector<PageSize> pages = {{1, 1, 1, 0, true}, {65535, 65535, 25, 90, true}, {2550, 3300, 300, 0, false}};
    // Every paired layout, zoom, requested page and window size is tried with pages turned 270
    // degrees. Each result must name real pages, keep the scale within its limits, and keep every
    // rect on the surface.
    for (Layout layout : {Layout::Facing, Layout::ContinuousFacing, Layout::Book, Layout::ContinuousBook})
        for (Zoom zoom : {Zoom{ZoomKind::FitWidth}, Zoom{ZoomKind::FitPage}, Zoom{ZoomKind::Percent, 1600}, Zoom{ZoomKind::OneToOne}})
            for (int page : {std::numeric_limits<int>::min(), -1, 1, std::numeric_limits<int>::max()})
                for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 100000}, std::pair{32768, 32768}}) {
                    SCOPED_TRACE(LayoutText(layout) + " page " + std::to_string(page) + " window " + std::to_string(w) +
                                 "x" + std::to_string(h));
                    ViewSettings s;
                    s.layout = layout;
                    s.zoom = zoom;
                    s.page = page;
                    s.rotation = 270;
                    const Placement placed = PlacePages(pages, s, w, h);
                    ASSERT_FALSE(placed.pages.empty());
                    // Continuous layouts may place all three pages; paged ones place a single
                    // spread of one or two.
                    EXPECT_LE(placed.pages.size(), IsContinuous(layout) ? 3u : 2u);
                    for (const PlacedPage& p : placed.pages) {
                        EXPECT_GE(p.page, 0);
                        EXPECT_LT(p.page, 3);
                        EXPECT_GE(p.scale, kMinScale);
                        EXPECT_LE(p.scale, kMaxScale);
                        EXPECT_GE(p.rect.x, 0);
                        EXPECT_GE(p.rect.y, 0);
                        EXPECT_GE(p.rect.width, 1);
                        EXPECT_GE(p.rect.height, 1);
                        // Summed in long long, so a page near the largest sizes cannot wrap an int
                        // and pass the check.
                        EXPECT_LE(static_cast<long long>(p.rect.x) + p.rect.width, placed.width);
                    }
                    PageView view;
                    // PageView::Layout must clamp the requested page to the document as well when
                    // it picks the current page.
                    view.Layout(pages, s, w, h);
                    const int current = view.CurrentPage();
                    EXPECT_GE(current, 0);
                    EXPECT_LT(current, 3);
                    // SpreadOf is given the unclamped page too, and must still return an ordered
                    // spread inside the document.
                    const auto [first, last] = SpreadOf(page, 3, layout);
                    EXPECT_LE(first, last);
                    EXPECT_GE(first, 0);
                    EXPECT_LT(last, 3);
                }
}

TEST(PageView, TheCurrentPageInFacingLayoutsIsThePageAskedForWhileItsPairShows) {
    std::vector<PageSize> pages(6, PageSize{96, 200, 96, 0, true});
    ViewSettings s;
    s.layout = Layout::ContinuousFacing;
    s.zoom = {ZoomKind::Percent, 100};
    s.page = 3;
    PageView view;
    // Rows are 200 high with gaps of 8, so they start at 8, 216 and 424. Scrolling to 208 leaves
    // the top margin above the second pair, pages 2 and 3.
    view.Layout(pages, s, 220, 150);
    // The second pair at the top: page 4 asked for, so it stays current.
    EXPECT_EQ(view.ScrollY(), 208);
    EXPECT_EQ(view.CurrentPage(), 3);
    // Down to the third pair: its first page.
    EXPECT_TRUE(view.ScrollBy(0, 208));
    EXPECT_EQ(view.CurrentPage(), 4);
    // 416 back reaches the top of the surface and the first pair.
    EXPECT_TRUE(view.ScrollBy(0, -416));
    EXPECT_EQ(view.CurrentPage(), 0);
    // One pair at a time: the page asked for, or the pair's first.
    s.layout = Layout::Facing;
    // Laid out again as Facing, only the spread holding page 3 is placed, starting at page 2,
    // while page 3 stays current.
    view.Layout(pages, s, 220, 150);
    EXPECT_EQ(view.CurrentPage(), 3);
    ASSERT_EQ(view.Placed().pages.size(), 2u);
    EXPECT_EQ(view.Placed().pages[0].page, 2);
}

TEST(PageView, ScrollingStaysOnTheSurfaceAndFollowsTheCurrentPage) {
    std::vector<PageSize> pages(5, PageSize{96, 200, 96, 0, true});
    ViewSettings s;
    s.layout = Layout::Continuous;
    s.zoom = {ZoomKind::Percent, 100};
    PageView view;
    // Five 200-high pages with gaps of 8 make a surface 5 * 208 + 8 = 1048 high; at 112 wide, it
    // fits the 120 window across.
    view.Layout(pages, s, 120, 150);
    EXPECT_EQ(view.CurrentPage(), 0);
    // Already at the top left, so nothing moves and false comes back.
    EXPECT_FALSE(view.ScrollBy(-10, -10));
    EXPECT_TRUE(view.ScrollBy(0, 208));   // one page and its margin down
    EXPECT_EQ(view.CurrentPage(), 1);
    // A scroll far beyond the end clamps to the last full window, 1048 - 150 = 898, where page 4
    // is current.
    view.ScrollTo(1 << 30, 1 << 30);
    EXPECT_EQ(view.ScrollY(), view.Placed().height - 150);
    EXPECT_EQ(view.CurrentPage(), 4);
    // ShowPage scrolls so that page 2's top margin is at the top of the window: 2 * 208.
    view.ShowPage(2);
    EXPECT_EQ(view.CurrentPage(), 2);
    EXPECT_EQ(view.ScrollY(), 2 * 208);
}

TEST(PageView, APageWithoutItsRenderingShowsAStandInStretchedToItsPlace) {
    // One 50 x 40 page at 100 %; its only rendering is 25 x 20, half red
    // (left) and half blue (right), as left from a smaller zoom.
    std::vector<PageSize> pages(1, PageSize{50, 40, 96, 0, true});
    ViewSettings s;
    s.zoom = {ZoomKind::Percent, 100};
    PageView view;
    view.Layout(pages, s, 70, 60);
    djvu::RgbImage small(25, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 25; ++x) {
            std::uint8_t* p = small.at(x, y);
            // Columns 0 to 11 are red and 12 to 24 blue, stored red, green, blue.
            p[0] = x < 12 ? 255 : 0, p[1] = 0, p[2] = x < 12 ? 0 : 255;
        }
    auto standIn = std::make_shared<const djvu::RgbImage>(small);
    std::vector<std::uint8_t> pixels(70 * 60 * 4);
    Surface surface{70, 60, 4, 70 * 4, pixels.data()};
    std::vector<RenderKey> missing, asked;
    view.Draw(
        surface, [](const RenderKey&) { return std::shared_ptr<const djvu::RgbImage>(); }, &missing,
        [&](const RenderKey& key) {
            asked.push_back(key);
            return standIn;
        });
    const Rect r = view.Placed().pages[0].rect;
    ASSERT_EQ(r.width, 50);
    ASSERT_EQ(r.height, 40);
    // Still named as missing, so its rendering is asked for.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(asked, missing);
    // Pixels of the 70-wide surface, 4 bytes each, in blue, green, red order; that is why red is
    // read from byte 2 and blue from byte 0.
    auto at = [&](int x, int y) { return pixels.data() + (y * 70 + x) * 4; };
    // Stretched twice over: the red half covers the page's left 24 pixels.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{23, 39}})
        EXPECT_EQ(at(r.x + x, r.y + y)[2], 255) << x << "," << y;   // red
    for (auto [x, y] : {std::pair{24, 0}, std::pair{49, 39}})
        EXPECT_EQ(at(r.x + x, r.y + y)[0], 255) << x << "," << y;   // blue
    EXPECT_EQ(at(r.x - 1, r.y)[0], kDeskGrey);
    EXPECT_EQ(at(r.x + 50, r.y)[0], kDeskGrey);
}

TEST(PageView, MissingPagesAreDrawnAsPlaceholdersAndNamed) {
    std::vector<PageSize> pages(2, PageSize{50, 40, 96, 0, true});
    ViewSettings s;
    s.layout = Layout::Continuous;
    s.zoom = {ZoomKind::Percent, 100};
    PageView view;
    // 66 = 50 + two margins of 8, so no horizontal scrolling; the pages stack at y 8 and 56.
    view.Layout(pages, s, 66, 200);
    PageCache cache(1 << 20);
    // Page 1 is rendered: a red page.
    djvu::RgbImage red(50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) red.at(x, y)[0] = 255, red.at(x, y)[1] = 0, red.at(x, y)[2] = 0;
    // Only page 1 has a rendering, stored under the same key the view looks up when drawing.
    cache.Insert(view.KeyOf(view.Placed().pages[1]), std::make_shared<const djvu::RgbImage>(red));
    // Drawn once into 3-byte pixels and once into 4-byte ones; the row stride is the width times
    // the bytes per pixel.
    for (int bytes : {3, 4}) {
        std::vector<std::uint8_t> pixels(66 * 200 * static_cast<size_t>(bytes));
        Surface surface{66, 200, bytes, 66 * bytes, pixels.data()};
        std::vector<RenderKey> missing;
        view.Draw(surface, cache, &missing);
        // Page 0 has no rendering and is reported missing; page 1 is drawn from the cache and is
        // not listed.
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0].page, 0);
        auto at = [&](int x, int y) { return pixels.data() + (y * 66 + x) * bytes; };
        EXPECT_EQ(at(0, 0)[0], kDeskGrey);
        const Rect first = view.Placed().pages[0].rect;
        // Inside page 0 is the placeholder grey, and just outside it the desk grey.
        EXPECT_EQ(at(first.x + 1, first.y + 1)[0], kPlaceholderGrey);
        EXPECT_EQ(at(first.x - 1, first.y - 1)[0], kDeskGrey);
        const Rect r = view.Placed().pages[1].rect;
        const std::uint8_t* p = at(r.x + 3, r.y + 3);
        EXPECT_EQ(p[0], 0);     // blue
        EXPECT_EQ(p[2], 255);   // red
        if (bytes == 4) {
            // With four bytes per pixel, the fourth byte of a drawn page pixel is 255.
            EXPECT_EQ(p[3], 255);
        }
    }
}

// The view of a document fed through its stream, drawn into a bitmap, shows
// each visible page exactly as the decoder renders it at that scale, mode
// and rotation.
struct DrawCase {
    const char* what;
    const char* zoom;
    const char* mode;
    const char* rotate;
    const char* layout;
    int bytesPerPixel;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.what; }

class DrawnPages : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawnPages, MatchTheDecodersRendering) {
    const DrawCase& c = GetParam();
    const auto file = Bundle({{300, 400}, {360, 240}, {300, 400}});
    HostCallbacks callbacks;
    NPP_t record{};
    Instance instance(&record, callbacks);
    const char* names[] = {"ZOOM", "MODE", "ROTATE", "LAYOUT"};
    const char* values[] = {c.zoom, c.mode, c.rotate, c.layout};
    // The four parameters as an embedding page would give them; their values are the case's
    // strings, such as "width", "COLOR" and "continuous facing".
    instance.ApplyParameters(4, names, values);
    instance.SetWindow(nullptr, 420, 500);
    NPStream stream{};
    instance.NewStream(&stream);
    // Fed in pieces of 777 bytes at their offsets, the last piece being whatever remains; each
    // Write must accept everything it is given.
    for (size_t at = 0; at < file.size(); at += 777) {
        const auto n = static_cast<std::int32_t>(std::min<size_t>(777, file.size() - at));
        ASSERT_EQ(instance.Write(&stream, static_cast<std::int32_t>(at), n, file.data() + at), n);
    }
    instance.DestroyStream(&stream, NPRES_DONE);

    std::vector<std::uint8_t> pixels(420 * 500 * static_cast<size_t>(c.bytesPerPixel));
    Surface surface{420, 500, c.bytesPerPixel, 420 * c.bytesPerPixel, pixels.data()};
    instance.Draw(surface);

    // A separate decode of the same bytes serves as the reference each visible page is compared
    // with.
    auto reference = djvu::Document::open(file);
    int compared = 0;
    for (const PlacedPage& placed : instance.View().Placed().pages) {
        const int left = placed.rect.x - instance.View().ScrollX(), top = placed.rect.y - instance.View().ScrollY();
        // Pages wholly above or below the window are skipped; the x and y loops clip the rest to
        // the 420 x 500 window.
        if (top >= 500 || top + placed.rect.height <= 0) continue;
        djvu::RenderOptions options;
        options.scale = placed.scale;
        // Scale, mode and rotation are taken from the view's own placement and settings, so any
        // mismatch shows as different pixels.
        options.mode = *djvu::displayModeFromName(c.mode);
        options.rotation = DecoderRotation(instance.Settings().rotation);
        auto expected = (*reference->page(placed.page))->render(options);
        ASSERT_TRUE(expected.ok()) << expected.error().describe();
        // The view's rect must equal the decoder's output size at the placed scale, or the pixel
        // offsets below would not line up.
        ASSERT_EQ(expected->width, placed.rect.width);
        ASSERT_EQ(expected->height, placed.rect.height);
        for (int y = std::max(0, top); y < std::min(500, top + placed.rect.height); ++y)
            for (int x = std::max(0, left); x < std::min(420, left + placed.rect.width); ++x) {
                const std::uint8_t* got = pixels.data() + (static_cast<size_t>(y) * 420 + x) * c.bytesPerPixel;
                const std::uint8_t* want = expected->at(x - left, y - top);
                // The surface holds blue, green, red while the decoder's image holds red, green,
                // blue, hence the crossed indices.
                ASSERT_TRUE(got[0] == want[2] && got[1] == want[1] && got[2] == want[0])
                    << "page " << placed.page << " at " << x - left << "," << y - top;
            }
        ++compared;
    }
    // At least one page must have been on screen, so the test cannot pass by comparing nothing.
    EXPECT_GE(compared, 1);
}

// Fit and percent zooms, every display mode, several rotations and each layout name, drawn into
// both 3- and 4-byte pixels.
INSTANTIATE_TEST_SUITE_P(
    Views, DrawnPages,
    ::testing::Values(DrawCase{"fit width colour", "width", "COLOR", "0", "single", 4},
                      DrawCase{"fit page black and white", "page", "BW", "0", "single", 3},
                      DrawCase{"percent background", "50", "BACK", "0", "continuous", 4},
                      DrawCase{"percent foreground turned", "80", "FORE", "90", "continuous", 4},
                      DrawCase{"upside down continuous", "width", "COLOR", "180", "continuous", 3},
                      DrawCase{"facing pair at fit width", "width", "COLOR", "0", "facing", 4},
                      DrawCase{"book turned at fit page", "page", "BW", "90", "book", 3},
                      DrawCase{"continuous facing at a percent", "60", "COLOR", "0", "continuous facing", 4}));

}  // namespace
