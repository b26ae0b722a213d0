#include "plugin/npdjvu/PageView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugin/npdjvu/Instance.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

using namespace npdjvu;
using namespace npdjvu::testing;

namespace {

struct ScaleCase {
    const char* what;
    Zoom zoom;
    int rotation;
    double expected;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

class Scales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scales, ZoomGivesTheScale) {
    const ScaleCase& c = GetParam();
    PageSize letter{2550, 3300, 300, 0, true};
    ViewSettings s;
    s.zoom = c.zoom;
    s.rotation = c.rotation;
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
    Placement placed = PlacePages(pages, s, 300, 200);
    ASSERT_EQ(placed.pages.size(), 3u);
    EXPECT_EQ(placed.pages[0].rect, (Rect{8, 8, 400, 300}));
    EXPECT_EQ(placed.pages[1].rect, (Rect{8 + 100, 316, 200, 100}));
    EXPECT_EQ(placed.pages[2].rect, (Rect{8, 424, 400, 200}));
    EXPECT_EQ(placed.width, 416);
    EXPECT_EQ(placed.height, 632);
    s.hAlign = Align::End;
    EXPECT_EQ(PlacePages(pages, s, 300, 200).pages[1].rect.x, 8 + 200);
    // Single layout places the chosen page alone, in the middle of a larger window.
    s.layout = Layout::Single;
    s.page = 1;
    s.hAlign = Align::Center;
    s.vAlign = Align::Start;
    placed = PlacePages(pages, s, 600, 500);
    ASSERT_EQ(placed.pages.size(), 1u);
    EXPECT_EQ(placed.pages[0].page, 1);
    EXPECT_EQ(placed.pages[0].rect, (Rect{8 + (600 - 216) / 2, 8, 200, 100}));
}

TEST(PageView, ScrollingStaysOnTheSurfaceAndFollowsTheCurrentPage) {
    std::vector<PageSize> pages(5, PageSize{96, 200, 96, 0, true});
    ViewSettings s;
    s.layout = Layout::Continuous;
    s.zoom = {ZoomKind::Percent, 100};
    PageView view;
    view.Layout(pages, s, 120, 150);
    EXPECT_EQ(view.CurrentPage(), 0);
    EXPECT_FALSE(view.ScrollBy(-10, -10));
    EXPECT_TRUE(view.ScrollBy(0, 208));   // one page and its margin down
    EXPECT_EQ(view.CurrentPage(), 1);
    view.ScrollTo(1 << 30, 1 << 30);
    EXPECT_EQ(view.ScrollY(), view.Placed().height - 150);
    EXPECT_EQ(view.CurrentPage(), 4);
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
    view.Layout(pages, s, 66, 200);
    PageCache cache(1 << 20);
    // Page 1 is rendered: a red page.
    djvu::RgbImage red(50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) red.at(x, y)[0] = 255, red.at(x, y)[1] = 0, red.at(x, y)[2] = 0;
    cache.Insert(view.KeyOf(view.Placed().pages[1]), std::make_shared<const djvu::RgbImage>(red));
    for (int bytes : {3, 4}) {
        std::vector<std::uint8_t> pixels(66 * 200 * static_cast<size_t>(bytes));
        Surface surface{66, 200, bytes, 66 * bytes, pixels.data()};
        std::vector<RenderKey> missing;
        view.Draw(surface, cache, &missing);
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0].page, 0);
        auto at = [&](int x, int y) { return pixels.data() + (y * 66 + x) * bytes; };
        EXPECT_EQ(at(0, 0)[0], kDeskGrey);
        const Rect first = view.Placed().pages[0].rect;
        EXPECT_EQ(at(first.x + 1, first.y + 1)[0], kPlaceholderGrey);
        EXPECT_EQ(at(first.x - 1, first.y - 1)[0], kDeskGrey);
        const Rect r = view.Placed().pages[1].rect;
        const std::uint8_t* p = at(r.x + 3, r.y + 3);
        EXPECT_EQ(p[0], 0);     // blue
        EXPECT_EQ(p[2], 255);   // red
        if (bytes == 4) {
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
    instance.ApplyParameters(4, names, values);
    instance.SetWindow(nullptr, 420, 500);
    NPStream stream{};
    instance.NewStream(&stream);
    for (size_t at = 0; at < file.size(); at += 777) {
        const auto n = static_cast<std::int32_t>(std::min<size_t>(777, file.size() - at));
        ASSERT_EQ(instance.Write(&stream, static_cast<std::int32_t>(at), n, file.data() + at), n);
    }
    instance.DestroyStream(&stream, NPRES_DONE);

    std::vector<std::uint8_t> pixels(420 * 500 * static_cast<size_t>(c.bytesPerPixel));
    Surface surface{420, 500, c.bytesPerPixel, 420 * c.bytesPerPixel, pixels.data()};
    instance.Draw(surface);

    auto reference = djvu::Document::open(file);
    int compared = 0;
    for (const PlacedPage& placed : instance.View().Placed().pages) {
        const int left = placed.rect.x - instance.View().ScrollX(), top = placed.rect.y - instance.View().ScrollY();
        if (top >= 500 || top + placed.rect.height <= 0) continue;
        djvu::RenderOptions options;
        options.scale = placed.scale;
        options.mode = *djvu::displayModeFromName(c.mode);
        options.rotation = DecoderRotation(instance.Settings().rotation);
        auto expected = (*reference->page(placed.page))->render(options);
        ASSERT_TRUE(expected.ok()) << expected.error().describe();
        ASSERT_EQ(expected->width, placed.rect.width);
        ASSERT_EQ(expected->height, placed.rect.height);
        for (int y = std::max(0, top); y < std::min(500, top + placed.rect.height); ++y)
            for (int x = std::max(0, left); x < std::min(420, left + placed.rect.width); ++x) {
                const std::uint8_t* got = pixels.data() + (static_cast<size_t>(y) * 420 + x) * c.bytesPerPixel;
                const std::uint8_t* want = expected->at(x - left, y - top);
                ASSERT_TRUE(got[0] == want[2] && got[1] == want[1] && got[2] == want[0])
                    << "page " << placed.page << " at " << x - left << "," << y - top;
            }
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Views, DrawnPages,
    ::testing::Values(DrawCase{"fit width colour", "width", "COLOR", "0", "single", 4},
                      DrawCase{"fit page black and white", "page", "BW", "0", "single", 3},
                      DrawCase{"percent background", "50", "BACK", "0", "continuous", 4},
                      DrawCase{"percent foreground turned", "80", "FORE", "90", "continuous", 4},
                      DrawCase{"upside down continuous", "width", "COLOR", "180", "continuous", 3}));

}  // namespace
