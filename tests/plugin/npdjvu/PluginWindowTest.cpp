// The plug-in's view in a real window of the window layer (headless
// backend): the real control opens a document made by our encoder from a
// file:// address and hands it to the real npdjvu.dll, which paints into the
// control's window; what the window shows is compared with the decoder's own
// rendering of the same page at the same zoom and mode. The plug-in driven
// directly shows placeholders for pages still to come and fills them in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "control/host/PluginHost.h"
#include "control/host/PluginInstance.h"
#include "control/host/PluginLibrary.h"
#include "control/object/CDjVuCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ClipboardService.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowBackend.h"
#include "plugin/djvu/Document.h"
#include "tests/control/host/TempDocument.h"
#include "tests/plugin/npdjvu/BesidePlugin.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"
#include "tests/platform/registry/RegistryTestFixture.h"
#include "tests/support/HostRootDrive.h"

using namespace vellora;
using namespace platform;

namespace {

using testsupport::BesidePluginEnvironment;

constexpr std::uint32_t kDesk = 0x808080;
constexpr std::uint32_t kPlaceholder = 0xE8E8E8;
constexpr std::uint32_t kBarTrack = 0xA8A8A8;
constexpr std::uint32_t kBarThumb = 0x484848;
// The toolbar: its height, its grey, the line under it, its ink, a button
// that can do nothing now and the fit in use.
constexpr int kToolbarRows = 24;
constexpr std::uint32_t kToolbarGrey = 0xF0F0F0;
constexpr std::uint32_t kToolbarEdge = 0xC0C0C0;
constexpr std::uint32_t kToolbarInk = 0x303030;
constexpr std::uint32_t kToolbarOff = 0xB8B8B8;
constexpr std::uint32_t kToolbarOn = 0xD4D4D4;
// 100 % shows a page at its size on a screen of 96 dots per inch.
constexpr double kScreenDpi = 96;

// The window as it shows after the posted messages and pending paints.
Bitmap Shown(HWND window) {
    DrainPostedMessages();
    PaintPendingWindows();
    return CaptureWindow(window);
}

// Shows the window again until `done` holds (rendering runs on a thread of
// the plug-in's own), at most a few seconds; the last picture either way.
Bitmap ShownWhen(HWND window, const std::function<bool(const Bitmap&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Bitmap shown = Shown(window);
    while (!done(shown) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        shown = Shown(window);
    }
    return shown;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom excluded
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Where the pages are, as one box: the pixels that are neither the desk
// nor a scroll bar's, from row `top` down and in columns left .. right.
std::optional<Box> PageBox(const Bitmap& b, int top = 0, int left = 0, int right = -1) {
    Box box{b.width, b.height, -1, -1};
    for (int y = top; y < b.height; ++y)
        for (int x = left; x < (right < 0 ? b.width : right); ++x)
            if (const std::uint32_t p = b.At(x, y); p != kDesk && p != kBarTrack && p != kBarThumb) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.right < 0) return std::nullopt;
    return box;
}

std::uint32_t Pixel(const djvu::RgbImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// The pixels of `expected` where `box` lies in the window; the first that
// differs, or nothing.
std::optional<std::string> Mismatch(const Bitmap& shown, const Box& box, const djvu::RgbImage& expected) {
    if (box.Width() != expected.width || box.Height() != expected.height)
        return "the page shows " + std::to_string(box.Width()) + "x" + std::to_string(box.Height()) + ", rendered " +
               std::to_string(expected.width) + "x" + std::to_string(expected.height);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (shown.At(box.left + x, box.top + y) != Pixel(expected, x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return std::nullopt;
}

djvu::RgbImage DecoderRender(const std::vector<std::uint8_t>& file, int page, double scale, djvu::DisplayMode mode) {
    auto document = djvu::Document::open(file);
    auto decoded = document->page(page);
    EXPECT_TRUE(decoded.ok());
    djvu::RenderOptions options;
    options.scale = scale;
    options.mode = mode;
    auto image = (*decoded)->render(options);
    EXPECT_TRUE(image.ok());
    return image.ok() ? std::move(*image) : djvu::RgbImage();
}

// ---- the real control feeding the real plug-in ----

class ControlWindow : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        control_ = new CDjVuCtl(library_);
        window_ = control_->CreateControlWindow(nullptr, RECT{0, 0, kWidth, kHeight});
        ASSERT_NE(window_, nullptr);
        // The view fills the whole window unless a test asks for the toolbar.
        ASSERT_EQ(PutText(kToolbar, u"false"), S_OK);
        ASSERT_TRUE(library_.Ready()) << library_.Status() << " " << library_.LoadErrorText();
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        if (control_) control_->Release();
        library_.Release(true, true);
        TempRegistry::TearDown();
    }

    HRESULT PutText(DISPID id, const std::u16string& text) { return testsupport::PutTextProperty(*control_, id, text); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = documents_.Folder() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    std::u16string GetText(DISPID id) {
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (control_->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) != S_OK ||
            result.vt != VT_BSTR)
            return u"(no text)";
        std::u16string text(BstrView(result.bstrVal));
        VariantClear(&result);
        return text;
    }

    static constexpr DISPID kSrc = 1, kMode = 12, kPage = 13, kToolbar = 18, kZoom = 20, kLayout = 84;
    BesidePluginEnvironment environment_;
    PluginLibrary library_{environment_};
    testing_support::TempDocuments documents_;
    CDjVuCtl* control_ = nullptr;
    HWND window_ = nullptr;
};

struct ShownCase {
    const char16_t* zoom;
    int percent;
    const char16_t* mode;
    djvu::DisplayMode decoderMode;
    bool colour;
};

void PrintTo(const ShownCase& c, std::ostream* out) {
    *out << "zoom " << c.percent << "%, mode " << static_cast<int>(c.decoderMode)
         << (c.colour ? ", colour page" : ", bilevel page");
}

class ControlWindowShows : public ControlWindow, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ControlWindowShows, ThePageAsTheDecoderRendersIt) {
    const ShownCase c = GetParam();
    const auto file = npdjvu::testing::SinglePage(300, 420, c.colour);
    const std::string path = Write("page.djvu", file);
    ASSERT_EQ(PutText(kZoom, c.zoom), S_OK);
    ASSERT_EQ(PutText(kMode, c.mode), S_OK);
    ASSERT_EQ(PutText(kSrc, testing_support::TempDocuments::WideUrl(path)), S_OK);

    const djvu::RgbImage expected = DecoderRender(file, 0, c.percent / 100.0 * kScreenDpi / 300, c.decoderMode);
    ASSERT_GT(expected.width, 0);
    const Bitmap shown = ShownWhen(window_, [&](const Bitmap& b) {
        auto box = PageBox(b);
        return box && !Mismatch(b, *box, expected);
    });
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    const auto box = PageBox(shown);
    ASSERT_TRUE(box) << "nothing but the desk shows";
    EXPECT_EQ(Mismatch(shown, *box, expected), std::nullopt);
    // Around the page the desk: the window's corners.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1}, std::pair{kWidth - 1, kHeight - 1}})
        if (x < box->left || x >= box->right || y < box->top || y >= box->bottom) {
            EXPECT_EQ(shown.At(x, y), kDesk);
        }
}

INSTANTIATE_TEST_SUITE_P(ZoomsAndModes, ControlWindowShows,
                         ::testing::Values(ShownCase{u"100", 100, u"color", djvu::DisplayMode::Color, true},
                                           ShownCase{u"50", 50, u"bw", djvu::DisplayMode::BW, true},
                                           ShownCase{u"75", 75, u"back", djvu::DisplayMode::Back, true},
                                           ShownCase{u"25", 25, u"fore", djvu::DisplayMode::Fore, true},
                                           ShownCase{u"100", 100, u"color", djvu::DisplayMode::Color, false}));

TEST_F(ControlWindow, FacingPagesShowSideBySideAndTurnByPairs) {
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}, {300, 400}, {300, 400}});
    ASSERT_EQ(PutText(kSrc, testing_support::TempDocuments::WideUrl(Write("five.djvu", file))), S_OK);
    // The reader's words come back as the plug-in's own, through the
    // layout notification.
    ASSERT_EQ(PutText(kLayout, u"Two Pages"), S_OK);
    EXPECT_EQ(GetText(kLayout), u"facing");
    // Fit to the width for the pair: 400 less two margins and the gutter
    // leaves 188 columns a page, the left page against the gutter at 196.
    const double scale = 188.0 / 300;
    auto pairShown = [&](const Bitmap& b, int first) -> std::optional<std::string> {
        auto left = PageBox(b, 0, 0, kWidth / 2), right = PageBox(b, 0, kWidth / 2);
        const bool pair = first + 1 < 5;
        if (!left || (pair && !right)) return "a page is missing";
        if (left->left != 8 || left->right != 196 || (pair && right->left != 204)) return "the pages are not at the gutter";
        if (auto m = Mismatch(b, *left, DecoderRender(file, first, scale, djvu::DisplayMode::Color))) return "left: " + *m;
        if (pair)
            if (auto m = Mismatch(b, *right, DecoderRender(file, first + 1, scale, djvu::DisplayMode::Color)))
                return "right: " + *m;
        return std::nullopt;
    };
    Bitmap shown = ShownWhen(window_, [&](const Bitmap& b) { return !pairShown(b, 0); });
    EXPECT_EQ(pairShown(shown, 0), std::nullopt);
    // Page Down turns to the next pair: the control learns of page 3.
    SendMessageA(window_, WM_KEYDOWN, 0x22, 0);
    EXPECT_EQ(GetText(kPage), u"3");
    shown = ShownWhen(window_, [&](const Bitmap& b) { return !pairShown(b, 2); });
    EXPECT_EQ(pairShown(shown, 2), std::nullopt);
    // The last page alone keeps the left side; the right stays desk.
    SendMessageA(window_, WM_KEYDOWN, 0x22, 0);
    EXPECT_EQ(GetText(kPage), u"5");
    SendMessageA(window_, WM_KEYDOWN, 0x22, 0);
    EXPECT_EQ(GetText(kPage), u"5");
    shown = ShownWhen(window_, [&](const Bitmap& b) { return !pairShown(b, 4); });
    EXPECT_EQ(pairShown(shown, 4), std::nullopt);
    EXPECT_EQ(PageBox(shown, 0, kWidth / 2), std::nullopt);
    // A book: the cover alone on the right of the gutter.
    ASSERT_EQ(PutText(kLayout, u"book"), S_OK);
    ASSERT_EQ(PutText(kPage, u"1"), S_OK);
    EXPECT_EQ(GetText(kLayout), u"book");
    shown = ShownWhen(window_, [&](const Bitmap& b) {
        auto right = PageBox(b, 0, kWidth / 2);
        return right && !Mismatch(b, *right, DecoderRender(file, 0, scale, djvu::DisplayMode::Color));
    });
    EXPECT_EQ(PageBox(shown, 0, 0, kWidth / 2), std::nullopt);
    auto cover = PageBox(shown, 0, kWidth / 2);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->left, 204);
    EXPECT_EQ(Mismatch(shown, *cover, DecoderRender(file, 0, scale, djvu::DisplayMode::Color)), std::nullopt);
}

TEST_F(ControlWindow, FollowsItsWindowsSizeAndGivesTheProcedureBackAtTheEnd) {
    const auto file = npdjvu::testing::SinglePage(300, 420);
    ASSERT_EQ(PutText(kSrc, testing_support::TempDocuments::WideUrl(Write("page.djvu", file))), S_OK);
    // Fit to the width, the default: the page fills the window's width
    // less its margins, whatever that width becomes.
    for (int width : {400, 250}) {
        MoveWindow(window_, 0, 0, width, kHeight, TRUE);
        const int pageWidth = width - 16;
        const Bitmap shown = ShownWhen(window_, [&](const Bitmap& b) {
            auto box = PageBox(b);
            return box && box->Width() == pageWidth && b.At(box->left + 1, box->top + 1) != kPlaceholder;
        });
        ASSERT_EQ(shown.width, width);
        auto box = PageBox(shown);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->Width(), pageWidth) << "window " << width;
        EXPECT_NE(shown.At(box->left + 1, box->top + 1), kPlaceholder);
    }
    // A window made empty again: the control's own painting shows through
    // once the plug-in instance is gone.
    const LONG_PTR subclassed = GetWindowLongPtrA(window_, GWLP_WNDPROC);
    PutText(kSrc, u"");
    DrainPostedMessages();
    EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), subclassed) << "the new empty instance takes the window again";
    const Bitmap empty = Shown(window_);
    EXPECT_EQ(PageBox(empty), std::nullopt) << "an instance without a document shows only the desk";
}

// ---- the plug-in driven directly, in a window of the test's own ----

class RecordingHost : public IPluginHost {
public:
    void OnPluginError(const char* message) override { errors.push_back(message ? message : ""); }
    void OnPluginEvent(const char* name, const char* text, std::int32_t value1, std::int32_t) override {
        events.push_back(std::string(name) + " " + (text ? text : "") + " " + std::to_string(value1));
    }
    void OnPluginComplexEvent(const char* name, const char* url, const char* target, const char* comment,
                              std::int32_t flag) override {
        links.push_back(std::string(name) + " " + url + "|" + target + "|" + comment + "|" + std::to_string(flag));
    }
    void OnPasswordRequest(DjvupPasswordRequest*, std::uint32_t*) override {}
    NPError OnGetURL(const char*, const char*) override { return NPERR_NO_ERROR; }
    void OnStatus(const char*) override {}
    std::vector<std::string> errors;
    std::vector<std::string> events;
    std::vector<std::string> links;
};

LRESULT CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int g_ownPaints = 0;
LRESULT CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++g_ownPaints;
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class PluginInOwnWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        environment_ = new BesidePluginEnvironment;
        library_ = new PluginLibrary(*environment_);
        library_->Acquire();
    }
    static void TearDownTestSuite() {
        library_->Release(true, true);
        delete library_;
        delete environment_;
    }
    void SetUp() override {
        ASSERT_TRUE(library_->Ready()) << library_->Status() << " " << library_->LoadErrorText();
        static const std::string className = [] {
            std::string name = GenerateClassName("PluginTestWindow");
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &CountingProcedure;
            windowClass.lpszClassName = name.c_str();
            RegisterClassA(&windowClass);
            return name;
        }();
        window_ = CreateWindowExA(0, className.c_str(), "", WS_VISIBLE, 0, 0, 300, 500, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        g_ownPaints = 0;
        instance_.record.ndata = static_cast<IPluginHost*>(&host_);
        RegisterHostRecord(&instance_.record);
        instance_.mimeType = "image/vnd.djvu";
        instance_.window.window = window_;   // the handle alone, as the control gives it
    }
    void TearDown() override {
        instance_.Destroy(*library_);
        UnregisterHostRecord(&instance_.record);
        if (window_) DestroyWindow(window_);
    }

    const NPPluginFuncs& Functions() const { return library_->PluginFunctions(); }
    NPP Record() { return &instance_.record; }
    // Creates the instance; the view fills the whole window unless the
    // parameters ask for the toolbar (the places and scroll positions the
    // tests expect are the view's).
    bool Create(CreationParameters parameters) {
        if (std::none_of(parameters.begin(), parameters.end(), [](const auto& p) { return p.first == "TOOLBAR"; }))
            parameters.emplace_back("TOOLBAR", "FALSE");
        return instance_.Create(*library_, parameters);
    }

    void Begin() {
        stream_ = NPStream{};
        stream_.url = "file:///doc.djvu";
        std::uint16_t type = 0;
        ASSERT_EQ(Functions().newstream(Record(), const_cast<char*>("image/vnd.djvu"), &stream_, 0, &type), NPERR_NO_ERROR);
        offset_ = 0;
    }
    void Feed(const std::vector<std::uint8_t>& file, size_t upTo) {
        while (offset_ < upTo) {
            const std::int32_t n = std::min<std::int32_t>(Functions().writeready(Record(), &stream_),
                                                          static_cast<std::int32_t>(upTo - offset_));
            const std::int32_t r = Functions().write(Record(), &stream_, static_cast<std::int32_t>(offset_), n,
                                                     const_cast<std::uint8_t*>(file.data() + offset_));
            ASSERT_GT(r, 0);
            offset_ += static_cast<size_t>(r);
        }
    }
    void End() { Functions().destroystream(Record(), &stream_, NPRES_DONE); }

    static inline BesidePluginEnvironment* environment_ = nullptr;
    static inline PluginLibrary* library_ = nullptr;
    RecordingHost host_;
    PluginInstance instance_;
    NPStream stream_{};
    size_t offset_ = 0;
    HWND window_ = nullptr;
};

// Where the second page's component begins in a bundle: the components
// are the FORM chunks inside the bundle's own FORM, after its directory.
size_t SecondComponent(const std::vector<std::uint8_t>& bundle) {
    int forms = 0;
    for (size_t at = 16; at + 8 <= bundle.size();) {
        const std::uint32_t length = static_cast<std::uint32_t>(bundle[at + 4]) << 24 | bundle[at + 5] << 16 |
                                     bundle[at + 6] << 8 | bundle[at + 7];
        if (std::equal(bundle.begin() + static_cast<std::ptrdiff_t>(at), bundle.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       "FORM") &&
            ++forms == 2)
            return at;
        at += 8 + length + (length & 1);
    }
    return bundle.size();
}

TEST_F(PluginInOwnWindow, PagesStillToComeShowAsPlaceholdersAndFillIn) {
    ASSERT_TRUE(Create({{"LAYOUT", "continuous"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    Begin();
    const size_t firstPart = SecondComponent(file);
    ASSERT_LT(firstPart, file.size());
    Feed(file, firstPart);

    // Continuous at 100 %: both pages (96 x 128 on screen) fit the window.
    const int pageHeight = 128;
    auto hasPlaceholder = [](const Bitmap& b) {
        for (std::uint32_t p : b.pixels)
            if (p == kPlaceholder) return true;
        return false;
    };
    auto firstDrawn = [&](const Bitmap& b) {
        auto box = PageBox(b);
        return box && b.At(box->left + 50, box->top + 50) != kPlaceholder;
    };
    Bitmap shown = ShownWhen(window_, [&](const Bitmap& b) { return firstDrawn(b) && hasPlaceholder(b); });
    ASSERT_TRUE(firstDrawn(shown)) << "the first page's bytes are all there";
    ASSERT_TRUE(hasPlaceholder(shown)) << "the second page waits for its bytes";
    EXPECT_EQ(g_ownPaints, 0) << "the plug-in paints the window itself";

    Feed(file, file.size());
    End();
    shown = ShownWhen(window_, [&](const Bitmap& b) { return !hasPlaceholder(b); });
    EXPECT_FALSE(hasPlaceholder(shown)) << "the second page filled in";
    auto box = PageBox(shown);
    ASSERT_TRUE(box);
    EXPECT_GE(box->Height(), 2 * pageHeight);
    EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

TEST_F(PluginInOwnWindow, AWindowResizedToNothingAndBackIsSurvived) {
    ASSERT_TRUE(Create({}));
    const auto file = npdjvu::testing::SinglePage(200, 200);
    Begin();
    Feed(file, file.size());
    End();
    MoveWindow(window_, 0, 0, 0, 0, TRUE);
    EXPECT_EQ(Shown(window_).width, 0);
    MoveWindow(window_, 0, 0, 120, 90, TRUE);
    const Bitmap shown = ShownWhen(window_, [](const Bitmap& b) {
        auto box = PageBox(b);
        return box && b.At(box->left + 2, box->top + 2) != kPlaceholder;
    });
    ASSERT_EQ(shown.width, 120);
    auto box = PageBox(shown);
    ASSERT_TRUE(box);
    // Fit to the width of a window narrower than the page is tall: the page
    // fills the width less the margins.
    EXPECT_EQ(box->Width(), 120 - 16);
}

TEST_F(PluginInOwnWindow, TheWindowGetsItsOwnProcedureBackWhenTheInstanceEnds) {
    const LONG_PTR own = GetWindowLongPtrA(window_, GWLP_WNDPROC);
    ASSERT_TRUE(Create({}));
    EXPECT_NE(GetWindowLongPtrA(window_, GWLP_WNDPROC), own);
    instance_.Destroy(*library_);
    EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), own);
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    EXPECT_EQ(g_ownPaints, 1);
}

TEST_F(PluginInOwnWindow, AProcedurePutOverThePluginsKeepsWorkingAfterTheInstanceEnds) {
    ASSERT_TRUE(Create({}));
    // Someone subclasses the window after the plug-in did.
    static WNDPROC below = nullptr;
    static int seen = 0;
    seen = 0;
    below = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window_, GWLP_WNDPROC));
    auto over = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_PAINT) ++seen;
        return CallWindowProcA(below, w, m, wp, lp);
    };
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+over));
    instance_.Destroy(*library_);
    // The plug-in's procedure stays below the new one and passes everything
    // on to the window's own.
    EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(+over));
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(g_ownPaints, 1);
}

// ---- the reader's input ----

struct InputCase {
    const char* layout;
    UINT message;
    WPARAM wParam;
    std::vector<std::string> events;   // what the control is told, in order
};

void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.layout << ", message 0x" << std::hex << c.message << " wParam 0x" << c.wParam << std::dec;
}

class ReaderInput : public PluginInOwnWindow, public ::testing::WithParamInterface<InputCase> {};

constexpr WPARAM Wheel(int delta, WPARAM keys = 0) {
    return keys | static_cast<WPARAM>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
}

TEST_P(ReaderInput, MovesTheViewAndTellsTheControl) {
    const InputCase c = GetParam();
    // Three pages of 96 x 128 on screen at 100 %, in a window of 300 x 500:
    // one page alone fits; all three one below the other do not.
    ASSERT_TRUE(Create({{"LAYOUT", c.layout}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    ASSERT_TRUE(instance_.Exists());
    host_.events.clear();
    SendMessageA(window_, c.message, c.wParam, 0);
    EXPECT_EQ(host_.events, c.events);
    EXPECT_TRUE(host_.errors.empty());
}

constexpr WPARAM kVkBack = 0x08, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
                 kVkDown = 0x28;

INSTANTIATE_TEST_SUITE_P(
    KeysAndWheel, ReaderInput,
    ::testing::Values(
        // One page at a time: a page that fits turns at once.
        InputCase{"single", WM_KEYDOWN, kVkNext, {"PageChange  2"}},
        InputCase{"single", WM_KEYDOWN, kVkEnd, {"PageChange  5"}},
        InputCase{"single", WM_KEYDOWN, kVkPrior, {}},   // already on the first page
        InputCase{"single", WM_KEYDOWN, kVkHome, {}},
        InputCase{"single", WM_KEYDOWN, kVkDown, {"PageChange  2"}},
        InputCase{"single", WM_KEYDOWN, kVkSpace, {"PageChange  2"}},
        InputCase{"single", WM_KEYDOWN, kVkBack, {}},
        InputCase{"single", WM_MOUSEWHEEL, Wheel(-120), {"PageChange  2"}},
        InputCase{"single", WM_MOUSEWHEEL, Wheel(120), {}},
        // Zoom by Ctrl + wheel and by characters, a step from 100 %.
        InputCase{"single", WM_MOUSEWHEEL, Wheel(120, MK_CONTROL), {"ZoomChange 125 0"}},
        InputCase{"single", WM_MOUSEWHEEL, Wheel(-120, MK_CONTROL), {"ZoomChange 75 0"}},
        InputCase{"single", WM_CHAR, '+', {"ZoomChange 125 0"}},
        InputCase{"single", WM_CHAR, '-', {"ZoomChange 75 0"}},
        InputCase{"single", WM_CHAR, 'w', {"ZoomChange width 0"}},
        InputCase{"single", WM_CHAR, 'p', {"ZoomChange page 0"}},
        InputCase{"single", WM_CHAR, '1', {}},   // 100 % already
        InputCase{"single", WM_CHAR, 'x', {}},
        // All pages one below the other: the wheel and the arrows scroll,
        // Page Down goes to the next page's top.
        InputCase{"continuous", WM_MOUSEWHEEL, Wheel(-120), {"ScrollEvent 0,120 0"}},
        InputCase{"continuous", WM_KEYDOWN, kVkDown, {"ScrollEvent 0,40 0"}},
        InputCase{"continuous", WM_KEYDOWN, kVkNext, {"PageChange  2", "ScrollEvent 0,136 0"}},
        InputCase{"continuous", WM_KEYDOWN, kVkEnd, {"PageChange  5", "ScrollEvent 0,188 0"}},
        // Facing pages turn by pairs: 1-2, 3-4, 5; a book by 1, 2-3, 4-5.
        InputCase{"facing", WM_KEYDOWN, kVkNext, {"PageChange  3"}},
        InputCase{"facing", WM_KEYDOWN, kVkSpace, {"PageChange  3"}},
        InputCase{"facing", WM_MOUSEWHEEL, Wheel(-120), {"PageChange  3"}},
        InputCase{"facing", WM_KEYDOWN, kVkEnd, {"PageChange  5"}},
        InputCase{"facing", WM_KEYDOWN, kVkPrior, {}},
        InputCase{"book", WM_KEYDOWN, kVkNext, {"PageChange  2"}},
        InputCase{"continuous facing", WM_KEYDOWN, kVkNext, {"PageChange  3"}},
        InputCase{"continuous book", WM_KEYDOWN, kVkNext, {"PageChange  2"}},
        // Layouts toggled by characters.
        InputCase{"single", WM_CHAR, 'f', {"LayoutChange facing 0"}},
        InputCase{"single", WM_CHAR, 'C', {"LayoutChange continuous 0"}},
        InputCase{"facing", WM_CHAR, 'c', {"LayoutChange continuous facing 0"}},
        InputCase{"continuous facing", WM_CHAR, 'f', {"LayoutChange continuous 0"}},
        InputCase{"book", WM_CHAR, 'f', {"LayoutChange single 0"}}));

// Keys typed with Ctrl held or not: the window layer's key state says which.
struct ModifiedCase {
    const char* zoom;
    bool ctrl;
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::vector<std::string> events;
};

void PrintTo(const ModifiedCase& c, std::ostream* out) {
    *out << "zoom " << c.zoom << (c.ctrl ? ", Ctrl held:" : ":");
    for (auto [message, wParam] : c.messages) *out << " 0x" << std::hex << message << "/0x" << wParam << std::dec;
}

class ModifiedKeys : public PluginInOwnWindow, public ::testing::WithParamInterface<ModifiedCase> {};

TEST_P(ModifiedKeys, CtrlKeysZoomOnceAndPlainCharactersKeepTheirMeaning) {
    const ModifiedCase c = GetParam();
    ASSERT_TRUE(Create({{"ZOOM", c.zoom}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    host_.events.clear();
    if (c.ctrl) SendMessageA(window_, WM_KEYDOWN, VK_CONTROL, 0);
    for (auto [message, wParam] : c.messages) SendMessageA(window_, message, wParam, 0);
    if (c.ctrl) SendMessageA(window_, WM_KEYUP, VK_CONTROL, 0);
    ASSERT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(host_.events, c.events);
    EXPECT_TRUE(host_.errors.empty());
}

constexpr WPARAM kVkOemPlus = 0xBB, kVkOemMinus = 0xBD, kVkAdd = 0x6B, kVkSubtract = 0x6D;

INSTANTIATE_TEST_SUITE_P(
    CtrlAndCharacters, ModifiedKeys,
    ::testing::Values(
        // The key and the character it types both arrive: one step each way.
        ModifiedCase{"100", true, {{WM_KEYDOWN, kVkOemPlus}, {WM_CHAR, '+'}}, {"ZoomChange 125 0"}},
        ModifiedCase{"100", true, {{WM_KEYDOWN, kVkOemMinus}, {WM_CHAR, '-'}}, {"ZoomChange 75 0"}},
        ModifiedCase{"100", true, {{WM_KEYDOWN, kVkAdd}}, {"ZoomChange 125 0"}},
        ModifiedCase{"100", true, {{WM_KEYDOWN, kVkSubtract}}, {"ZoomChange 75 0"}},
        ModifiedCase{"width", true, {{WM_KEYDOWN, '0'}, {WM_CHAR, '0'}}, {"ZoomChange 100 0"}},
        // Without Ctrl the characters zoom and the keys alone do nothing.
        ModifiedCase{"100", false, {{WM_KEYDOWN, kVkOemPlus}, {WM_CHAR, '+'}}, {"ZoomChange 125 0"}},
        ModifiedCase{"100", false, {{WM_KEYDOWN, kVkOemMinus}, {WM_CHAR, '-'}}, {"ZoomChange 75 0"}},
        ModifiedCase{"100", false, {{WM_KEYDOWN, '0'}}, {}},
        // Characters typed with Ctrl are not the reader's commands.
        ModifiedCase{"100", true, {{WM_KEYDOWN, 'W'}, {WM_CHAR, 'w'}}, {}},
        ModifiedCase{"width", true, {{WM_CHAR, '1'}}, {}},
        // Ctrl leaves the other keys their meaning; the wheel zooms with Ctrl
        // held even when its message does not say so.
        ModifiedCase{"100", true, {{WM_KEYDOWN, kVkNext}}, {"PageChange  2"}},
        ModifiedCase{"100", true, {{WM_MOUSEWHEEL, Wheel(120)}}, {"ZoomChange 125 0"}},
        ModifiedCase{"100", false, {{WM_MOUSEWHEEL, Wheel(120)}}, {}}));

TEST_F(PluginInOwnWindow, KeysAreLeftToTheWindowWhenTheKeyboardIsOff) {
    ASSERT_TRUE(Create({{"KEYBOARD", "FALSE"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    host_.events.clear();
    SendMessageA(window_, WM_KEYDOWN, kVkNext, 0);
    SendMessageA(window_, WM_CHAR, '+', 0);
    EXPECT_TRUE(host_.events.empty());
    // The wheel still reads on.
    SendMessageA(window_, WM_MOUSEWHEEL, Wheel(-120), 0);
    EXPECT_EQ(host_.events, std::vector<std::string>{"PageChange  2"});
}

TEST_F(PluginInOwnWindow, TheNextPageShowsAfterPageDown) {
    ASSERT_TRUE(Create({{"ZOOM", "100"}, {"MODE", "bw"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    const auto firstBar = [](const Bitmap& b) {
        // The pages differ in their number of black bars, one above the
        // other: count the runs of rows with black in them.
        auto box = PageBox(b);
        if (!box) return -1;
        int bars = 0;
        bool inBar = false;
        for (int y = box->top; y < box->bottom; ++y) {
            bool dark = false;
            for (int x = box->left; x < box->right && !dark; ++x) dark = b.At(x, y) == 0;
            if (dark && !inBar) ++bars;
            inBar = dark;
        }
        return bars;
    };
    const Bitmap first = ShownWhen(window_, [&](const Bitmap& b) { return firstBar(b) > 0; });
    const int firstBars = firstBar(first);
    EXPECT_EQ(firstBars, 2);   // page 1 has two bars, page 2 three
    SendMessageA(window_, WM_KEYDOWN, kVkNext, 0);
    const Bitmap second = ShownWhen(window_, [&](const Bitmap& b) { return firstBar(b) == 3; });
    EXPECT_EQ(firstBar(second), 3);
}

TEST_F(PluginInOwnWindow, DraggingWithTheLeftButtonMovesTheView) {
    // Five pages one below the other at 100 %: 688 pixels of pages in a
    // window 500 high, so the view moves up to 188 pixels down.
    ASSERT_TRUE(Create({{"LAYOUT", "continuous"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 300));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 240));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 100));
    // Beyond the end the view stays at its end.
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 0));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(150, 130));
    // A move without the button held moves nothing.
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(150, 400));
    EXPECT_EQ(host_.events, (std::vector<std::string>{"ScrollEvent 0,60 0", "PageChange  2", "ScrollEvent 0,188 0",
                                                      "ScrollEvent 0,170 0"}));
}

// ---- the toolbar ----

// Points of the toolbar (window pixels): the buttons' middles, the tips of
// the page-turning triangles, and the top left pixel of the page number's
// first digit (set for 2, clear for 1).
constexpr int kPreviousX = 14, kNextX = 38, kZoomOutX = 160, kZoomInX = 184, kFitWidthX = 212, kFitPageX = 236;
constexpr int kButtonY = 11;
constexpr int kPreviousTipX = 11, kNextTipX = 41;
constexpr int kDigitX = 54, kDigitY = 6;

TEST_F(PluginInOwnWindow, TheToolbarShowsThePageAndItsButtonsTurnAndZoom) {
    ASSERT_TRUE(Create({{"TOOLBAR", "TRUE"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    Bitmap shown = Shown(window_);
    ASSERT_EQ(shown.width, 300);
    EXPECT_EQ(shown.At(1, 1), kToolbarGrey);
    for (int x : {0, 150, 299}) EXPECT_EQ(shown.At(x, kToolbarRows - 1), kToolbarEdge) << x;
    EXPECT_EQ(shown.At(kPreviousTipX, kButtonY), kToolbarOff) << "no page before the first";
    EXPECT_EQ(shown.At(kNextTipX, kButtonY), kToolbarInk);
    EXPECT_EQ(shown.At(kDigitX + 2, kDigitY), kToolbarInk) << "the 1 of 1 / 3";
    EXPECT_EQ(shown.At(kDigitX, kDigitY), kToolbarGrey);
    // The view lies below the bar: the page (96 x 128 at 100 %) centred in
    // the 476 rows left of the window's 500.
    auto box = PageBox(shown, kToolbarRows);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->top, kToolbarRows + (500 - kToolbarRows - 128) / 2);
    EXPECT_EQ(box->Height(), 128);

    const auto click = [&](int x, int y) {
        SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    host_.events.clear();
    click(kNextX, kButtonY);
    EXPECT_EQ(host_.events, std::vector<std::string>{"PageChange  2"});
    shown = Shown(window_);
    EXPECT_EQ(shown.At(kDigitX, kDigitY), kToolbarInk) << "the 2 of 2 / 3";
    EXPECT_EQ(shown.At(kPreviousTipX, kButtonY), kToolbarInk);
    click(kPreviousX, kButtonY);
    click(kZoomInX, kButtonY);
    click(kZoomOutX, kButtonY);
    click(kZoomOutX, kButtonY);
    click(kFitPageX, kButtonY);
    click(kFitWidthX, kButtonY);
    click(100, kButtonY);   // the page number is not a button
    click(kFitWidthX, kToolbarRows + 10);   // below the bar: the desk beside the page
    EXPECT_EQ(host_.events, (std::vector<std::string>{"PageChange  2", "PageChange  1", "ZoomChange 125 0",
                                                      "ZoomChange 100 0", "ZoomChange 75 0", "ZoomChange page 0",
                                                      "ZoomChange width 0"}));
    shown = Shown(window_);
    EXPECT_EQ(shown.At(kFitWidthX - 10, 1), kToolbarOn) << "fit width is in use";
    EXPECT_EQ(shown.At(kFitPageX - 10, 1), kToolbarGrey);
    EXPECT_TRUE(host_.links.empty());
    EXPECT_TRUE(host_.errors.empty());
}

// A toolbar button acts when it is let go over itself: the press, the
// moves with the button held and the release, and what the control hears.
struct ToolbarPressCase {
    const char* what;
    std::pair<int, int> press;
    std::vector<std::pair<int, int>> moves;   // with the left button held
    std::pair<int, int> release;
    std::vector<std::string> events;
};

void PrintTo(const ToolbarPressCase& c, std::ostream* out) { *out << c.what; }

class ToolbarPresses : public PluginInOwnWindow, public ::testing::WithParamInterface<ToolbarPressCase> {};

constexpr std::uint32_t kToolbarPressed = 0xC4C4C4;
constexpr std::uint32_t kToolbarHover = 0xE2E2E2;
// A point of the next-page and zoom-in buttons' own grey, beside their icons.
constexpr int kNextPlainX = 28, kZoomInPlainX = 174, kPlainY = 1;

TEST_P(ToolbarPresses, AButtonActsWhenLetGoOverItself) {
    const ToolbarPressCase c = GetParam();
    ASSERT_TRUE(Create({{"TOOLBAR", "TRUE"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.press.first, c.press.second));
    for (auto [x, y] : c.moves) SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_TRUE(host_.events.empty()) << "nothing acts before the button is let go: " << host_.events.front();
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(c.release.first, c.release.second));
    EXPECT_EQ(host_.events, c.events);
    EXPECT_TRUE(host_.links.empty());
    // Nothing shows pressed afterwards.
    const Bitmap shown = Shown(window_);
    EXPECT_NE(shown.At(kNextPlainX, kPlainY), kToolbarPressed);
    EXPECT_NE(shown.At(kZoomInPlainX, kPlainY), kToolbarPressed);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ToolbarPresses,
    ::testing::Values(
        ToolbarPressCase{"a click", {kNextX, kButtonY}, {}, {kNextX, kButtonY}, {"PageChange  2"}},
        ToolbarPressCase{"a tremor within the button", {kZoomInX, kButtonY}, {{kZoomInX + 3, kButtonY + 2}},
                         {kZoomInX + 5, kButtonY - 3}, {"ZoomChange 125 0"}},
        ToolbarPressCase{"let go over the page", {kNextX, kButtonY}, {{kNextX, 200}}, {kNextX, 200}, {}},
        ToolbarPressCase{"let go over another button", {kNextX, kButtonY}, {{kPreviousX, kButtonY}},
                         {kPreviousX, kButtonY}, {}},
        ToolbarPressCase{"off and back again", {kNextX, kButtonY}, {{kNextX, 200}, {kNextX + 4, kButtonY}},
                         {kNextX + 4, kButtonY}, {"PageChange  2"}},
        ToolbarPressCase{"a greyed button", {kPreviousX, kButtonY}, {}, {kPreviousX, kButtonY}, {}},
        // A press on the bar beside the buttons drags nothing.
        ToolbarPressCase{"the bar between buttons", {100, kButtonY}, {{100, 300}}, {100, 300}, {}}));

TEST_F(PluginInOwnWindow, AToolbarButtonLooksPressedWhileHeldAndLitUnderThePointer) {
    ASSERT_TRUE(Create({{"TOOLBAR", "TRUE"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    auto next = [&] { return Shown(window_).At(kNextPlainX, kPlainY); };
    ASSERT_EQ(next(), kToolbarGrey);
    // The pointer over the button lights it; over the page, or out of the
    // window, it goes out.
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(kNextX, kButtonY));
    EXPECT_EQ(next(), kToolbarHover);
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(kNextX, 200));
    EXPECT_EQ(next(), kToolbarGrey);
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(kNextX, kButtonY));
    SendMessageA(window_, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(next(), kToolbarGrey);
    // Held down it shows pressed, and plain again while the pointer is off it.
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kNextX, kButtonY));
    EXPECT_EQ(next(), kToolbarPressed);
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kNextX, 200));
    EXPECT_EQ(next(), kToolbarGrey);
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kNextX, kButtonY));
    EXPECT_EQ(next(), kToolbarPressed);
    // Let go outside the window (its release went elsewhere): the next move
    // over the window finds the button up, and nothing happened.
    host_.events.clear();
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(150, 300));
    EXPECT_EQ(next(), kToolbarGrey);
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(kNextX, kButtonY));
    EXPECT_TRUE(host_.events.empty());
    // Let go over itself: the page turns and the button, under the pointer
    // still, is lit; the last page leaves it greyed, neither lit nor pressed.
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kNextX, kButtonY));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(kNextX, kButtonY));
    EXPECT_EQ(host_.events, std::vector<std::string>{"PageChange  2"});
    EXPECT_EQ(next(), kToolbarGrey);
    EXPECT_EQ(Shown(window_).At(kNextTipX, kButtonY), kToolbarOff);
    // The fit in use keeps its look under the pointer; the other fit lights.
    SendMessageA(window_, WM_CHAR, 'w', 0);
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(kFitWidthX, kButtonY));
    EXPECT_EQ(Shown(window_).At(kFitWidthX - 10, 1), kToolbarOn);
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(kFitPageX, kButtonY));
    EXPECT_EQ(Shown(window_).At(kFitPageX - 10, 1), kToolbarHover);
    EXPECT_EQ(Shown(window_).At(kFitWidthX - 10, 1), kToolbarOn);
}

TEST_F(PluginInOwnWindow, InFacingLayoutsTheToolbarTurnsByPairsAndTheControlHearsTheLayout) {
    ASSERT_TRUE(Create({{"TOOLBAR", "TRUE"}, {"ZOOM", "100"}, {"LAYOUT", "side-by-side"}}));
    EXPECT_NE(std::find(host_.events.begin(), host_.events.end(), "LayoutChange facing 0"), host_.events.end());
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kNextX, kButtonY));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(kNextX, kButtonY));
    EXPECT_EQ(host_.events, std::vector<std::string>{"PageChange  3"});
    // Pages 3 and 4 show: no pair after them, one before; the bar reads
    // "3-4 / 4" (the dash's middle row right of the 3).
    const Bitmap shown = Shown(window_);
    EXPECT_EQ(shown.At(kNextTipX, kButtonY), kToolbarOff);
    EXPECT_EQ(shown.At(kPreviousTipX, kButtonY), kToolbarInk);
    EXPECT_EQ(shown.At(kDigitX, kDigitY), kToolbarInk) << "the 3's top left";
    EXPECT_EQ(shown.At(kDigitX + 10, kDigitY + 4), kToolbarInk) << "the dash";
    EXPECT_EQ(shown.At(kDigitX + 10, kDigitY), kToolbarGrey) << "nothing above the dash";
    // The layout put while open is told too, once.
    host_.events.clear();
    const auto set = library_->Entries().SetProperty;
    ASSERT_NE(set, nullptr);
    set(Record(), "Layout", "continuous book", 0, 0, 0, 0);
    set(Record(), "Layout", "Continuous Book", 0, 0, 0, 0);
    EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), "LayoutChange continuous book 0"), 1);
}

TEST_F(PluginInOwnWindow, AWindowTooLowForTheToolbarShowsTheViewAlone) {
    ASSERT_TRUE(Create({{"TOOLBAR", "TRUE"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::SinglePage(300, 400);
    Begin();
    Feed(file, file.size());
    End();
    MoveWindow(window_, 0, 0, 300, 40, TRUE);
    const Bitmap shown = Shown(window_);
    ASSERT_EQ(shown.height, 40);
    for (int y = 0; y < shown.height; ++y) ASSERT_NE(shown.At(1, y), kToolbarGrey) << y;
}

// ---- selecting text with the mouse ----

// A page of 300 x 400 with two lines of words (page pixels from the bottom
// left): "alpha beta gamma" high on the page, "delta" below them.
std::vector<std::uint8_t> WordsPage() {
    djvu::PageSpec page = npdjvu::testing::MakePage(300, 400, 1);
    page.text = djvu::buildTextLayer({{{"alpha", djvu::PageRect{20, 300, 80, 340}},
                                       {"beta", djvu::PageRect{100, 300, 160, 340}},
                                       {"gamma", djvu::PageRect{180, 300, 260, 340}}},
                                      {{"delta", djvu::PageRect{20, 200, 100, 240}}}},
                                     300, 400);
    return djvu::encodePage(page);
}

// The text object the control hands to djvup_GetProperty.
struct HostText : DjvupText {
    std::string storage;
    HostText() {
        data = nullptr;
        length = 0;
        assign = [](DjvupText* self, const char* text, std::uint32_t n) {
            auto* me = static_cast<HostText*>(self);
            me->storage.assign(text, n);
            me->data = me->storage.data();
            me->length = n;
        };
    }
};

struct SelectCase {
    const char* name;
    int fromX, fromY, toX, toY;   // window pixels
    const char* selected;         // the SelectedText property afterwards
};

void PrintTo(const SelectCase& c, std::ostream* out) { *out << c.name; }

class MouseSelection : public PluginInOwnWindow, public ::testing::WithParamInterface<SelectCase> {
protected:
    std::string Selected() {
        HostText text;
        library_->Entries().GetProperty(Record(), "SelectedText", &text, nullptr, nullptr, nullptr, nullptr);
        return text.storage;
    }
};

// At 300 % the page shows 288 x 384 (0.96 a page pixel), from (6, 58) in
// the window of 300 x 500: the first line's middle is at y 135, alpha's,
// beta's and gamma's middles at x 54, 131 and 218; delta's middle at
// (60, 230).
TEST_P(MouseSelection, DraggingFromAWordSelectsTheWordsItCrosses) {
    const SelectCase c = GetParam();
    ASSERT_TRUE(Create({{"ZOOM", "300"}}));
    const auto file = WordsPage();
    Begin();
    Feed(file, file.size());
    End();
    const Bitmap before = ShownWhen(window_, [](const Bitmap& b) { return b.At(131, 135) != kPlaceholder; });
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.fromX, c.fromY));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((c.fromX + c.toX) / 2, (c.fromY + c.toY) / 2));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.toX, c.toY));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(c.toX, c.toY));
    EXPECT_EQ(Selected(), c.selected);
    const bool fromWord = std::string(c.selected).size() > 0;
    // A selection moves nothing; a drag from off the words moves the view.
    if (fromWord) {
        EXPECT_TRUE(host_.events.empty()) << host_.events.front();
    }
    // The selected words show tinted, the others as before.
    const Bitmap after = Shown(window_);
    EXPECT_EQ(after.At(131, 135) != before.At(131, 135), std::string(c.selected).find("beta") != std::string::npos);
    EXPECT_EQ(after.At(60, 230) != before.At(60, 230), std::string(c.selected).find("delta") != std::string::npos);
    EXPECT_TRUE(host_.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drags, MouseSelection,
    ::testing::Values(SelectCase{"alpha to beta", 54, 135, 131, 135, "alpha beta"},
                      SelectCase{"beta back to alpha", 131, 135, 54, 135, "alpha beta"},
                      SelectCase{"gamma down to delta", 218, 135, 60, 230, "gamma\ndelta"},
                      SelectCase{"a tremor on one word", 131, 135, 133, 136, ""},
                      SelectCase{"from the paper between the lines", 131, 180, 131, 230, ""}));

TEST_F(MouseSelection, AClickDropsTheSelectionAndCtrlASelectsThePage) {
    ASSERT_TRUE(Create({{"ZOOM", "300"}}));
    const auto file = WordsPage();
    Begin();
    Feed(file, file.size());
    End();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(54, 135));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(218, 135));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(218, 135));
    EXPECT_EQ(Selected(), "alpha beta gamma");
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(131, 135));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(131, 135));
    EXPECT_EQ(Selected(), "");
    SendMessageA(window_, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(window_, WM_KEYDOWN, 'A', 0);
    SendMessageA(window_, WM_KEYUP, 'A', 0);
    SendMessageA(window_, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(Selected(), "alpha beta gamma\ndelta");
}

// Two pages of WordsPage's shape: "alpha beta gamma" / "delta" on the
// first, "epsilon zeta eta" / "theta" on the second.
std::vector<std::uint8_t> TwoWordPages() {
    auto page = [](int number, std::vector<std::string> words) {
        djvu::PageSpec spec = npdjvu::testing::MakePage(300, 400, number);
        spec.text = djvu::buildTextLayer({{{words[0], djvu::PageRect{20, 300, 80, 340}},
                                           {words[1], djvu::PageRect{100, 300, 160, 340}},
                                           {words[2], djvu::PageRect{180, 300, 260, 340}}},
                                          {{words[3], djvu::PageRect{20, 200, 100, 240}}}},
                                         300, 400);
        return djvu::encodePage(spec, false);
    };
    std::vector<djvu::BundleEntry> entries{
        {"p1.djvu", djvu::ComponentInfo::Kind::Page, page(1, {"alpha", "beta", "gamma", "delta"}), ""},
        {"p2.djvu", djvu::ComponentInfo::Kind::Page, page(2, {"epsilon", "zeta", "eta", "theta"}), ""}};
    return djvu::encodeBundle(entries);
}

class CrossPageSelection : public MouseSelection {};

// Continuous at 150 %: each page shows 144 x 192 (0.48 a page pixel), the
// first from (78, 54), the second from (78, 254), the desk between them
// from row 246 to 253. Middles: alpha x 102, beta 140, gamma 184, delta
// 107; the first lines at y 92 and 292, the second lines at 140 and 340.
TEST_P(CrossPageSelection, DraggingFromAWordOnOnePageToAnotherSelectsTheWordsBetween) {
    const SelectCase c = GetParam();
    ASSERT_TRUE(Create({{"ZOOM", "150"}, {"LAYOUT", "continuous"}}));
    const auto file = TwoWordPages();
    Begin();
    Feed(file, file.size());
    End();
    const Bitmap before = ShownWhen(window_, [](const Bitmap& b) {
        return b.At(140, 92) != kPlaceholder && b.At(140, 292) != kPlaceholder;
    });
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.fromX, c.fromY));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((c.fromX + c.toX) / 2, (c.fromY + c.toY) / 2));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.toX, c.toY));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(c.toX, c.toY));
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_TRUE(host_.events.empty()) << "selecting moves nothing: " << host_.events.front();
    // The selected words of both pages show tinted.
    const std::string selected = c.selected;
    const Bitmap after = Shown(window_);
    const std::pair<const char*, std::pair<int, int>> words[] = {
        {"beta", {140, 92}}, {"delta", {107, 140}}, {"zeta", {140, 292}}, {"theta", {107, 340}}};
    for (const auto& [word, at] : words)
        EXPECT_EQ(after.At(at.first, at.second) != before.At(at.first, at.second), selected.find(word) != std::string::npos)
            << word;
    // Ctrl+C copies what is selected, in reading order.
    platform::ui::FakeClipboard clipboard;
    platform::ui::ScopedSystemClipboard installed(&clipboard);
    SendMessageA(window_, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(window_, WM_KEYDOWN, 'C', 0);
    SendMessageA(window_, WM_KEYUP, 'C', 0);
    SendMessageA(window_, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(clipboard.GetText(), c.selected);
    EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Drags, CrossPageSelection,
    ::testing::Values(SelectCase{"gamma down to the second page's zeta", 184, 92, 140, 292, "gamma\ndelta\nepsilon zeta"},
                      SelectCase{"theta up to beta", 107, 340, 140, 92, "beta gamma\ndelta\nepsilon zeta eta\ntheta"},
                      SelectCase{"delta to the second page's first word", 107, 140, 102, 292, "delta\nepsilon"},
                      // Let go on the desk between the pages: what the last
                      // point on a page selected stays.
                      SelectCase{"alpha into the gap", 102, 92, 140, 250, "alpha beta gamma\ndelta"}));

TEST_F(CrossPageSelection, ADragFromTheLeftPageOfAPairToTheRightSelectsAcross) {
    // Facing at 100 %: the pages show 96 x 128 (0.32 a page pixel) from
    // (50, 186) and (154, 186); gamma's middle at (120, 211), zeta's at
    // (196, 211).
    ASSERT_TRUE(Create({{"ZOOM", "100"}, {"LAYOUT", "facing"}}));
    const auto file = TwoWordPages();
    Begin();
    Feed(file, file.size());
    End();
    ShownWhen(window_, [](const Bitmap& b) { return b.At(120, 211) != kPlaceholder && b.At(196, 211) != kPlaceholder; });
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 211));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(196, 211));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(196, 211));
    EXPECT_EQ(Selected(), "gamma\ndelta\nepsilon zeta");
}

TEST_F(MouseSelection, ADragOverADocumentReplacedMidwaySelectsNothingOfEither) {
    ASSERT_TRUE(Create({{"ZOOM", "300"}}));
    const auto file = WordsPage();
    Begin();
    Feed(file, file.size());
    End();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(54, 135));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(131, 135));
    ASSERT_EQ(Selected(), "alpha beta");
    // Another document arrives while the button is still held; the hand
    // moves on over its first page, of the same shape.
    const auto other = TwoWordPages();
    Begin();
    Feed(other, other.size());
    End();
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(218, 135));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(218, 135));
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(host_.errors.empty());
}

// ---- links ----

// Two pages of 300 x 400; the first links its left half to the second page
// and its top right corner to a web page in a new window.
std::vector<std::uint8_t> LinkedPages() {
    djvu::PageSpec first = npdjvu::testing::MakePage(300, 400, 1);
    first.annotations = "(maparea \"#2\" \"to page two\" (rect 0 0 150 400))"
                        " (maparea (url \"http://example.org/\" \"_blank\") \"the web\" (rect 250 350 50 50))";
    std::vector<djvu::BundleEntry> entries{
        {"p1.djvu", djvu::ComponentInfo::Kind::Page, djvu::encodePage(first, false), ""},
        {"p2.djvu", djvu::ComponentInfo::Kind::Page, djvu::encodePage(npdjvu::testing::MakePage(300, 400, 2), false), ""}};
    return djvu::encodeBundle(entries);
}

struct ClickCase {
    const char* links;   // the Links parameter
    int x, y;            // pressed here, in the window
    int releaseX, releaseY;
    std::vector<std::string> offered;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << "links " << c.links << ", pressed at " << c.x << "," << c.y << ", let go at " << c.releaseX << ","
         << c.releaseY;
}

class LinkClicks : public PluginInOwnWindow, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(LinkClicks, AClickOnALinkOffersItToTheControl) {
    const ClickCase c = GetParam();
    // At 100 % the 300 x 400 page shows 96 x 128, centred in the window of
    // 300 x 500: from (102, 186) to (198, 314).
    ASSERT_TRUE(Create({{"ZOOM", "100"}, {"LINKS", c.links}}));
    const auto file = LinkedPages();
    Begin();
    Feed(file, file.size());
    End();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(c.releaseX, c.releaseY));
    EXPECT_EQ(host_.links, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, LinkClicks,
    ::testing::Values(
        ClickCase{"TRUE", 120, 250, 120, 250, {"HyperlinkClickEvent #2||to page two|1"}},
        ClickCase{"TRUE", 140, 200, 142, 202, {"HyperlinkClickEvent #2||to page two|1"}},   // a hand's tremor
        ClickCase{"TRUE", 195, 189, 195, 189, {"HyperlinkClickEvent http://example.org/|_blank|the web|1"}},
        ClickCase{"TRUE", 170, 250, 170, 250, {}},   // the right half below the corner: no link
        ClickCase{"TRUE", 20, 250, 20, 250, {}},     // the desk beside the page
        ClickCase{"TRUE", 120, 250, 120, 290, {}},   // a drag is not a click
        ClickCase{"FALSE", 120, 250, 120, 250, {}}));

TEST_F(ControlWindow, AClickOnALinkThroughTheControlFollowsIt) {
    const std::string path = Write("linked.djvu", LinkedPages());
    ASSERT_EQ(PutText(kZoom, u"100"), S_OK);
    ASSERT_EQ(PutText(kSrc, testing_support::TempDocuments::WideUrl(path)), S_OK);
    // The page (96 x 128 at 100 %) centred in the window of 400 x 300.
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(170, 150));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(170, 150));
    // No container cancels it: the control gives the link back to the
    // plug-in, which shows the second page.
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(control_->Invoke(kPage, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(result.bstrVal), u"2");
    VariantClear(&result);
}

TEST_F(ControlWindow, TheToolbarPropertyShowsAndHidesTheBarWhoseButtonsReachTheControl) {
    ASSERT_EQ(PutText(kToolbar, u"true"), S_OK);
    ASSERT_EQ(PutText(kZoom, u"100"), S_OK);
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    ASSERT_EQ(PutText(kSrc, testing_support::TempDocuments::WideUrl(Write("two.djvu", file))), S_OK);
    Bitmap shown = Shown(window_);
    EXPECT_EQ(shown.At(1, 1), kToolbarGrey);
    auto box = PageBox(shown, kToolbarRows);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->top, kToolbarRows + (kHeight - kToolbarRows - 128) / 2);
    // The next-page button: the control learns of the new page.
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kNextX, kButtonY));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(kNextX, kButtonY));
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(control_->Invoke(kPage, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(result.bstrVal), u"2");
    VariantClear(&result);
    // Turned off: the bar goes and the view takes the whole window.
    ASSERT_EQ(PutText(kToolbar, u"false"), S_OK);
    shown = Shown(window_);
    EXPECT_EQ(shown.At(1, 1), kDesk);
    box = PageBox(shown);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->top, (kHeight - 128) / 2);
}

TEST_F(PluginInOwnWindow, AWindowDestroyedUnderTheInstanceIsLetGo) {
    ASSERT_TRUE(Create({{"LAYOUT", "continuous"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size() / 2);
    Shown(window_);
    ASSERT_TRUE(DestroyWindow(window_));
    const HWND gone = window_;
    window_ = nullptr;
    // The rest of the document, a resize, input and renderings finishing:
    // nothing reaches the window that is gone, nothing fails.
    Feed(file, file.size());
    End();
    EXPECT_FALSE(SendMessageA(gone, WM_KEYDOWN, 0x22, 0));
    DrainPostedMessages();
    instance_.Destroy(*library_);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_TRUE(host_.errors.empty());
}

TEST_F(PluginInOwnWindow, ZoomingShowsThePageStretchedUntilItsNewRenderingComes) {
    ASSERT_TRUE(Create({{"ZOOM", "100"}}));
    const auto file = npdjvu::testing::SinglePage(300, 400);
    Begin();
    Feed(file, file.size());
    End();
    auto drawn = [](const Bitmap& b) {
        auto box = PageBox(b);
        return box && b.At(box->left + 2, box->top + 2) != kPlaceholder;
    };
    ASSERT_TRUE(drawn(ShownWhen(window_, drawn)));
    // One step in: 125 % shows the page 120 x 160. The first paint after
    // the key cannot have the new rendering yet (it is asked for by that
    // paint): the old one shows stretched, never the grey placeholder.
    SendMessageA(window_, WM_CHAR, '+', 0);
    UpdateWindow(window_);
    const Bitmap at_once = CaptureWindow(window_);
    auto box = PageBox(at_once);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Width(), 120);
    EXPECT_EQ(box->Height(), 160);
    for (int y = box->top; y < box->bottom; ++y)
        for (int x = box->left; x < box->right; ++x)
            ASSERT_NE(at_once.At(x, y), kPlaceholder) << x << "," << y;
}

TEST_F(PluginInOwnWindow, AScrollBarShowsWhereTheViewIsAndMovesItWhenPressed) {
    // Five pages one below the other at 100 %: 688 pixels of pages in a
    // window 500 high, all of them 96 wide in a window 300 wide.
    ASSERT_TRUE(Create({{"LAYOUT", "continuous"}, {"ZOOM", "100"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    // The vertical bar in the window's right edge: its thumb at the top
    // (about 500 / 688 of the track), the track below; no horizontal bar.
    const int barX = 300 - 1 - 3;
    Bitmap shown = Shown(window_);
    EXPECT_EQ(shown.At(barX, 2), kBarThumb);
    EXPECT_EQ(shown.At(barX, 480), kBarTrack);
    EXPECT_EQ(shown.At(2, 500 - 1 - 3), kDesk);
    // Pressing the track near its end brings the end into view.
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 480));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(barX, 480));
    EXPECT_EQ(host_.events, (std::vector<std::string>{"PageChange  2", "ScrollEvent 0,188 0"}));
    EXPECT_TRUE(host_.links.empty());
    shown = Shown(window_);
    EXPECT_EQ(shown.At(barX, 2), kBarTrack);
    EXPECT_EQ(shown.At(barX, 480), kBarThumb);
    // Dragging the thumb back up follows the hand.
    host_.events.clear();
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 400));
    SendMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX, 0));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(barX, 0));
    EXPECT_EQ(host_.events, (std::vector<std::string>{"PageChange  1", "ScrollEvent 0,0 0"}));
}

TEST_F(PluginInOwnWindow, NoScrollBarsWhenTheParametersTurnThemOff) {
    ASSERT_TRUE(Create({{"LAYOUT", "continuous"}, {"ZOOM", "100"}, {"SCROLLBARS", "FALSE"}}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}, {300, 400}, {300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    const Bitmap shown = Shown(window_);
    for (int y = 0; y < shown.height; ++y)
        ASSERT_EQ(shown.At(296, y), kDesk) << y;
}

TEST_F(PluginInOwnWindow, InformationCommandsShowABoxOverTheWindowAndTheOthersAreReported) {
    platform::ui::FakeDialogs dialogs;
    SetMessageBoxService(&dialogs);
    ASSERT_TRUE(Create({}));
    const auto file = npdjvu::testing::Bundle({{300, 400}, {300, 400}});
    Begin();
    Feed(file, file.size());
    End();
    const auto open = library_->Entries().OpenDlgCommand;
    ASSERT_NE(open, nullptr);
    open(Record(), "CmdPageInfo");
    open(Record(), "cmddocinfo");
    open(Record(), "CmdPrint");
    open(Record(), nullptr);
    SetMessageBoxService(nullptr);
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_EQ(dialogs.Log()[0].title, "Page information");
    EXPECT_EQ(dialogs.Log()[0].text.rfind("Page 1 of 2\nSize: 300 x 400 pixels", 0), 0u) << dialogs.Log()[0].text;
    EXPECT_EQ(dialogs.Log()[1].title, "Document information");
    EXPECT_NE(dialogs.Log()[1].text.find("Pages: 2\n"), std::string::npos) << dialogs.Log()[1].text;
    EXPECT_EQ(host_.errors, std::vector<std::string>{"the command CmdPrint is not available in this plug-in"});
}

}  // namespace
