// The real npdjvu.dll, loaded by the control's own loader and driven as the
// control drives it: creation parameters, a window, the document pushed
// through the stream entry points in chunks, the private exports, and the
// notifications that come back through the callbacks the loader registered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "control/host/PluginHost.h"
#include "control/host/PluginInstance.h"
#include "control/host/PluginLibrary.h"
#include "plugin/djvu/Document.h"
#include "platform/com/Bstr.h"
#include "platform/system/PrintService.h"
#include "platform/ui/ClipboardService.h"
#include "tests/plugin/npdjvu/BesidePlugin.h"
#include "tests/plugin/npdjvu/NpdjvuTestDocuments.h"
#include "tests/support/HostRootDrive.h"

using namespace vellora;

namespace {

using testsupport::BesidePluginEnvironment;

// The control's side of one instance: records what the plug-in reports.
class RecordingHost : public IPluginHost {
public:
    // A null message is stored as "(null)", so a null report still counts as one error in the size
    // checks the tests make.
    void OnPluginError(const char* message) override { errors.push_back(message ? message : "(null)"); }
    // Each event becomes "name text value1 value2" joined by single spaces. An empty text leaves
    // two spaces side by side, which is why page expectations read "PageChange  2 0".
    void OnPluginEvent(const char* name, const char* text, std::int32_t value1, std::int32_t value2) override {
        events.push_back(std::string(name) + " " + (text ? text : "") + " " + std::to_string(value1) + " " +
                         std::to_string(value2));
    }
    // These callbacks accept and drop what they get; no test here looks at complex events,
    // password requests or status text.
    void OnPluginComplexEvent(const char*, const char*, const char*, const char*, std::int32_t) override {}
    void OnPasswordRequest(DjvupPasswordRequest*, std::uint32_t*) override {}
    // Each navigation request is kept as "url|target", with a null turned into an empty string. It
    // always answers success, so the plug-in treats every request as accepted.
    NPError OnGetURL(const char* url, const char* target) override {
        urls.push_back(std::string(url ? url : "") + "|" + (target ? target : ""));
        return NPERR_NO_ERROR;
    }
    void OnStatus(const char*) override {}

    // Returns the events whose name is exactly prefix. It matches prefix plus a space at position
    // 0, so "Page" does not pick up "PageChange ...", while "ZoomChange" picks up "ZoomChange 150
    // 0 0".
    std::vector<std::string> Named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix + " ", 0) == 0) out.push_back(e);
        return out;
    }

    // Kept in arrival order. Tests clear these lists between steps so that a count or a back()
    // only sees what the last step produced.
    std::vector<std::string> errors;
    std::vector<std::string> events;
    std::vector<std::string> urls;
};

// The text object the control hands to djvup_GetProperty.
struct HostText : DjvupText {
    // Owns the bytes of the last answer; data and length point into it after each assign.
    std::string storage;
    // Starts as an empty answer, so a property the plug-in never assigns reads back as "".
    HostText() {
        data = nullptr;
        length = 0;
        // The plug-in answers through this callback. It copies exactly n bytes without relying on
        // a terminator, then points data and length at the copy. Each call replaces the earlier
        // answer and moves its buffer.
        assign = [](DjvupText* self, const char* text, std::uint32_t n) {
            auto* me = static_cast<HostText*>(self);
            me->storage.assign(text, n);
            me->data = me->storage.data();
            me->length = n;
        };
    }
};

// The module is shared by the whole suite, and each test gets a fresh record and instance. State
// the module keeps globally carries from one test to the next.
class NpdjvuPlugin : public ::testing::Test {
protected:
    // Loads and acquires the plug-in once for every test in the suite. A failed load is not raised
    // here; each test's SetUp reports it instead.
    static void SetUpTestSuite() {
        environment_ = new BesidePluginEnvironment;
        library_ = new PluginLibrary(*environment_);
        library_->Acquire();
    }
    // Runs in reverse order of setup: the library is released and deleted before the environment
    // it was built from.
    static void TearDownTestSuite() {
        library_->Release(true, true);
        delete library_;
        delete environment_;
    }

    // Each test starts with a record whose ndata is the recording host, registered before any
    // instance exists, and a 500 x 400 window whose handle is the host object.
    void SetUp() override {
        // If the load failed, this stops the test with the loader's status and error text, so no
        // test calls into a missing entry table.
        ASSERT_TRUE(library_->Ready()) << library_->Status() << " " << library_->LoadErrorText();
        instance_.record.ndata = static_cast<IPluginHost*>(&host_);
        RegisterHostRecord(&instance_.record);   // as a control does for its own record
        instance_.mimeType = "image/vnd.djvu";
        instance_.window.width = 500;
        instance_.window.height = 400;
        instance_.window.window = &host_;
    }
    // Destroys the instance while its record is still registered, then unregisters the record. A
    // test that already destroyed its instance reaches this a second time.
    void TearDown() override {
        instance_.Destroy(*library_);
        UnregisterHostRecord(&instance_.record);
    }

    // Both tables come from the shared library object and stay valid for as long as it stays
    // loaded.
    const NPPluginFuncs& Functions() const { return library_->PluginFunctions(); }
    const PluginEntryPoints& Exports() const { return library_->Entries(); }
    NPP Record() { return &instance_.record; }

    // An ASSERT inside a void helper only returns from the helper. After a failed creation the
    // calling test keeps running and fails on its later checks.
    void Create(const CreationParameters& parameters) { ASSERT_TRUE(instance_.Create(*library_, parameters)); }

    // The document pushed as the control pushes a file: NPP_NewStream, then
    // each chunk offered through NPP_WriteReady and NPP_Write, then the end.
    void Stream(const std::vector<std::uint8_t>& file, size_t chunk, size_t upTo = SIZE_MAX,
                NPReason reason = NPRES_DONE, const char* url = "file:///doc.djvu") {
        // Every call starts from a zeroed stream. stream_ is a fixture member, so its address
        // stays the same across all the calls of one stream.
        stream_ = NPStream{};
        stream_.url = url;
        std::uint16_t type = 0;
        // The MIME type literal is cast to char* only because the entry point's signature takes a
        // mutable pointer.
        ASSERT_EQ(Functions().newstream(Record(), const_cast<char*>("image/vnd.djvu"), &stream_, 0, &type), NPERR_NO_ERROR);
        // Clamps the cut-off to the file, so SIZE_MAX means the whole file and a smaller value
        // stops the stream part way.
        upTo = std::min(upTo, file.size());
        std::int32_t offset = 0;
        // Splits the bytes into chunks of the given size, with a shorter last one: 2500 bytes in
        // chunks of 1000 go as 1000, 1000, 500.
        for (size_t at = 0; at < upTo; at += chunk) {
            std::int32_t remaining = static_cast<std::int32_t>(std::min(chunk, upTo - at));
            const std::uint8_t* bytes = file.data() + at;
            while (remaining > 0) {
                // Offers no more than the plug-in says it can take now, and no more than is left
                // of this chunk.
                std::int32_t n = std::min(Functions().writeready(Record(), &stream_), remaining);
                std::int32_t r = Functions().write(Record(), &stream_, offset, n, const_cast<std::uint8_t*>(bytes));
                // A negative result gives up on the rest of this chunk. The outer loop still goes
                // on to the next chunk.
                if (r < 0) break;
                // A zero or overlong result counts as the whole remainder, so the loop cannot
                // spin. With 100 bytes left, a return of 0 ends the chunk as if all 100 were
                // taken.
                if (r == 0 || r > remaining) r = remaining;
                offset += r;
                bytes += r;
                remaining -= r;
            }
        }
        // The stream always ends with the caller's reason, even after a refused write, so a cut
        // stream ends as NPRES_NETWORK_ERR.
        Functions().destroystream(Record(), &stream_, reason);
    }

    // Fills only the text out-parameter. A property the plug-in does not answer comes back as "".
    std::string Property(const char* name) {
        HostText text;
        Exports().GetProperty(Record(), name, &text, nullptr, nullptr, nullptr, nullptr);
        return text.storage;
    }

    // Inline statics need no definition outside the class. They hold the suite-wide environment
    // and library created in SetUpTestSuite.
    static inline BesidePluginEnvironment* environment_ = nullptr;
    static inline PluginLibrary* library_ = nullptr;
    RecordingHost host_;
    PluginInstance instance_;
    NPStream stream_{};
};

// Built once on first use and shared by every test. The middle page is 360 x 240 and the other two
// are 300 x 400, so size queries show which page is current.
const std::vector<std::uint8_t>& ThreePages() {
    static const auto file = npdjvu::testing::Bundle({{300, 400}, {360, 240}, {300, 400}});
    return file;
}

TEST_F(NpdjvuPlugin, LoadsThroughTheControlsLoaderWithEveryExport) {
    EXPECT_EQ(library_->Status(), 1);
    // Reads the entry table as a plain array of pointers in the order of kPrivateExportNames, so
    // each slot is checked against the name at the same index.
    const auto* entries = reinterpret_cast<const void* const*>(&Exports());
    for (size_t i = 0; i < std::size(kPrivateExportNames); ++i)
        EXPECT_NE(entries[i], nullptr) << kPrivateExportNames[i];
    EXPECT_NE(Functions().newp, nullptr);
    EXPECT_NE(Functions().write, nullptr);
}

// The same test runs once for each chunk size listed in the instantiation below.
class ChunkedStreams : public NpdjvuPlugin, public ::testing::WithParamInterface<size_t> {};

// Whatever the chunk size, the document has to open on page 2 with each creation setting applied,
// and each setting has to be reported once.
TEST_P(ChunkedStreams, ADocumentInChunksOpensAtTheAskedPage) {
    Create({{"SCROLLBARS", "TRUE"}, {"MODE", "BW"}, {"PAGE", "2"}, {"ZOOM", "150"}, {"LAYOUT", "continuous"}});
    Stream(ThreePages(), GetParam());
    // Size and resolution queries answer for the current page. Page 2 is the 360 x 240 one, which
    // proves the PAGE parameter was applied.
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 3);
    EXPECT_EQ(Exports().GetPageWidth(Record()), 360);
    EXPECT_EQ(Exports().GetPageLength(Record()), 240);
    EXPECT_EQ(Exports().GetPageResolution(Record()), 300);
    // The message after << is only built when the check fails, so front() is only reached when the
    // list is not empty.
    EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
    EXPECT_EQ(host_.Named("ZoomChange"), (std::vector<std::string>{"ZoomChange 150 0 0"}));
    EXPECT_EQ(host_.Named("DisplayModeChange"), (std::vector<std::string>{"DisplayModeChange BW 0 1"}));
    EXPECT_EQ(host_.Named("LayoutChange"), (std::vector<std::string>{"LayoutChange continuous 0 0"}));
    ASSERT_FALSE(host_.Named("PageChange").empty());
    // Only the last PageChange has to name page 2; the test leaves open how many come before it.
    EXPECT_EQ(host_.Named("PageChange").back(), "PageChange  2 0");
    EXPECT_EQ(Property("PAGE"), "2");
    EXPECT_EQ(Property("PageText"), "page2");
}

// One byte per chunk sends every byte through its own write. 1 << 20 is 1048576 bytes per chunk.
INSTANTIATE_TEST_SUITE_P(Sizes, ChunkedStreams, ::testing::Values(1, 100, 4096, 1 << 20));

// Navigation codes as marked below: 3 jumps to the last page and 1 goes back one, so from page 1
// the view moves to page 3 and then to page 2.
TEST_F(NpdjvuPlugin, NavigationScrollingAndLinksAreNotified) {
    Create({{"ZOOM", "page"}});
    Stream(ThreePages(), 4096);
    // Dropping the load's notifications leaves only the ones caused by navigation.
    host_.events.clear();
    Exports().NavView(Record(), 3);   // last
    Exports().NavView(Record(), 1);   // previous
    EXPECT_EQ(host_.Named("PageChange"), (std::vector<std::string>{"PageChange  3 0", "PageChange  2 0"}));
    // An in-document link to page 1 moves the view without calling the host.
    Exports().DoHyperlink(Record(), "#1", "", "");
    EXPECT_EQ(host_.Named("PageChange").back(), "PageChange  1 0");
    // An outside link goes back to the host through OnGetURL with its target kept.
    Exports().DoHyperlink(Record(), "http://example.org/x", "_blank", "");
    EXPECT_EQ(host_.urls, (std::vector<std::string>{"http://example.org/x|_blank"}));
    // In continuous layout at 400 % the view scrolls and tells where it is.
    Exports().SetProperty(Record(), "Layout", "continuous", 0, 0, 0, 0);
    Exports().SetProperty(Record(), "Zoom", "400", 0, 0, 0, 0);
    host_.events.clear();
    // A scroll of (0, 50) is reported as text "0,50" with values 0 and 50, x first.
    Exports().ScrollImage(Record(), 0, 50);
    EXPECT_EQ(host_.Named("ScrollEvent"), (std::vector<std::string>{"ScrollEvent 0,50 0 50"}));
    // A scroll far past the end brings the view to the last page, reported as page 3.
    Exports().ScrollImage(Record(), 0, 1 << 20);
    EXPECT_EQ(host_.Named("PageChange").back(), "PageChange  3 0");
}

// Names are set in mixed case and read in upper case, and values are stored in normalised form:
// "fit-page" reads back as "page", and -90 reads back as 270, which is -90 + 360.
TEST_F(NpdjvuPlugin, PropertiesRoundTripThroughTheExports) {
    Create({});
    Exports().SetProperty(Record(), "Zoom", "fit-page", 0, 0, 0, 0);
    EXPECT_EQ(Property("ZOOM"), "page");
    Exports().SetProperty(Record(), "Rotate", "-90", 0, 0, 0, 0);
    EXPECT_EQ(Property("ROTATE"), "270");
    // Numeric properties go in through the integer argument with a null text, and come back
    // through the matching integer out-parameter.
    Exports().SetProperty(Record(), "MaxCacheSize", nullptr, 0, 3, 0, 0);
    std::int32_t cache = 0;
    HostText text;
    Exports().GetProperty(Record(), "MaxCacheSize", &text, nullptr, &cache, nullptr, nullptr);
    EXPECT_EQ(cache, 3);
    // The flag starts at 7, so reading back 0 shows that the plug-in wrote it.
    std::uint8_t flag = 7;
    Exports().SetProperty(Record(), "Toolbar", "no", 0, 0, 0, 0);
    Exports().GetProperty(Record(), "Toolbar", &text, nullptr, nullptr, nullptr, &flag);
    EXPECT_EQ(flag, 0);
    // Unknown names and absurd values are ignored.
    Exports().SetProperty(Record(), "Sparkle", "on", 0, 0, 0, 0);
    // A negative zoom is dropped, and the earlier "page" zoom stays.
    Exports().SetProperty(Record(), "Zoom", "-7", 0, 0, 0, 0);
    EXPECT_EQ(Property("ZOOM"), "page");
    EXPECT_EQ(Property("Sparkle"), "");
}

// The exported picture of the current page equals the decoder's own
// rendering at the same scale and mode.
TEST_F(NpdjvuPlugin, ExportedPageMatchesTheDecodersRendering) {
    Create({{"ZOOM", "50"}, {"MODE", "COLOR"}, {"PAGE", "2"}});
    Stream(ThreePages(), 4096);
    // Putting the process id in the name keeps parallel runs from sharing the file.
    const auto path = std::filesystem::temp_directory_path() / ("npdjvu-export-" + std::to_string(::getpid()) + ".bmp");
    Exports().ExportImageAs(Record(), path.c_str());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_GT(bmp.size(), 54u);
    // Reads a little-endian 32-bit field. In this header the width is at 18 and the height at 22,
    // and pixels start at 54, after 14 bytes of file header and 40 of info header.
    auto le32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24; };
    djvu::RenderOptions options;
    // A 50 % zoom of a 300 dpi page shown at 96 dpi gives 0.5 * 96 / 300 = 0.16. The 360 x 240
    // page then comes to about 57.6 x 38.4 pixels.
    options.scale = 0.5 * 96 / 300;
    // page() counts from zero, so page(1) is the second page, the one PAGE 2 selects.
    auto expected = (*djvu::Document::open(ThreePages())->page(1))->render(options);
    ASSERT_TRUE(expected.ok());
    const int width = le32(18), height = le32(22);
    ASSERT_EQ(width, expected->width);
    ASSERT_EQ(height, expected->height);
    // Rows are padded to four bytes. A width of 58 gives 174 bytes, padded to 176.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // An exact size means no palette and no trailing bytes after the rows.
    ASSERT_EQ(bmp.size(), 54 + row * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom-up and pixels in blue-green-red order. That is why y is
            // flipped and channels 0 and 2 are swapped against the decoder's pixel.
            const std::uint8_t* got = &bmp[54 + (height - 1 - y) * row + x * 3];
            const std::uint8_t* want = expected->at(x, y);
            ASSERT_TRUE(got[0] == want[2] && got[1] == want[1] && got[2] == want[0]) << x << "," << y;
        }
}

// Scratch names live in the temp folder and carry the process id, so files from separate runs do
// not meet.
std::filesystem::path ScratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("npdjvu-" + std::to_string(::getpid()) + "-" + name);
}

// A missing file reads as an empty vector. Tests use that to show that nothing was written.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gathers the command's whole standard output. It returns empty text when the pipe cannot be
// opened.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST_F(NpdjvuPlugin, SavedDocumentIsTheDocumentAsReceived) {
    Create({});
    const auto path = ScratchFile("saved.djvu");
    // Before anything arrived, and half way through a stream that stops:
    // reported, and the file already there is left alone.
    { std::ofstream(path) << "keep me"; }
    // With no document yet, the save is reported as one error.
    Exports().SaveAs(Record(), path.c_str(), "bundled");
    ASSERT_EQ(host_.errors.size(), 1u);
    // Only half the bytes arrive before the stream ends with a network error.
    Stream(ThreePages(), 1000, ThreePages().size() / 2, NPRES_NETWORK_ERR);
    host_.errors.clear();
    Exports().SaveAs(Record(), path.c_str(), "bundled");
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("not arrived completely"), std::string::npos) << host_.errors[0];
    // The old content is still there byte for byte after the refused save.
    EXPECT_EQ(ReadFile(path), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    // The whole document, in chunks: the file is its bytes.
    Stream(ThreePages(), 777);
    host_.errors.clear();
    Exports().SaveAs(Record(), path.c_str(), "bundled");
    EXPECT_TRUE(host_.errors.empty()) << host_.errors[0];
    // The saved file equals the received bytes exactly.
    EXPECT_EQ(ReadFile(path), ThreePages());
    // A folder that does not exist, and no name at all.
    Exports().SaveAs(Record(), "/nonexistent-folder/x.djvu", "");
    Exports().SaveAs(Record(), nullptr, nullptr);
    EXPECT_EQ(host_.errors.size(), 2u);
    std::filesystem::remove(path);
    // No scratch file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().string().find(path.string() + ".part"), std::string::npos) << entry.path();
}

TEST_F(NpdjvuPlugin, ADocumentOfSeparateFilesIsSavedAsOneBundledFile) {
    // The index file and its pages in a folder of their own, as our encoder
    // writes them; the stream comes from that folder.
    const auto folder = ScratchFile("separate");
    // Starts from an empty folder, so files from an earlier run cannot supply a missing page.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<djvu::BundleEntry> entries;
    // Three pages of width 200, 240 and 280 by 160, each carrying its page number in its text.
    for (int i = 0; i < 3; ++i)
        entries.push_back({"p" + std::to_string(i + 1) + ".djvu", djvu::ComponentInfo::Kind::Page,
                           djvu::encodePage(npdjvu::testing::MakePage(200 + 40 * i, 160, i + 1), false), ""});
    const auto index = djvu::encodeIndirectIndex(entries);
    auto write = [](const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (const auto& e : entries) {
        // Each page file is the four magic bytes followed by the encoded form.
        std::vector<std::uint8_t> file{'A', 'T', '&', 'T'};
        file.insert(file.end(), e.form.begin(), e.form.end());
        write(folder / e.id, file);
    }
    // The index's URL names the folder through the host-root drive mapping, so the plug-in can
    // find the page files beside it.
    const std::string url = "file:///" + testsupport::OnHostRoot((folder / "index.djvu").string());
    const auto saved = ScratchFile("bundled.djvu");
    std::filesystem::remove(saved);
    Create({});
    // Only the index is streamed; the pages have to be read from the folder next to the URL.
    Stream(index, 4096, SIZE_MAX, NPRES_DONE, url.c_str());
    ASSERT_EQ(Exports().GetDocPagesCount(Record()), 3);
    Exports().SaveAs(Record(), saved.c_str(), "bundled");
    ASSERT_TRUE(host_.errors.empty()) << host_.errors.front();
    auto bundled = djvu::Document::open(ReadFile(saved));
    // The save turns the separate files into one bundled document with the same three pages.
    ASSERT_EQ(bundled->kind(), djvu::Document::Kind::Bundled);
    ASSERT_EQ(bundled->pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto page = bundled->page(i);
        ASSERT_TRUE(page.ok()) << i;
        EXPECT_EQ((*page)->info().width, 200 + 40 * i);
        auto text = (*page)->text();
        ASSERT_TRUE(text.ok());
        // Each page keeps its own text, so pages were neither reordered nor mixed up.
        EXPECT_NE(text->text.find("page" + std::to_string(i + 1)), std::string::npos) << i;
    }

    // A page file gone: reported, and the file saved before is left alone;
    // no scratch file stays behind.
    const auto before = ReadFile(saved);
    // Removing the second page file makes gathering the pages fail.
    std::filesystem::remove(folder / "p2.djvu");
    Exports().SaveAs(Record(), saved.c_str(), "bundled");
    ASSERT_EQ(host_.errors.size(), 1u);
    // The error names the missing file.
    EXPECT_NE(host_.errors[0].find("p2.djvu"), std::string::npos) << host_.errors[0];
    EXPECT_EQ(ReadFile(saved), before);
    for (const auto& entry : std::filesystem::directory_iterator(saved.parent_path()))
        EXPECT_EQ(entry.path().string().find(saved.string() + ".part"), std::string::npos) << entry.path();

    // The same index from a server: its pages cannot be gathered from here
    // (nor shown: each is reported once).
    Stream(index, 4096, SIZE_MAX, NPRES_DONE, "http://127.0.0.1:9/books/index.djvu");
    host_.errors.clear();
    Exports().SaveAs(Record(), saved.c_str(), "bundled");
    ASSERT_EQ(host_.errors.size(), 1u);
    // One error that mentions a server, and the earlier saved file is unchanged.
    EXPECT_NE(host_.errors[0].find("server"), std::string::npos) << host_.errors[0];
    EXPECT_EQ(ReadFile(saved), before);
    std::filesystem::remove_all(folder);
    std::filesystem::remove(saved);
}

TEST_F(NpdjvuPlugin, SelectedTextGoesToTheProcessClipboard) {
    platform::ui::FakeClipboard clipboard;
    // The fake clipboard is installed only for this scope, and every copy below goes to it.
    platform::ui::ScopedSystemClipboard installed(&clipboard);
    Create({});
    Stream(ThreePages(), 4096);
    // Nothing selected: the clipboard is left alone.
    Exports().CopySelectedText(Record());
    // A copy with nothing selected leaves the fake clipboard without text.
    EXPECT_FALSE(clipboard.HasText());
    Exports().SelectedAllText(Record());
    Exports().CopySelectedText(Record());
    EXPECT_EQ(clipboard.GetText(), "page1");
    // The selection follows the page shown.
    Exports().NavView(Record(), 2);
    Exports().SelectedAllText(Record());
    Exports().CopySelectedText(Record());
    EXPECT_EQ(clipboard.GetText(), "page2");
    Exports().UnSelectText(Record());
    // Clearing first means HasText can only be true if this copy wrote something.
    clipboard.Clear();
    Exports().CopySelectedText(Record());
    EXPECT_FALSE(clipboard.HasText());
    EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

TEST_F(NpdjvuPlugin, CopiedPageIsThePageAsExported) {
    platform::ui::FakeClipboard clipboard;
    Create({{"ZOOM", "width"}});
    // No clipboard, then no document: reported, nothing copied.
    Exports().CopyImage(Record());
    {
        platform::ui::ScopedSystemClipboard installed(&clipboard);
        Exports().CopyImage(Record());
        EXPECT_EQ(host_.errors.size(), 2u);
        EXPECT_FALSE(clipboard.HeldBitmap());
        Stream(ThreePages(), 4096);
        Exports().NavView(Record(), 2);
        // Copies page 2 after the stream, without adding any error.
        Exports().CopyImage(Record());
    }
    // Still two: the copy made inside the scope succeeded.
    EXPECT_EQ(host_.errors.size(), 2u);
    const auto path = ScratchFile("copied.bmp");
    Exports().ExportImageAs(Record(), path.c_str());
    const auto bmp = ReadFile(path);
    std::filesystem::remove(path);
    ASSERT_GT(bmp.size(), 54u);
    // The fake still holds the bitmap after the scoped install has ended.
    ASSERT_TRUE(clipboard.HeldBitmap());
    const platform::ui::Bitmap& copied = *clipboard.HeldBitmap();
    // Takes only the low 16 bits of width and height, which is enough for sizes under 65536.
    const int width = bmp[18] | bmp[19] << 8, height = bmp[22] | bmp[23] << 8;
    ASSERT_EQ(copied.width, width);
    ASSERT_EQ(copied.height, height);
    // The same four-byte row padding as the export test.
    const int row = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &bmp[54 + static_cast<std::size_t>(height - 1 - y) * row + x * 3];
            // Clipboard pixels are packed as red in bits 16..23, green in 8..15 and blue in 0..7.
            // The BMP stores them as blue, green, red.
            ASSERT_EQ(copied.At(x, y), std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]) << x << "," << y;
        }
}

TEST_F(NpdjvuPlugin, WindowsFileNamesOfTheControlAreFilesOnTheirDrive) {
    // The control names files by Windows paths; the drive map of this test
    // holds the host's root as Z:.
    Create({});
    Stream(ThreePages(), 4096);
    struct Case {
        const char* what;
        std::function<void(const char*)> write;
        const char* ending;
    };
    const Case cases[] = {
        {"SaveAs", [&](const char* name) { Exports().SaveAs(Record(), name, "bundled"); }, ".djvu"},
        {"ExportImageAs bmp", [&](const char* name) { Exports().ExportImageAs(Record(), name); }, ".bmp"},
        {"ExportImageAs png", [&](const char* name) { Exports().ExportImageAs(Record(), name); }, ".png"},
        {"PrintDocTo", [&](const char* name) { Exports().PrintDocTo(Record(), 0, 1, 1, 0, name, 0); }, ".pdf"},
    };
    // For each writer, a Windows name on the mapped drive has to create the host file with no
    // error.
    for (const Case& c : cases) {
        const auto host = ScratchFile(std::string("windows-name") + c.ending);
        std::filesystem::remove(host);
        host_.errors.clear();
        // OnHostRoot turns a host path into the Windows-style name on the drive that holds the
        // host's root.
        c.write(testsupport::OnHostRoot(host.string()).c_str());
        EXPECT_TRUE(host_.errors.empty()) << c.what << ": " << host_.errors.front();
        EXPECT_TRUE(std::filesystem::exists(host)) << c.what;
        std::filesystem::remove(host);
        // A drive that is not there: reported, and nothing is written in
        // the current folder under that name.
        const std::string nowhere = std::string("Q:\\nowhere\\x") + c.ending;
        // A name on an unmapped drive has to fail with one error.
        c.write(nowhere.c_str());
        ASSERT_EQ(host_.errors.size(), 1u) << c.what;
        EXPECT_NE(host_.errors[0].find("no drive holds it"), std::string::npos) << c.what << ": " << host_.errors[0];
        // Checks the raw name as a path relative to the current folder, so a write that ignored
        // the drive letter would show up here.
        EXPECT_FALSE(std::filesystem::exists(nowhere)) << c.what;
    }
    // No name at all.
    host_.errors.clear();
    // An empty name and a null name are each reported, two errors in all.
    Exports().ExportImageAs(Record(), "");
    Exports().ExportImageAs(Record(), nullptr);
    EXPECT_EQ(host_.errors.size(), 2u);
}

TEST_F(NpdjvuPlugin, ExportedPictureFormatFollowsTheNamesEnding) {
    Create({{"ZOOM", "50"}});
    Stream(ThreePages(), 4096);
    // The current page is page 1, 300 x 400 at scale 0.16, which gives 48 x 64 pixels.
    const int width = static_cast<int>(std::lround(300 * 0.5 * 96 / 300)), height = static_cast<int>(std::lround(400 * 0.5 * 96 / 300));
    // PNG header fields are big-endian, unlike the BMP fields read in the tests above.
    auto be32 = [](const std::vector<std::uint8_t>& b, size_t at) {
        return static_cast<int>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
    };
    struct Case {
        const char* name;
        const char* signature;   // empty: no file, an error instead
    };
    // The cases cover upper- and lower-case endings. An unknown ending and no ending have to
    // produce an error and no file.
    const Case cases[] = {{"page.PNG", "\x89PNG\r\n\x1a\n"}, {"page.png", "\x89PNG\r\n\x1a\n"}, {"page.Bmp", "BM"}, {"page.ppm", "P6"},
                          {"page.jpg", ""}, {"page", ""}};
    for (const Case& c : cases) {
        const auto path = ScratchFile(c.name);
        host_.errors.clear();
        Exports().ExportImageAs(Record(), path.c_str());
        const auto bytes = ReadFile(path);
        std::filesystem::remove(path);
        const std::string signature = c.signature;
        if (signature.empty()) {
            EXPECT_TRUE(bytes.empty()) << c.name;
            EXPECT_EQ(host_.errors.size(), 1u) << c.name;
            continue;
        }
        EXPECT_TRUE(host_.errors.empty()) << c.name;
        // More than 32 bytes is enough to reach the header fields read below.
        ASSERT_GT(bytes.size(), 32u) << c.name;
        EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin(),
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            << c.name;
        // Only the PNG header is checked for size here.
        if (signature != "\x89PNG\r\n\x1a\n") continue;
        // Width sits at 16 and height at 20: after the 8-byte signature, a 4-byte chunk length and
        // a 4-byte chunk type.
        EXPECT_EQ(be32(bytes, 16), width) << c.name;   // IHDR
        EXPECT_EQ(be32(bytes, 20), height) << c.name;
    }
    host_.errors.clear();
    // A folder that does not exist gives one error.
    Exports().ExportImageAs(Record(), "/nonexistent-folder/x.png");
    EXPECT_EQ(host_.errors.size(), 1u);
}

TEST_F(NpdjvuPlugin, PrintingToAPdfPathWritesTheRangeAsPages) {
    Create({{"ZOOM", "100"}});
    Stream(ThreePages(), 4096);
    const auto path = ScratchFile("printed.pdf");
    // Original size, pages 2 .. 3 (360 x 240 and 300 x 400 pixels at 300
    // dpi), with header and footer.
    Exports().PrintDocTo(Record(), 0, 2, 3, 1, path.c_str(), 6);
    EXPECT_TRUE(host_.errors.empty()) << host_.errors[0];
    const auto bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 100u);
    const std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(file.rfind("%PDF-", 0), 0u);
    // Two page objects, one for each page in the range 2..3.
    EXPECT_NE(file.find("/Count 2"), std::string::npos);
    // Paper of the page's size plus half-inch margins: 86.4 + 72 by 57.6 + 72 points.
    EXPECT_NE(file.find("/MediaBox [0 0 158.40 129.60]"), std::string::npos);
    // The check with the external PDF tools runs only where pdfinfo is installed.
    if (std::system("command -v pdfinfo >/dev/null 2>&1") == 0) {
        const std::string info = RunCommand("pdfinfo '" + path.string() + "' 2>&1");
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\\n"))) << info;
        EXPECT_EQ(info.find("Error"), std::string::npos) << info;
        // The second PDF page is document page 3, and its footer text says so.
        const std::string text = RunCommand("pdftotext -f 2 -l 2 '" + path.string() + "' - 2>&1");
        EXPECT_NE(text.find("Page 3 of 3"), std::string::npos) << text;
    }
    std::filesystem::remove(path);

    // Requests that cannot be printed are reported and write nothing; the
    // system's printers refuse every job here.
    platform::FakePrintService refusing;
    refusing.refusal = "the printer is not there";
    platform::ScopedPrintService installed(&refusing);
    struct Bad {
        std::int32_t first, last;
        const char* printer;
    };
    const std::string pdf = path.string();
    // A reversed range, a range beyond three pages, a refused named printer, a refused default
    // printer and a folder that does not exist.
    const Bad bad[] = {{3, 2, pdf.c_str()}, {5, 9, pdf.c_str()}, {1, 3, "HP LaserJet"}, {1, 3, nullptr},
                       {1, 3, "/nonexistent-folder/x.pdf"}};
    for (const Bad& b : bad) {
        host_.errors.clear();
        Exports().PrintDocTo(Record(), 0, b.first, b.last, 0, b.printer, 0);
        EXPECT_EQ(host_.errors.size(), 1u) << b.first << ".." << b.last << " " << (b.printer ? b.printer : "(null)");
        // The PDF was removed above, so its presence here would mean a rejected request still
        // wrote it.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(NpdjvuPlugin, PrintingToASystemPrinterHandsThePagesToThePrintService) {
    platform::FakePrintService service;
    platform::ScopedPrintService installed(&service);
    // Nothing to print yet: no job.
    Create({});
    // No document yet, so the request is reported and no job reaches the service.
    Exports().PrintDocTo(Record(), 0, 1, 3, 0, "Office Laser", 0);
    EXPECT_EQ(host_.errors.size(), 1u);
    EXPECT_TRUE(service.jobs.empty());
    host_.errors.clear();

    // The title later comes from this URL's file name, without the query.
    Stream(ThreePages(), 4096, SIZE_MAX, NPRES_DONE, "file:///Z:/books/report.djvu?page=2");
    // A named printer, pages 1 .. 2 fitted to the paper with a footer; then
    // no name at all, which is the default printer, the whole document.
    Exports().PrintDocTo(Record(), 0, 1, 2, 0, "Office Laser", 4);
    // A last page of 0 prints the whole document, as the "/Count 3" check below confirms, and a
    // null name goes to the default printer.
    Exports().PrintDocTo(Record(), 0, 1, 0, 0, nullptr, 0);
    EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
    ASSERT_EQ(service.jobs.size(), 2u);
    EXPECT_EQ(service.jobs[0].printer, "Office Laser");
    // The default printer reaches the service as an empty name.
    EXPECT_EQ(service.jobs[1].printer, "");
    for (const platform::PrintJob& job : service.jobs) {
        EXPECT_EQ(job.title, "report.djvu");
        const std::string pdf(job.document.begin(), job.document.end());
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        // A4 paper, and no temporary file left behind.
        EXPECT_NE(pdf.find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
        // The job's temporary file has already been removed when the job is looked at here.
        EXPECT_FALSE(std::filesystem::exists(job.path)) << job.path;
    }
    EXPECT_NE(std::string(service.jobs[0].document.begin(), service.jobs[0].document.end()).find("/Count 2"), std::string::npos);
    EXPECT_NE(std::string(service.jobs[1].document.begin(), service.jobs[1].document.end()).find("/Count 3"), std::string::npos);

    // A refused job is reported with the service's reason.
    service.refusal = "the printer is out of paper";
    Exports().PrintDocTo(Record(), 0, 1, 1, 0, "Office Laser", 0);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("\"Office Laser\" failed: the printer is out of paper"), std::string::npos) << host_.errors[0];
    EXPECT_EQ(service.jobs.size(), 2u);
}

TEST_F(NpdjvuPlugin, DamagedAndCutDocumentsAreReportedThroughTheErrorCallback) {
    Create({});
    // 5000 bytes of one letter are not a DjVu file and have to be reported as damaged.
    std::vector<std::uint8_t> junk(5000, 'Q');
    Stream(junk, 4096);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("damaged"), std::string::npos) << host_.errors[0];
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 0);

    host_.errors.clear();
    // Half the file, then a network error. The report says the data stopped arriving.
    Stream(ThreePages(), 1000, ThreePages().size() / 2, NPRES_NETWORK_ERR);
    ASSERT_GE(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("stopped arriving"), std::string::npos) << host_.errors[0];
    // What arrived still shows.
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 3);
    EXPECT_EQ(Exports().GetPageWidth(Record()), 300);
}

TEST_F(NpdjvuPlugin, NullAndStaleInstancesAreRefused) {
    // Before an instance exists the control forwards puts with empty plug-in data.
    Exports().SetProperty(Record(), "Zoom", "150", 0, 0, 0, 0);
    EXPECT_EQ(Property("Zoom"), "");
    Create({});
    Stream(ThreePages(), 4096);
    // A copy of a live record is not the record the instance was made for.
    NPP_t copied = instance_.record;
    EXPECT_EQ(Exports().GetDocPagesCount(&copied), 0);
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 3);
    // Keeps the destroyed instance's data pointer to build a stale record from it.
    void* live = instance_.record.pdata;
    instance_.Destroy(*library_);
    host_.events.clear();
    NPP_t stale{live, &host_};
    // A record whose pdata points at an object the plug-in never made.
    NPP_t foreign{&host_, &host_};
    // Every entry point, given a null, stale or foreign record, must do nothing: zero or failing
    // results, no errors and no events.
    for (NPP record : {static_cast<NPP>(nullptr), &stale, &foreign}) {
        EXPECT_EQ(Exports().GetDocPagesCount(record), 0);
        EXPECT_EQ(Exports().GetPageWidth(record), 0);
        Exports().SetProperty(record, "Zoom", "150", 0, 0, 0, 0);
        HostText text;
        Exports().GetProperty(record, "Zoom", &text, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(text.storage, "");
        Exports().ScrollImage(record, 10, 10);
        Exports().NavView(record, 2);
        Exports().ExportImageAs(record, "/nonexistent/x.bmp");
        Exports().SaveAs(record, "/nonexistent/x.djvu", "bundled");
        Exports().PrintDocTo(record, 0, 1, 3, 0, "/nonexistent/x.pdf", 6);
        Exports().SearchText(record, "page", 1, 1, 1, 0xFF);
        Exports().AddHighlightRect(record, 0, 0, 10, 10, 0xFF);
        Exports().SelectedAllText(record);
        Exports().CopySelectedText(record);
        HostText info;
        Exports().GetProperty(record, "PageInfo", &info, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(info.storage, "");
        NPStream stream{};
        std::uint16_t type = 0;
        EXPECT_NE(Functions().newstream(record, nullptr, &stream, 0, &type), NPERR_NO_ERROR);
        EXPECT_EQ(Functions().writeready(record, &stream), 0);
        EXPECT_EQ(Functions().write(record, &stream, 0, 4, const_cast<char*>("AT&T")), -1);
        EXPECT_NE(Functions().destroystream(record, &stream, NPRES_DONE), NPERR_NO_ERROR);
        EXPECT_NE(Functions().setwindow(record, nullptr), NPERR_NO_ERROR);
        EXPECT_NE(Functions().destroy(record, nullptr), NPERR_NO_ERROR);
    }
    // Not even an error report may come back for a refused record.
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_TRUE(host_.events.empty());
}

TEST_F(NpdjvuPlugin, AWindowOfZeroSizeAndAnAbsurdOneAreSurvived) {
    Create({{"ZOOM", "page"}});
    // A zero-size window set before any data arrives.
    instance_.window.width = 0;
    instance_.window.height = 0;
    Functions().setwindow(Record(), &instance_.window);
    Stream(ThreePages(), 4096);
    // The largest unsigned 32-bit size in both directions must still be accepted, and the view
    // must redraw.
    instance_.window.width = 0xFFFFFFFFu;
    instance_.window.height = 0xFFFFFFFFu;
    EXPECT_EQ(Functions().setwindow(Record(), &instance_.window), NPERR_NO_ERROR);
    Exports().Redraw(Record());
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 3);
}

TEST_F(NpdjvuPlugin, DocumentTypeIsAnsweredAsAString) {
    Create({});
    Stream(ThreePages(), 4096);
    char16_t* type = nullptr;
    // The type comes back as a newly made string the caller owns, so it is freed once read.
    Exports().GetDocType(Record(), &type);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::u16string(platform::BstrView(type)), u"bundled");
    platform::SysFreeString(type);
}

TEST_F(NpdjvuPlugin, EntryPointsRefuseBadTablesAndShutdownEndsEveryInstance) {
    auto getEntryPoints = reinterpret_cast<NP_GetEntryPointsProc>(
        environment_->ModuleExport(library_->Module(), "NP_GetEntryPoints"));
    auto initialize = reinterpret_cast<NP_InitializeProc>(environment_->ModuleExport(library_->Module(), "NP_Initialize"));
    auto shutdown = reinterpret_cast<NP_ShutdownProc>(environment_->ModuleExport(library_->Module(), "NP_Shutdown"));
    ASSERT_TRUE(getEntryPoints && initialize && shutdown);
    // A null table is refused.
    EXPECT_NE(getEntryPoints(nullptr), NPERR_NO_ERROR);
    NPPluginFuncs small{};
    small.size = 8;   // too small for the entries
    EXPECT_NE(getEntryPoints(&small), NPERR_NO_ERROR);
    // A refused table is left untouched.
    EXPECT_EQ(small.newp, nullptr);
    // A null table of browser functions is refused too.
    EXPECT_NE(initialize(nullptr), NPERR_NO_ERROR);

    Create({});
    Stream(ThreePages(), 4096);
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 3);
    // Shutdown ends the live instance, so its record is refused afterwards.
    EXPECT_EQ(shutdown(), NPERR_NO_ERROR);
    // The instance is gone with the shutdown; its record is refused.
    EXPECT_EQ(Exports().GetDocPagesCount(Record()), 0);
    // Initialising again with the loader's own table leaves the shared module usable for the tests
    // that follow and for TearDown.
    NPNetscapeFuncs browser = library_->BrowserFunctions();
    EXPECT_EQ(initialize(&browser), NPERR_NO_ERROR);
}

// The plug-in file offers its contract and nothing else.
TEST(NpdjvuFile, ExportsOnlyTheContract) {
    // nm lists the module's dynamic symbols, and the name is the last field of each line.
    const std::string command = std::string("nm -D --defined-only '") + NPDJVU_FILE + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t space = text.rfind(' ');
        if (space != std::string::npos) defined.insert(text.substr(space + 1));
    }
    // A non-zero status means nm itself failed, so the set would prove nothing.
    ASSERT_EQ(::pclose(pipe), 0);
    std::set<std::string> expected = {"NP_GetEntryPoints", "NP_Initialize", "NP_Shutdown"};
    for (const char* name : kPrivateExportNames) expected.insert(name);
    // The sets must be equal, so any extra export, or a missing one, fails the test.
    EXPECT_EQ(defined, expected);
}

}  // namespace
