// A document of separate files (an index file and one file a page, with a
// shared shape dictionary) on a web server of the test's own: the real
// control opens the index from its address into the real npdjvu.dll, which
// asks the control for the component files its pages need; they arrive as
// streams of their own. What the control's window shows is compared with
// the decoder's rendering of the same pages gathered into one bundle, the
// server's log tells what was asked for, and the control's events tell the
// container about pages and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "control/host/PluginHost.h"
#include "control/host/PluginInstance.h"
#include "control/host/PluginLibrary.h"
#include "control/object/CDjVuCtl.h"
#include "control/object/DjVuCtlEvents.h"
#include "platform/com/Bstr.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowBackend.h"
#include "plugin/djvu/Document.h"
#include "tests/control/host/LocalHttpServer.h"
#include "tests/control/host/TempDocument.h"
#include "tests/control/object/EventSink.h"
#include "tests/plugin/npdjvu/BesidePlugin.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"
#include "tests/platform/registry/RegistryTestFixture.h"
#include "tests/support/HostRootDrive.h"

using namespace vellora;
using namespace platform;
using testing_support::LocalHttpServer;

namespace {

using testsupport::BesidePluginEnvironment;

constexpr std::uint32_t kDesk = 0x808080;
constexpr std::uint32_t kPlaceholder = 0xE8E8E8;
constexpr std::uint32_t kBarTrack = 0xA8A8A8;
constexpr std::uint32_t kBarThumb = 0x484848;
// Pages of 600 x 450 pixels at 300 dpi, shown at 75 %: 144 x 108 on screen.
constexpr int kPageWidth = 600, kPageHeight = 450, kPages = 8;
constexpr double kScale = 0.75 * 96 / 300;

// The document as separate files by name (index.djvu and the files its
// directory names), and the same pages as one bundle.
struct SeparateFiles {
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t> bundle;
};

// Pages share the shape of their bars through shared.djbz, so a page shows
// right only once that file has come too. `names` renames page files.
SeparateFiles MakeSeparateFiles(const std::map<int, std::string>& names = {}) {
    std::vector<djvu::BundleEntry> entries;
    std::vector<djvu::Bitmap> dictionary;
    for (int i = 0; i < kPages; ++i) {
        djvu::PageSpec page = npdjvu::testing::MakePage(kPageWidth, kPageHeight, i + 1);
        if (dictionary.empty()) {
            dictionary = page.mask->shapes;
            entries.push_back({"shared.djbz", djvu::ComponentInfo::Kind::Shared, djvu::encodeShared(dictionary, "", false), ""});
        }
        page.includes = {"shared.djbz"};
        page.mask->dictionaryShapes = static_cast<int>(dictionary.size());
        const auto named = names.find(i);
        entries.push_back({named != names.end() ? named->second : "p" + std::to_string(i + 1) + ".djvu",
                           djvu::ComponentInfo::Kind::Page, djvu::encodePage(page, false), ""});
    }
    SeparateFiles out;
    out.files["index.djvu"] = djvu::encodeIndirectIndex(entries);
    for (const auto& e : entries) {
        std::vector<std::uint8_t> file{'A', 'T', '&', 'T'};
        file.insert(file.end(), e.form.begin(), e.form.end());
        out.files[e.id] = std::move(file);
    }
    out.bundle = djvu::encodeBundle(entries);
    return out;
}

djvu::RgbImage Rendered(const std::vector<std::uint8_t>& bundle, int page) {
    auto document = djvu::Document::open(bundle);
    auto decoded = document->page(page);
    EXPECT_TRUE(decoded.ok());
    djvu::RenderOptions options;
    options.scale = kScale;
    auto image = (*decoded)->render(options);
    EXPECT_TRUE(image.ok());
    return image.ok() ? std::move(*image) : djvu::RgbImage();
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom excluded
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

bool OnPage(std::uint32_t p) { return p != kDesk && p != kBarTrack && p != kBarThumb; }

// The pages in the window, top to bottom: runs of rows holding anything
// but the desk and the scroll bar, each cut to the columns it uses.
std::vector<Box> PageBoxes(const Bitmap& b) {
    std::vector<Box> boxes;
    std::optional<Box> open;
    for (int y = 0; y <= b.height; ++y) {
        int left = b.width, right = -1;
        for (int x = 0; y < b.height && x < b.width; ++x)
            if (OnPage(b.At(x, y))) {
                left = std::min(left, x);
                right = x + 1;
            }
        if (right > 0) {
            if (!open) open = Box{left, y, right, y + 1};
            open->left = std::min(open->left, left);
            open->right = std::max(open->right, right);
            open->bottom = y + 1;
        } else if (open) {
            boxes.push_back(*open);
            open.reset();
        }
    }
    return boxes;
}

std::uint32_t Pixel(const djvu::RgbImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

bool Shows(const Bitmap& shown, const Box& box, const djvu::RgbImage& expected) {
    if (box.Width() != expected.width || box.Height() != expected.height) return false;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (shown.At(box.left + x, box.top + y) != Pixel(expected, x, y)) return false;
    return true;
}

bool AllPlaceholder(const Bitmap& shown, const Box& box) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (shown.At(x, y) != kPlaceholder) return false;
    return true;
}

class FetchingControl : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        control_ = new CDjVuCtl(library_);
        window_ = control_->CreateControlWindow(nullptr, RECT{0, 0, kWidth, kHeight});
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(library_.Ready()) << library_.Status() << " " << library_.LoadErrorText();
        ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point_.Out()), S_OK);
        ASSERT_EQ(point_->Advise(&sink_, &cookie_), S_OK);
        ASSERT_EQ(PutText(kToolbar, u"false"), S_OK);
        ASSERT_EQ(PutText(kZoom, u"75"), S_OK);
        ASSERT_EQ(PutText(kLayout, u"continuous"), S_OK);
    }
    void TearDown() override {
        if (point_) point_->Unadvise(cookie_);
        point_.Reset();
        if (window_) DestroyWindow(window_);
        if (control_) control_->Release();
        library_.Release(true, true);
        TempRegistry::TearDown();
    }

    HRESULT PutText(DISPID id, const std::u16string& text) { return testsupport::PutTextProperty(*control_, id, text); }
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    void ServeAll(const SeparateFiles& document, const std::string& folder = "/books/") {
        for (const auto& [name, bytes] : document.files) server_.Serve(folder + name, bytes);
    }
    void Open(const std::string& folder = "/books/") { ASSERT_EQ(PutText(kSrc, Wide(server_.Url(folder + "index.djvu"))), S_OK); }

    // The window after the posted messages (downloads included) and
    // pending paints.
    Bitmap Shown() {
        DrainPostedMessages();
        PaintPendingWindows();
        return CaptureWindow(window_);
    }
    // Shows the window again until `done` holds, at most ten seconds; the
    // last picture either way.
    Bitmap ShownWhen(const std::function<bool(const Bitmap&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Bitmap shown = Shown();
        while (!done(shown) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            shown = Shown();
        }
        return shown;
    }
    // Whether the window shows `expected` as one of its pages.
    static bool ShowsPage(const Bitmap& shown, const djvu::RgbImage& expected) {
        for (const Box& box : PageBoxes(shown))
            if (Shows(shown, box, expected)) return true;
        return false;
    }

    // The events of one kind the container heard, as their argument lists.
    std::vector<std::string> Heard(DISPID event) const {
        std::vector<std::string> out;
        const std::string prefix = "sink " + std::to_string(event) + " ";
        for (const std::string& call : sink_.calls)
            if (call.rfind(prefix, 0) == 0) out.push_back(call.substr(call.find('(')));
        return out;
    }
    std::string Errors() const {
        std::string all;
        for (const std::string& e : Heard(kEventPlugInError)) all += e + "\n";
        return all;
    }
    // How often the server was asked for each path.
    std::map<std::string, int> Asked() const {
        std::map<std::string, int> count;
        for (const std::string& path : server_.Requests()) ++count[path];
        return count;
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 280;
    static constexpr DISPID kSrc = 1, kPage = 13, kToolbar = 18, kZoom = 20, kLayout = 84;
    BesidePluginEnvironment environment_;
    PluginLibrary library_{environment_};
    LocalHttpServer server_;
    CDjVuCtl* control_ = nullptr;
    HWND window_ = nullptr;
    ComPtr<IConnectionPoint> point_;
    testing_support::RecordingSink sink_{"sink"};
    DWORD cookie_ = 0;
};

TEST_F(FetchingControl, PagesShowAsTheirFilesArriveEachAskedForOnceWhenWanted) {
    const SeparateFiles document = MakeSeparateFiles();
    ServeAll(document);
    server_.Hold("/books/p2.djvu");
    Open();

    // Page 1 shows as the decoder renders it; page 2, below it in view,
    // waits for its file as a placeholder.
    const djvu::RgbImage first = Rendered(document.bundle, 0);
    Bitmap shown = ShownWhen([&](const Bitmap& b) {
        const auto boxes = PageBoxes(b);
        return boxes.size() >= 2 && Shows(b, boxes[0], first) && AllPlaceholder(b, boxes[1]);
    });
    auto boxes = PageBoxes(shown);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_TRUE(Shows(shown, boxes[0], first)) << "page 1";
    EXPECT_TRUE(AllPlaceholder(shown, boxes[1])) << "page 2 is shown before its file came";
    ASSERT_EQ(Heard(kEventPlugInError), std::vector<std::string>{}) << Errors();

    // Asked for: the index, then the files of the pages in view and their
    // neighbours with the shared file; nothing of the pages far ahead.
    auto asked = Asked();
    for (const char* path : {"/books/index.djvu", "/books/shared.djbz", "/books/p1.djvu", "/books/p2.djvu"})
        EXPECT_EQ(asked[path], 1) << path;
    for (const char* path : {"/books/p6.djvu", "/books/p7.djvu", "/books/p8.djvu"}) EXPECT_EQ(asked.count(path), 0u) << path;

    // Page 2's file comes: it fills in.
    server_.LetGo("/books/p2.djvu");
    const djvu::RgbImage second = Rendered(document.bundle, 1);
    shown = ShownWhen([&](const Bitmap& b) {
        const auto now = PageBoxes(b);
        return now.size() >= 2 && Shows(b, now[1], second);
    });
    boxes = PageBoxes(shown);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_TRUE(Shows(shown, boxes[0], first)) << "page 1";
    EXPECT_TRUE(Shows(shown, boxes[1], second)) << "page 2";

    // The reader goes to the last page: its file is asked for then, and the
    // container hears of the page.
    ASSERT_EQ(PutText(kPage, u"8"), S_OK);
    const djvu::RgbImage last = Rendered(document.bundle, kPages - 1);
    shown = ShownWhen([&](const Bitmap& b) { return ShowsPage(b, last); });
    EXPECT_TRUE(ShowsPage(shown, last)) << "page 8";
    asked = Asked();
    EXPECT_EQ(asked["/books/p8.djvu"], 1);
    for (const auto& [path, times] : asked) EXPECT_EQ(times, 1) << path << " asked for again";
    EXPECT_EQ(asked.count("/books/p4.djvu"), 0u) << "a page passed over is not fetched";
    const auto pages = Heard(kEventPageChange);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back(), "(I4 8)");
    EXPECT_EQ(Heard(kEventPlugInError), std::vector<std::string>{}) << Errors();
}

TEST_F(FetchingControl, AFewFilesAreAskedForAtOnceWhenManyPagesAreInView) {
    // Once page 1 has come, the others take its size and all of them are in
    // view; while the files asked for do not come, no more are asked for.
    const SeparateFiles document = MakeSeparateFiles();
    ServeAll(document);
    for (int i = 2; i <= kPages; ++i) server_.Hold("/books/p" + std::to_string(i) + ".djvu");
    ASSERT_EQ(PutText(kZoom, u"15"), S_OK);
    Open();
    auto pageFilesAsked = [&] {
        int count = 0;
        for (const std::string& path : server_.Requests()) count += path.rfind("/books/p", 0) == 0;
        return count;
    };
    Bitmap shown = ShownWhen([&](const Bitmap& b) { return pageFilesAsked() >= 5 && PageBoxes(b).size() == kPages; });
    ASSERT_EQ(PageBoxes(shown).size(), static_cast<std::size_t>(kPages));
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Shown();
    }
    // Page 1's file, then four on their way at once: the next pages first.
    const auto first = server_.Requests();
    EXPECT_EQ(pageFilesAsked(), 5);
    for (int i = 1; i <= 5; ++i) {
        const std::string path = "/books/p" + std::to_string(i) + ".djvu";
        EXPECT_NE(std::find(first.begin(), first.end(), path), first.end()) << path;
    }

    // As they come, the rest are asked for, each once, and every page fills in.
    for (int i = 2; i <= kPages; ++i) server_.LetGo("/books/p" + std::to_string(i) + ".djvu");
    shown = ShownWhen([&](const Bitmap& b) {
        const auto boxes = PageBoxes(b);
        return boxes.size() == kPages && std::none_of(boxes.begin(), boxes.end(), [&](const Box& box) { return AllPlaceholder(b, box); });
    });
    const auto boxes = PageBoxes(shown);
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(kPages));
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_FALSE(AllPlaceholder(shown, boxes[i])) << "page " << i + 1;
    for (const auto& [path, times] : Asked()) EXPECT_EQ(times, 1) << path;
    EXPECT_EQ(pageFilesAsked(), kPages);
    EXPECT_EQ(Heard(kEventPlugInError), std::vector<std::string>{}) << Errors();
}

TEST_F(FetchingControl, ADocumentWhoseFilesHaveAllArrivedIsSavedAsOneBundle) {
    const SeparateFiles document = MakeSeparateFiles();
    ServeAll(document);
    server_.Hold("/books/p8.djvu");
    ASSERT_EQ(PutText(kZoom, u"15"), S_OK);
    Open();
    auto placeholders = [&](const Bitmap& b) {
        const auto boxes = PageBoxes(b);
        return std::count_if(boxes.begin(), boxes.end(), [&](const Box& box) { return AllPlaceholder(b, box); });
    };
    ShownWhen([&](const Bitmap& b) { return PageBoxes(b).size() == kPages && placeholders(b) == 1; });
    auto saveAs = [&](const std::string& path) {
        Bstr name(Wide("Z:" + path)), kind(u"bundled");
        return control_->SaveAs(name.get(), kind.get());
    };
    testing_support::TempDocuments folder;
    // A file still on its way: nothing is saved, and the error names it.
    const std::string early = folder.Folder() + "/early.djvu";
    ASSERT_EQ(saveAs(early), S_OK);
    EXPECT_FALSE(std::filesystem::exists(early));
    EXPECT_NE(Errors().find("p8.djvu"), std::string::npos) << Errors();

    server_.LetGo("/books/p8.djvu");
    ShownWhen([&](const Bitmap& b) { return PageBoxes(b).size() == kPages && placeholders(b) == 0; });
    const std::size_t errorsBefore = Heard(kEventPlugInError).size();
    const std::string saved = folder.Folder() + "/saved.djvu";
    ASSERT_EQ(saveAs(saved), S_OK);
    EXPECT_EQ(Heard(kEventPlugInError).size(), errorsBefore) << Errors();
    std::ifstream in(saved, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto bundle = djvu::Document::open(bytes);
    ASSERT_EQ(bundle->kind(), djvu::Document::Kind::Bundled);
    ASSERT_EQ(bundle->pageCount(), kPages);
    for (int i = 0; i < kPages; ++i) {
        auto page = bundle->page(i);
        ASSERT_TRUE(page.ok()) << i;
        djvu::RenderOptions options;
        options.scale = kScale;
        auto image = (*page)->render(options);
        ASSERT_TRUE(image.ok()) << i;
        const djvu::RgbImage expected = Rendered(document.bundle, i);
        EXPECT_TRUE(image->width == expected.width && image->height == expected.height &&
                    std::equal(image->pixels.begin(), image->pixels.end(), expected.pixels.begin()))
            << "page " << i + 1;
    }
}

struct FailingFile {
    const char* what;
    std::string path;                       // the file that fails
    std::optional<LocalHttpServer::Answering> answer;   // nothing: not on the server
    bool pageOneShows;                      // page 1 does not need the file
};

void PrintTo(const FailingFile& c, std::ostream* out) { *out << c.what; }

class FailingFetch : public FetchingControl, public ::testing::WithParamInterface<FailingFile> {};

TEST_P(FailingFetch, GivesItsPagesAnErrorAndLeavesTheOthersShowing) {
    const FailingFile c = GetParam();
    const SeparateFiles document = MakeSeparateFiles();
    for (const auto& [name, bytes] : document.files) {
        const std::string path = "/books/" + name;
        if (path != c.path) server_.Serve(path, bytes);
        else if (c.answer) server_.Serve(path, bytes, *c.answer);
    }
    Open();
    const std::string name = c.path.substr(c.path.rfind('/') + 1);
    auto errorHeard = [&] { return Errors().find(name) != std::string::npos; };
    const djvu::RgbImage first = Rendered(document.bundle, 0);
    const Bitmap shown = ShownWhen([&](const Bitmap& b) {
        const auto boxes = PageBoxes(b);
        return errorHeard() && boxes.size() >= 2 && (!c.pageOneShows || Shows(b, boxes[0], first));
    });
    ASSERT_TRUE(errorHeard()) << "errors heard:\n" << Errors();
    const auto boxes = PageBoxes(shown);
    ASSERT_GE(boxes.size(), 2u);
    if (c.pageOneShows) {
        EXPECT_TRUE(Shows(shown, boxes[0], first)) << "page 1";
        // A placeholder the size of the page before it.
        EXPECT_TRUE(AllPlaceholder(shown, boxes[1])) << "page 2 stays a placeholder";
        EXPECT_EQ(boxes[1].Width(), first.width);
        EXPECT_EQ(boxes[0].left, boxes[1].left);
    }
    // The error names the page and the file's address; the file is not
    // asked for again.
    EXPECT_NE(Errors().find(c.pageOneShows ? "page 2: " : "page 1: "), std::string::npos) << Errors();
    EXPECT_NE(Errors().find(server_.Url(c.path)), std::string::npos) << Errors();
    for (int i = 0; i < 20; ++i) Shown();
    EXPECT_EQ(Asked()[c.path], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailingFetch,
    ::testing::Values(FailingFile{"a page's file not on the server", "/books/p2.djvu", std::nullopt, true},
                      FailingFile{"a page's file whose server hangs up", "/books/p2.djvu", LocalHttpServer::Answering::HangUp, true},
                      FailingFile{"a page's file cut off", "/books/p2.djvu", LocalHttpServer::Answering::CutOff, true},
                      FailingFile{"the shared file not on the server", "/books/shared.djbz", std::nullopt, false}),
    [](const ::testing::TestParamInfo<FailingFile>& info) { return "Case" + std::to_string(info.index); });

TEST_F(FetchingControl, NamesLeadingOutOfTheFolderAreNeverAskedFor) {
    // Page files named outside the index file's folder, all of them on the
    // server where such a name would lead.
    const std::string absolute = server_.Url("/outside3.djvu");
    const SeparateFiles document =
        MakeSeparateFiles({{0, "../outside1.djvu"}, {1, "/outside2.djvu"}, {2, absolute}, {3, "..\\outside4.djvu"}});
    ServeAll(document);
    for (int i = 1; i <= 4; ++i) server_.Serve("/outside" + std::to_string(i) + ".djvu", document.files.at("p5.djvu"));
    Open();
    auto refusals = [&] {
        int count = 0;
        for (const std::string& e : Heard(kEventPlugInError)) count += e.find("not beside") != std::string::npos;
        return count;
    };
    // Pages 1 to 3 are in view or next to it; page 4 is asked for when the
    // reader goes there.
    ShownWhen([&](const Bitmap&) { return refusals() >= 3; });
    ASSERT_EQ(PutText(kPage, u"4"), S_OK);
    ShownWhen([&](const Bitmap&) { return refusals() >= 4; });
    EXPECT_EQ(refusals(), 4) << Errors();
    for (const std::string& path : server_.Requests())
        EXPECT_EQ(path.find("outside"), std::string::npos) << path << " was asked for";
    // Each page reports its own refusal, once.
    for (int page = 1; page <= 4; ++page)
        EXPECT_NE(Errors().find("page " + std::to_string(page) + ": "), std::string::npos) << Errors();
}

TEST_F(FetchingControl, ADocumentOfSeparateLocalFilesStillReadsThemFromItsFolder) {
    const SeparateFiles document = MakeSeparateFiles();
    testing_support::TempDocuments folder;
    for (const auto& [name, bytes] : document.files)
        std::ofstream(folder.Folder() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(PutText(kSrc, testing_support::TempDocuments::WideUrl(folder.Folder() + "/index.djvu")), S_OK);
    const djvu::RgbImage first = Rendered(document.bundle, 0), second = Rendered(document.bundle, 1);
    const Bitmap shown = ShownWhen([&](const Bitmap& b) {
        const auto boxes = PageBoxes(b);
        return boxes.size() >= 2 && Shows(b, boxes[0], first) && Shows(b, boxes[1], second);
    });
    const auto boxes = PageBoxes(shown);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_TRUE(Shows(shown, boxes[0], first));
    EXPECT_TRUE(Shows(shown, boxes[1], second));
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(Heard(kEventPlugInError), std::vector<std::string>{}) << Errors();
}

// ---- the plug-in driven directly, by a host that answers at once ----

// A host whose GetURL streams the file into the instance before it returns,
// as a host may.
class AnsweringHost : public IPluginHost {
public:
    void OnPluginError(const char* message) override { errors.push_back(message ? message : ""); }
    void OnPluginEvent(const char*, const char*, std::int32_t, std::int32_t) override {}
    void OnPluginComplexEvent(const char*, const char*, const char*, const char*, std::int32_t) override {}
    void OnPasswordRequest(DjvupPasswordRequest*, std::uint32_t*) override {}
    void OnStatus(const char*) override {}
    NPError OnGetURL(const char* url, const char* target) override {
        if (!url || target) return NPERR_GENERIC_ERROR;
        asked.push_back(url);
        const std::string address = url;
        const auto file = files.find(address.substr(address.rfind('/') + 1));
        urls.push_back(address);
        streams.push_back(NPStream{});
        NPStream& stream = streams.back();
        stream.url = urls.back().c_str();
        std::uint16_t type = 0;
        const NPPluginFuncs& f = library->PluginFunctions();
        f.newstream(record, const_cast<char*>("image/vnd.djvu"), &stream, 0, &type);
        if (file != files.end())
            f.write(record, &stream, 0, static_cast<std::int32_t>(file->second.size()), const_cast<std::uint8_t*>(file->second.data()));
        f.destroystream(record, &stream, NPRES_DONE);
        return NPERR_NO_ERROR;
    }

    PluginLibrary* library = nullptr;
    NPP record = nullptr;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> asked, errors;
    std::list<std::string> urls;
    std::list<NPStream> streams;
};

TEST(PluginAskedDirectly, FilesArrivingFromInsideTheirRequestAreTakenInByThePassThatAskedForThem) {
    BesidePluginEnvironment environment;
    PluginLibrary library(environment);
    library.Acquire();
    ASSERT_TRUE(library.Ready()) << library.Status() << " " << library.LoadErrorText();
    AnsweringHost host;
    PluginInstance instance;
    instance.record.ndata = static_cast<IPluginHost*>(&host);
    RegisterHostRecord(&instance.record);
    instance.mimeType = "image/vnd.djvu";
    instance.window.width = 500;
    instance.window.height = 400;
    instance.window.window = &host;   // no window: the view only takes its size
    host.library = &library;
    host.record = &instance.record;
    const SeparateFiles document = MakeSeparateFiles();
    host.files = document.files;
    ASSERT_TRUE(instance.Create(library, {}));

    NPStream index{};
    index.url = "http://127.0.0.1:9/books/index.djvu";
    std::uint16_t type = 0;
    const NPPluginFuncs& f = library.PluginFunctions();
    ASSERT_EQ(f.newstream(&instance.record, const_cast<char*>("image/vnd.djvu"), &index, 0, &type), NPERR_NO_ERROR);
    const auto& bytes = document.files.at("index.djvu");
    f.write(&instance.record, &index, 0, static_cast<std::int32_t>(bytes.size()), const_cast<std::uint8_t*>(bytes.data()));
    f.destroystream(&instance.record, &index, NPRES_DONE);

    // Page 1 and its neighbour, then the shared file both need: all before
    // the index file's end has returned, each once.
    EXPECT_EQ(host.asked, (std::vector<std::string>{"http://127.0.0.1:9/books/p1.djvu", "http://127.0.0.1:9/books/p2.djvu",
                                                    "http://127.0.0.1:9/books/shared.djbz"}));
    EXPECT_EQ(library.Entries().GetDocPagesCount(&instance.record), kPages);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();

    instance.Destroy(library);
    UnregisterHostRecord(&instance.record);
    library.Release(true, true);
}

}  // namespace
