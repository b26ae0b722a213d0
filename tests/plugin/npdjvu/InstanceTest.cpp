#include "plugin/npdjvu/Instance.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/ui/ClipboardService.h"
#include "platform/window/Window.h"
#include "platform/window/WindowBackend.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"

using namespace npdjvu;
using namespace npdjvu::testing;

namespace {

std::vector<std::string> g_errors;
std::vector<std::string> g_events;

HostCallbacks RecordingCallbacks() {
    HostCallbacks c;
    c.error = [](NPP, const char* message) { g_errors.push_back(message); };
    c.event = [](NPP, const char* name, const char* text, std::int32_t, std::int32_t, std::int32_t v1, std::int32_t v2) {
        g_events.push_back(std::string(name) + " " + text + " " + std::to_string(v1) + " " + std::to_string(v2));
    };
    return c;
}

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        g_events.clear();
    }
    void Open(const std::vector<std::pair<const char*, const char*>>& parameters, int width, int height) {
        std::vector<const char*> names, values;
        for (auto& [n, v] : parameters) names.push_back(n), values.push_back(v);
        instance_.ApplyParameters(static_cast<int>(names.size()), names.data(), values.data());
        instance_.SetWindow(nullptr, width, height);
        ASSERT_EQ(instance_.NewStream(&stream_), NPERR_NO_ERROR);
        width_ = width;
        height_ = height;
    }
    void Feed(const std::vector<std::uint8_t>& file, size_t from, size_t to) {
        for (size_t at = from; at < to; at += 999) {
            const auto n = static_cast<std::int32_t>(std::min<size_t>(999, to - at));
            instance_.Write(&stream_, static_cast<std::int32_t>(at), n, file.data() + at);
        }
    }
    // Draws and answers, per placed page, whether it was drawn as a placeholder.
    std::vector<bool> DrawPlaceholders() {
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
        Surface surface{width_, height_, 4, width_ * 4, pixels.data()};
        instance_.Draw(surface);
        std::vector<bool> out;
        for (const PlacedPage& p : instance_.View().Placed().pages) {
            const int x = p.rect.x - instance_.View().ScrollX() + 2, y = p.rect.y - instance_.View().ScrollY() + 2;
            if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
            const std::uint8_t* px = pixels.data() + (static_cast<size_t>(y) * width_ + x) * 4;
            out.push_back(px[0] == kPlaceholderGrey && px[1] == kPlaceholderGrey && px[2] == kPlaceholderGrey);
        }
        return out;
    }

    NPP_t record_{};
    HostCallbacks callbacks_ = RecordingCallbacks();
    Instance instance_{&record_, callbacks_};
    NPStream stream_{};
    int width_ = 0;
    int height_ = 0;
};

TEST_F(InstanceTest, PagesFillInAsTheirBytesArrive) {
    const auto file = Bundle({{90, 60}, {90, 60}, {90, 60}});
    auto whole = djvu::Document::open(file);
    const auto& c = whole->components();
    Open({{"LAYOUT", "continuous"}, {"ZOOM", "width"}}, 120, 400);
    // The directory and the first page only.
    Feed(file, 0, c[0].offset + 8 + c[0].size);
    EXPECT_EQ(DrawPlaceholders(), (std::vector<bool>{false, true, true}));
    Feed(file, c[0].offset + 8 + c[0].size, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    EXPECT_EQ(DrawPlaceholders(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(InstanceTest, PagesOfAnotherSizeMoveIntoPlaceAsTheyArrive) {
    // Placeholders borrow the size of the page before them; a page that
    // turns out larger pushes the ones after it down, one of the same size
    // leaves everything where it was.
    const auto file = Bundle({{90, 60}, {90, 60}, {300, 450}, {90, 60}, {90, 60}});
    auto whole = djvu::Document::open(file);
    const auto& c = whole->components();
    // Page pixels one to one: the pages reach beyond the window, so they
    // stand from its top.
    Open({{"LAYOUT", "continuous"}, {"ZOOM", "1:1"}}, 400, 400);
    auto rects = [](const Instance& instance) {
        std::vector<Rect> out;
        for (const PlacedPage& p : instance.View().Placed().pages) out.push_back(p.rect);
        return out;
    };
    auto componentEnd = [&](int i) { return static_cast<size_t>(c[static_cast<size_t>(i)].offset) + 8 + c[static_cast<size_t>(i)].size; };
    Feed(file, 0, componentEnd(1));
    const std::vector<Rect> twoPages = rects(instance_);
    ASSERT_EQ(twoPages.size(), 5u);
    EXPECT_EQ(twoPages[2].height, twoPages[1].height) << "a placeholder borrows the size before it";
    Feed(file, componentEnd(1), componentEnd(2));
    const std::vector<Rect> threePages = rects(instance_);
    EXPECT_GT(threePages[2].height, twoPages[2].height) << "the third page is larger";
    EXPECT_GT(threePages[3].y, twoPages[3].y) << "the pages after it moved down";
    EXPECT_EQ(threePages[3].height, threePages[2].height) << "and borrow its size while they are missing";
    Feed(file, componentEnd(2), file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);

    // All in place, as when the document comes in one piece.
    NPP_t record{};
    Instance direct(&record, callbacks_);
    const char* names[] = {"LAYOUT", "ZOOM"};
    const char* values[] = {"continuous", "1:1"};
    direct.ApplyParameters(2, names, values);
    direct.SetWindow(nullptr, 400, 400);
    NPStream stream{};
    direct.NewStream(&stream);
    direct.Write(&stream, 0, static_cast<std::int32_t>(file.size()), file.data());
    direct.DestroyStream(&stream, NPRES_DONE);
    EXPECT_EQ(rects(instance_), rects(direct));
    EXPECT_LT(rects(instance_)[3].height, threePages[3].height) << "the fourth page is small again";
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(InstanceTest, PagingThroughALongDocumentKeepsTheCacheWithinItsBudget) {
    std::vector<std::pair<int, int>> sizes(24, {400, 300});
    const auto file = Bundle(sizes, false);
    // 1 MiB of cache; a page at 100 % is 128 x 96 pixels at this resolution,
    // so 1:1 is used to make each rendering 360 kB.
    Open({{"ZOOM", "1:1"}, {"MaxCacheSize", "1"}, {"PREFETCH", "1"}}, 500, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    const size_t page = 400 * 300 * 3;
    size_t peak = 0;
    for (int i = 0; i < 24; ++i) {
        instance_.Navigate(static_cast<std::int32_t>(NavStep::Next) * (i > 0));
        EXPECT_EQ(DrawPlaceholders(), (std::vector<bool>{false})) << "page " << i;
        peak = std::max(peak, instance_.Cache().Bytes());
        EXPECT_LE(instance_.Cache().Bytes(), (size_t{1} << 20) + page) << "page " << i;
    }
    EXPECT_GE(peak, 2 * page);   // neighbours were kept while they fitted
    instance_.ClearCache();
    EXPECT_EQ(instance_.Cache().Bytes(), 0u);
}

TEST_F(InstanceTest, ReadingOnPastAFullCacheStillPrefetchesTheNextPage) {
    // 1 MiB of cache holds two 360 kB renderings beside the one shown: once
    // it is full of pages read before, those make room for the next page.
    const auto file = Bundle(std::vector<std::pair<int, int>>(12, {400, 300}), false);
    Open({{"ZOOM", "1:1"}, {"MaxCacheSize", "1"}, {"PREFETCH", "1"}}, 500, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    for (int i = 0; i < 11; ++i) {
        instance_.Navigate(static_cast<std::int32_t>(NavStep::Next) * (i > 0));
        DrawPlaceholders();
        const RenderKey shown = instance_.View().VisibleKeys().front();
        RenderKey next = shown;
        next.page = i + 1;
        EXPECT_TRUE(instance_.Cache().Contains(shown)) << "page " << i;
        EXPECT_TRUE(instance_.Cache().Contains(next)) << "page " << i + 1 << " not prefetched";
        EXPECT_LE(instance_.Cache().Bytes(), (size_t{1} << 20) + 400 * 300 * 3);
    }
}

TEST_F(InstanceTest, NeighboursArePrefetchedUnlessTurnedOff) {
    const auto file = Bundle({{90, 60}, {90, 60}, {90, 60}});
    for (const char* prefetch : {"1", "no"}) {
        Instance instance(&record_, callbacks_);
        const char* names[] = {"PREFETCH"};
        const char* values[] = {prefetch};
        instance.ApplyParameters(1, names, values);
        instance.SetWindow(nullptr, 200, 200);
        NPStream stream{};
        instance.NewStream(&stream);
        instance.Write(&stream, 0, static_cast<std::int32_t>(file.size()), file.data());
        instance.DestroyStream(&stream, NPRES_DONE);
        std::vector<std::uint8_t> pixels(200 * 200 * 4);
        instance.Draw(Surface{200, 200, 4, 800, pixels.data()});
        EXPECT_EQ(instance.Cache().Count(), std::string(prefetch) == "1" ? 2u : 1u) << prefetch;
    }
}

TEST_F(InstanceTest, ADamagedPageIsReportedOnceAndTheOthersShow) {
    std::vector<djvu::BundleEntry> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back({"p" + std::to_string(i) + ".djvu", djvu::ComponentInfo::Kind::Page,
                           djvu::encodePage(MakePage(90, 60, i), false), ""});
    // The second page's layers are wrecked after its INFO chunk.
    auto& bad = entries[1].form;
    for (size_t i = 40; i < bad.size(); ++i) bad[i] ^= 0xA5;
    const auto file = djvu::encodeBundle(entries);
    Open({{"LAYOUT", "continuous"}, {"ZOOM", "width"}}, 120, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    auto placeholders = DrawPlaceholders();
    DrawPlaceholders();
    ASSERT_EQ(placeholders.size(), 3u);
    EXPECT_FALSE(placeholders[0]);
    EXPECT_FALSE(placeholders[2]);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].rfind("page 2: ", 0), 0u) << g_errors[0];
}

TEST_F(InstanceTest, PagesInViewStartRenderingOnTheirOwnThreadAsTheirBytesArrive) {
    const auto file = Bundle({{90, 60}, {90, 60}, {90, 60}});
    instance_.UseBackgroundDecoding();
    Open({{"LAYOUT", "continuous"}, {"ZOOM", "width"}, {"PREFETCH", "no"}}, 120, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    // No drawing asked for them: the stream did, so the first drawing has
    // them all once the thread is done.
    instance_.WaitForRenderings();
    EXPECT_EQ(DrawPlaceholders(), (std::vector<bool>{false, false, false}));
}

TEST_F(InstanceTest, PagesRenderedOnTheirOwnThreadShowOnceCollected) {
    const auto file = Bundle({{90, 60}, {90, 60}, {90, 60}});
    Open({{"LAYOUT", "continuous"}, {"ZOOM", "width"}, {"PREFETCH", "no"}}, 120, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    // The thread comes after the stream, so nothing is rendered yet: the
    // first drawing asks for the pages and shows placeholders.
    instance_.UseBackgroundDecoding();
    EXPECT_EQ(DrawPlaceholders(), (std::vector<bool>{true, true, true}));
    instance_.WaitForRenderings();
    EXPECT_EQ(DrawPlaceholders(), (std::vector<bool>{false, false, false}));
    // The same pixels as rendering on the caller's thread.
    std::vector<std::uint8_t> background(120 * 400 * 4), here(120 * 400 * 4);
    instance_.Draw(Surface{120, 400, 4, 480, background.data()});
    NPP_t record{};
    Instance direct(&record, callbacks_);
    const char* names[] = {"LAYOUT", "ZOOM", "PREFETCH"};
    const char* values[] = {"continuous", "width", "no"};
    direct.ApplyParameters(3, names, values);
    direct.SetWindow(nullptr, 120, 400);
    NPStream stream{};
    direct.NewStream(&stream);
    direct.Write(&stream, 0, static_cast<std::int32_t>(file.size()), file.data());
    direct.DestroyStream(&stream, NPRES_DONE);
    direct.Draw(Surface{120, 400, 4, 480, here.data()});
    EXPECT_EQ(background, here);
    EXPECT_TRUE(g_errors.empty());
}

TEST(BackgroundRenderer, QueuedJobsThatAreNoLongerWantedAreDropped) {
    const auto file = Bundle({{900, 1200}, {900, 1200}, {900, 1200}, {900, 1200}, {900, 1200}, {900, 1200}});
    auto document = djvu::Document::open(file);
    BackgroundRenderer renderer;
    for (int i = 0; i < 6; ++i) {
        const djvu::Page& page = **document->page(i);
        renderer.Submit(1, RenderKey{i, 1.0}, std::make_unique<djvu::Page>(page.info(), page.chunks(), true), {});
    }
    // The reader moved on: only page 5 is still wanted.
    renderer.Keep(1, {RenderKey{5, 1.0}});
    renderer.WaitIdle();
    auto done = renderer.TakeDone();
    // At most the job already started goes on besides the wanted one.
    ASSERT_GE(done.size(), 1u);
    ASSERT_LE(done.size(), 2u);
    EXPECT_EQ(done.back().key.page, 5);
    EXPECT_TRUE(done.back().image.ok());
    // A new generation drops what is left of the old one.
    const djvu::Page& page = **document->page(0);
    renderer.Submit(1, RenderKey{0, 1.0}, std::make_unique<djvu::Page>(page.info(), page.chunks(), true), {});
    renderer.WaitIdle();
    renderer.Keep(2, {});
    EXPECT_TRUE(renderer.TakeDone().empty());
}

TEST(BackgroundRenderer, ARenderingCountsAsPendingUntilItIsTaken) {
    // A finished rendering not collected yet is not asked for again.
    const auto file = Bundle({{90, 60}});
    auto document = djvu::Document::open(file);
    BackgroundRenderer renderer;
    const djvu::Page& page = **document->page(0);
    const RenderKey key{0, 1.0};
    EXPECT_FALSE(renderer.Pending(1, key));
    renderer.Submit(1, key, std::make_unique<djvu::Page>(page.info(), page.chunks(), true), {});
    EXPECT_TRUE(renderer.Pending(1, key));
    renderer.WaitIdle();
    EXPECT_TRUE(renderer.Pending(1, key)) << "finished, not taken";
    EXPECT_FALSE(renderer.Pending(2, key)) << "another generation's";
    EXPECT_EQ(renderer.TakeDone().size(), 1u);
    EXPECT_FALSE(renderer.Pending(1, key));
}

// A window of the window layer (headless) for an instance to show in.
class InstanceInWindowTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        static const std::string className = [] {
            std::string name = platform::GenerateClassName("InstanceTestWindow");
            platform::WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &platform::DefWindowProcA;
            windowClass.lpszClassName = name.c_str();
            platform::RegisterClassA(&windowClass);
            return name;
        }();
        window_ = platform::CreateWindowExA(0, className.c_str(), "", platform::WS_VISIBLE, 0, 0, 200, 300, nullptr,
                                            nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        instance_.SetWindow(nullptr, 0, 0);
        platform::DestroyWindow(window_);
        platform::DrainPostedMessages();
    }
    platform::HWND window_ = nullptr;
};

TEST_F(InstanceInWindowTest, NeighboursAreRenderedOnlyAfterTheVisiblePageIsPainted) {
    // While the page in view renders, a neighbour's rendering would only
    // hold up its paint.
    const auto file = Bundle({{1500, 2000}, {1500, 2000}, {1500, 2000}});
    const char* names[] = {"ZOOM", "PREFETCH", "TOOLBAR"};
    const char* values[] = {"100", "1", "no"};
    instance_.ApplyParameters(3, names, values);
    instance_.SetWindow(window_, 0, 0);
    ASSERT_TRUE(instance_.ShowsInWindow());
    ASSERT_EQ(instance_.NewStream(&stream_), NPERR_NO_ERROR);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    const RenderKey shown = instance_.View().VisibleKeys().front();
    RenderKey next = shown;
    next.page = 1;
    // The first paint, and what it leaves for later; the thread then
    // finishes all it was given, and its news is taken in. The page in view
    // was given to the thread as its bytes arrived: the paint shows it
    // only if its rendering was done by then, which a page this large
    // hardly ever is.
    platform::PaintPendingWindows();
    const PlacedPage& placed = instance_.View().Placed().pages.front();
    const std::uint32_t middle = platform::CaptureWindow(window_).At(placed.rect.x - instance_.View().ScrollX() + 20,
                                                                      placed.rect.y - instance_.View().ScrollY() + 20);
    const bool pageShown = middle != 0xE8E8E8;
    platform::DrainPostedMessages();
    instance_.WaitForRenderings();
    platform::DrainPostedMessages();
    EXPECT_TRUE(instance_.Cache().Contains(shown));
    EXPECT_EQ(instance_.Cache().Contains(next), pageShown)
        << (pageShown ? "the paint showed the page in view, yet its neighbour was not asked for"
                      : "the neighbour was rendered before the page in view was shown");
    // The paint that shows the page asks for its neighbour.
    for (int i = 0; i < 4 && !instance_.Cache().Contains(next); ++i) {
        platform::PaintPendingWindows();
        platform::DrainPostedMessages();
        instance_.WaitForRenderings();
        platform::DrainPostedMessages();
    }
    EXPECT_TRUE(instance_.Cache().Contains(next));
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(InstanceTest, RestoreDefaultsGoesBackToTheCreationSettings) {
    Open({{"ZOOM", "150"}, {"MODE", "BW"}}, 200, 200);
    PropertyValue value;
    value.text = "width";
    instance_.SetProperty("Zoom", value);
    value.text = "fore";
    instance_.SetProperty("Mode", value);
    g_events.clear();
    instance_.RestoreDefaults();
    EXPECT_EQ(instance_.Settings().zoom, (Zoom{ZoomKind::Percent, 150}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"ZoomChange 150 0 0", "DisplayModeChange BW 0 1"}));
}

std::vector<std::string> g_copied;

TEST_F(InstanceTest, SearchHitsAndTheSelectionAreTintedInTheDrawnPage) {
    // Three bilevel pages of 400 x 300 shown 1:1; page N's text is the word
    // "pageN" in the box (10, 10) - (110, 40), origin bottom-left.
    const auto file = Bundle({{400, 300}, {400, 300}, {400, 300}}, false);
    Open({{"ZOOM", "1:1"}, {"LAYOUT", "single"}}, 500, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    g_events.clear();
    instance_.SearchText("PAGE3", false, false, false, 0x0000FF);   // red
    EXPECT_EQ(instance_.Settings().page, 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"PageChange  3 0"}));
    std::vector<std::uint8_t> pixels(static_cast<size_t>(500) * 400 * 4);
    Surface surface{500, 400, 4, 500 * 4, pixels.data()};
    auto pixel = [&](int pageX, int pageYFromBottom) {
        const PlacedPage& p = instance_.View().Placed().pages.front();
        const int x = p.rect.x - instance_.View().ScrollX() + pageX;
        const int y = p.rect.y - instance_.View().ScrollY() + (300 - 1 - pageYFromBottom);
        const std::uint8_t* px = &pixels[(static_cast<size_t>(y) * 500 + x) * 4];
        return std::array<int, 3>{px[2], px[1], px[0]};   // R, G, B
    };
    instance_.Draw(surface);
    EXPECT_EQ(pixel(60, 25), (std::array<int, 3>{255, 0, 0}));       // paper under the hit, tinted red
    EXPECT_EQ(pixel(200, 25), (std::array<int, 3>{255, 255, 255}));  // paper beside it
    // The selection tints too, on top of the hit; it is the page's word.
    instance_.SelectAllText();
    EXPECT_EQ(instance_.GetProperty("SelectedText")->text, "page3");
    instance_.Draw(surface);
    EXPECT_EQ(pixel(60, 25), (std::array<int, 3>{kSelectionTint[0], 0, 0}));
    // Clearing takes the marks away; a search without a match says so.
    instance_.ClearHighlights();
    instance_.UnselectText();
    instance_.Draw(surface);
    EXPECT_EQ(pixel(60, 25), (std::array<int, 3>{255, 255, 255}));
    g_errors.clear();
    instance_.SearchText("page9", false, true, false, -1);
    EXPECT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(instance_.Settings().page, 2);
    // Every match at once: one mark per page, the current page shown.
    instance_.SearchText("page", false, false, true, -1);
    EXPECT_EQ(instance_.Marks().size(), 3u);
    EXPECT_EQ(instance_.Settings().page, 2);
}

TEST_F(InstanceTest, SelectedTextIsCopiedThroughTheClipboardCallback) {
    const auto file = Bundle({{400, 300}, {400, 300}}, false);
    Open({{"ZOOM", "1:1"}}, 500, 400);
    Feed(file, 0, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    // A drag from inside the word to the page's far corner selects it.
    instance_.SelectText(PagePoint{50, 20}, PagePoint{399, 0});
    EXPECT_EQ(instance_.Selection().Text(), "page1");
    g_errors.clear();
    EXPECT_FALSE(instance_.CopySelectedText());   // no clipboard yet: reported
    EXPECT_EQ(g_errors.size(), 1u);
    {
        // The clipboard the hosting program installed for the process takes
        // the text; once it is gone again, copying is reported once more.
        platform::ui::FakeClipboard clipboard;
        platform::ui::ScopedSystemClipboard installed(&clipboard);
        EXPECT_TRUE(instance_.CopySelectedText());
        EXPECT_EQ(clipboard.GetText(), "page1");
        EXPECT_EQ(g_errors.size(), 1u);
    }
    EXPECT_FALSE(instance_.CopySelectedText());
    EXPECT_EQ(g_errors.size(), 2u);
    callbacks_.copyText = [](NPP, const char* text) {
        g_copied.push_back(text);
        return true;
    };
    g_copied.clear();
    EXPECT_TRUE(instance_.CopySelectedText());
    EXPECT_EQ(g_copied, (std::vector<std::string>{"page1"}));
    instance_.UnselectText();
    EXPECT_FALSE(instance_.CopySelectedText());
    EXPECT_EQ(g_copied.size(), 1u);
}

TEST_F(InstanceTest, PageAndDocumentInformation) {
    EXPECT_EQ(instance_.GetProperty("PageInfo")->text, "");
    const auto file = Bundle({{300, 400}, {360, 240}});
    Open({{"PAGE", "2"}}, 500, 400);
    Feed(file, 0, file.size() - 10);
    EXPECT_NE(instance_.GetProperty("DocInfo")->text.find("still arriving"), std::string::npos);
    Feed(file, file.size() - 10, file.size());
    instance_.DestroyStream(&stream_, NPRES_DONE);
    const std::string page = instance_.GetProperty("PageInfo")->text;
    for (const char* line : {"Page 2 of 2\n", "Size: 360 x 240 pixels, 300 dpi (1.20 x 0.80 in)\n",
                             "Layers: text and line art, background, foreground colours\n", "Text layer: yes\n"})
        EXPECT_NE(page.find(line), std::string::npos) << line << " in\n" << page;
    const std::string document = instance_.GetProperty("DocInfo")->text;
    for (const char* line : {"Kind: bundled\n", "Pages: 2\n", "Bytes received: " }) EXPECT_NE(document.find(line), std::string::npos) << line << " in\n" << document;
    EXPECT_EQ(document.find("still arriving"), std::string::npos) << document;
}

}  // namespace
