// The browser functions the plug-in calls, in a host that is no browser and
// in a hosting web browser.
#include <cstddef>
#include <cstring>

#include "control/host/BrowserFunctions.h"
#include "tests/control/object/ControlFixture.h"
#include "tests/control/object/HostingBrowser.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// Each test starts with the control's window made and the recorder's log emptied. Clearing comes
// after CreateWindow, so the checks see only what the test's own calls log. documents_ gives the
// test a folder of its own, which is removed with its files when the fixture goes.
class BrowserTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateWindow();
        recorder_.Clear();
    }
    TempDocuments documents_;
};

// No target means the document is streamed into the plug-in instance that is already running. No
// NPP_New line appears, one stream is opened as image/vnd.djvu and not seekable, the 5000 bytes
// come in exactly two NPP_Write calls, and the stream is closed once.
TEST_F(BrowserTest, GetUrlWithoutATargetStreamsIntoTheCurrentInstance) {
    std::string path = documents_.Make("linked.djvu", 5000);
    std::string url = TempDocuments::Url(path);
    EXPECT_EQ(recorder_.GetURL(url.c_str(), nullptr, true), NPERR_NO_ERROR);
    EXPECT_TRUE(recorder_.Lines("NPP_New ").empty());
    EXPECT_EQ(recorder_.Lines("NPP_NewStream"),
              std::vector<std::string>{"NPP_NewStream type=\"image/vnd.djvu\" url=\"" + url + "\" seekable=0"});
    EXPECT_EQ(recorder_.Lines("NPP_Write ").size(), 2u);
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
    EXPECT_EQ(control_->Settings().address, std::nullopt);   // the control's own address stays
}

TEST_F(BrowserTest, GetUrlWithATargetReplacesTheDocumentOrLeavesIt) {
    std::string path = documents_.Make("other.DJVU", 10);
    std::string url = TempDocuments::Url(path);
    struct Case {
        const char* target;
        bool replaces;
    };
    // Only the targets that name the control's own window replace its document. "_SELF" in
    // capitals still counts. "_blank" and a frame name leave both the address and the log
    // untouched.
    const Case cases[] = {
        {"_SELF", true},    // same window outside a browser, in any case
        {"_top", true},
        {"_blank", false},  // a new window: nothing here changes
        {"frame1", false},
    };
    for (const auto& c : cases) {
        recorder_.Clear();
        // Putting a null address into property 1 clears the control's address and answers S_FALSE.
        // Each case therefore starts with no address. The log is cleared again because the
        // clearing itself may log.
        ASSERT_EQ(PutText(1, nullptr), S_FALSE);
        recorder_.Clear();
        EXPECT_EQ(recorder_.GetURL(url.c_str(), c.target, true), NPERR_NO_ERROR) << c.target;
        // The URL is widened byte by byte to compare it with the stored UTF-16 address.
        std::u16string wide(url.begin(), url.end());
        if (c.replaces) {
            EXPECT_EQ(control_->Settings().address, wide) << c.target;
            EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u) << c.target;
        } else {
            EXPECT_EQ(control_->Settings().address, std::nullopt) << c.target;
            EXPECT_TRUE(recorder_.Log().empty()) << c.target;
        }
    }
    // A page that is no document is not taken into the control.
    recorder_.Clear();
    // Even a target naming this window takes only documents: an .htm address returns no error, yet
    // the plug-in logs nothing.
    EXPECT_EQ(recorder_.GetURL("http://host/page.htm", "_self", true), NPERR_NO_ERROR);
    EXPECT_TRUE(recorder_.Log().empty());
}

TEST(BrowserTable, ItsSizeCoversEveryEntryAndNothingMore) {
    NPNetscapeFuncs table = BrowserFunctionTable();
    // A plug-in reads the entries that lie wholly within the size.
    auto covered = [&](size_t offset, size_t size) { return offset + size <= table.size; };
    EXPECT_TRUE(covered(offsetof(NPNetscapeFuncs, memfree), sizeof table.memfree));
    EXPECT_TRUE(covered(offsetof(NPNetscapeFuncs, uagent), sizeof table.uagent));
    // The size ends exactly at the last entry, posturlnotify. So every entry up to it is covered,
    // and nothing after it is.
    EXPECT_EQ(table.size, offsetof(NPNetscapeFuncs, posturlnotify) + sizeof table.posturlnotify);
    // The two 16-bit words, then sixteen entries: 68 with 4-byte pointers.
    EXPECT_EQ(table.size, offsetof(NPNetscapeFuncs, geturl) + 16 * sizeof(void*));
    // Entries can lie within the size and still be null: geturl and status are filled, while
    // posturl and geturlnotify are not.
    EXPECT_NE(table.geturl, nullptr);
    EXPECT_NE(table.status, nullptr);
    EXPECT_EQ(table.posturl, nullptr);
    EXPECT_EQ(table.geturlnotify, nullptr);
}

TEST_F(BrowserTest, ANullInstanceIsRefusedAndTheRestNeedsNoInstance) {
    // withInstance false passes no instance. The request is refused with NPERR_GENERIC_ERROR
    // before anything reaches the plug-in.
    EXPECT_EQ(recorder_.GetURL("file:///x.djvu", nullptr, false), NPERR_GENERIC_ERROR);
    EXPECT_TRUE(recorder_.Log().empty());
    EXPECT_EQ(recorder_.UserAgent(), "Mozilla/3.0 (compatible; MSIE 3.0; Windows NT)");
    NPNetscapeFuncs table = BrowserFunctionTable();
    EXPECT_EQ(table.version, 9);
    // The user-agent entry needs no instance: with a null one it gives the same fixed string the
    // plug-in received.
    EXPECT_EQ(table.uagent(nullptr), recorder_.UserAgent());
    void* block = table.memalloc(64);
    ASSERT_NE(block, nullptr);
    // Writing all 64 bytes checks that the block really is that long. memfree must also accept
    // null.
    std::memset(block, 1, 64);
    table.memfree(block);
    table.memfree(nullptr);
    // Outside a browser the status line is nobody's: nothing is touched.
    table.status(nullptr, "status");
    // A zeroed NPP record that belongs to no control. Like a null instance, it is ignored.
    NPP_t record{};
    table.status(&record, "status");
    EXPECT_TRUE(recorder_.Log().empty());
}

// The same control in a web page: the browser and the page's window are
// found through the client site's service provider.
class InBrowserTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateWindow();
        recorder_.Clear();
    }
    void TearDown() override {
        // The site is detached before the base teardown, so the control no longer refers to site_,
        // browser_ or page_ while it is torn down.
        if (control_) control_->SetClientSite(nullptr);
        ControlTest::TearDown();
    }
    void Host(bool withPage) {
        // With withPage false the site offers no page window, and only the browser can be reached.
        site_.emplace(&browser_, withPage ? &page_ : nullptr);
        ASSERT_EQ(control_->SetClientSite(&*site_), S_OK);
    }
    // The instance record is exposed as const. NPN_Status takes a plain NPP, hence the cast.
    NPP Instance() { return const_cast<NPP>(&control_->Instance().record); }

    TempDocuments documents_;
    FakeBrowser browser_;
    FakePageWindow page_;
    std::optional<BrowserSite> site_;
};

TEST_F(InBrowserTest, WithoutATargetTheDocumentIsResolvedAgainstThePageAndStreamed) {
    std::string path = documents_.Make("linked.djvu", 5000);
    std::string url = TempDocuments::Url(path);
    std::string page = TempDocuments::Url(documents_.Folder() + "/page.htm");
    page_.location.href = std::u16string(page.begin(), page.end());
    Host(true);
    // The relative name is resolved against the page's address in the same folder. The result is
    // the file's own URL, which is then streamed like an absolute one. Neither the browser nor the
    // page is asked for anything.
    EXPECT_EQ(recorder_.GetURL("linked.djvu", nullptr, true), NPERR_NO_ERROR);
    EXPECT_EQ(recorder_.Lines("NPP_NewStream"),
              std::vector<std::string>{"NPP_NewStream type=\"image/vnd.djvu\" url=\"" + url + "\" seekable=0"});
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u);
    EXPECT_TRUE(browser_.calls.empty());
    EXPECT_TRUE(page_.calls.empty());
}

TEST_F(InBrowserTest, WithATargetThePagesWindowOpensTheAddress) {
    page_.location.href = u"http://host/docs/page.htm";
    Host(true);
    EXPECT_EQ(recorder_.GetURL("next.djvu", "_blank", true), NPERR_NO_ERROR);
    EXPECT_EQ(recorder_.GetURL("/top.djvu", "frame1", true), NPERR_NO_ERROR);
    // A relative address is resolved against the page's folder, and one starting with "/" against
    // the host's root. Each target is passed on as the window name, with no features and
    // replace=0.
    EXPECT_EQ(page_.calls, (std::vector<std::string>{
                               "open http://host/docs/next.djvu name=_blank features=null replace=0",
                               "open http://host/top.djvu name=frame1 features=null replace=0"}));
    // When the page window fails to open, the error is reported as is. There is no fallback to the
    // browser and no streaming, even for "_self", and the control's address stays unset.
    page_.openResult = E_FAIL;
    EXPECT_EQ(recorder_.GetURL("http://other/x.djvu", "_self", true), NPERR_GENERIC_ERROR);
    EXPECT_TRUE(browser_.calls.empty());
    EXPECT_TRUE(recorder_.Lines("NPP_NewStream").empty());
    EXPECT_EQ(control_->Settings().address, std::nullopt);
}

TEST_F(InBrowserTest, WithoutThePagesWindowTheBrowserNavigates) {
    Host(false);
    struct Case {
        const char* target;
        std::deque<HRESULT> answers;
        NPError result;
        std::vector<std::string> calls;
    };
    const std::string tail = " post=empty headers=empty";
    // The fake browser takes one answer from navigateResults per Navigate call, and an empty queue
    // means success. A failure, or S_FALSE, on a named frame leads to one retry in a new window
    // (flags=1, "_blank"); a failure there ends the call with NPERR_GENERIC_ERROR. "_blank" and
    // "_new" open a new window directly, but only when written in lower case.
    const Case cases[] = {
        {"_blank", {}, NPERR_NO_ERROR, {"Navigate http://h/a.djvu flags=1 frame=_blank" + tail}},
        {"_new", {}, NPERR_NO_ERROR, {"Navigate http://h/a.djvu flags=1 frame=_new" + tail}},
        // Letter case counts in a browser: "_NEW" names a frame.
        {"_NEW", {}, NPERR_NO_ERROR, {"Navigate http://h/a.djvu flags=0 frame=_NEW" + tail}},
        // A frame that cannot be navigated falls back to a new window once.
        {"frame1", {E_FAIL}, NPERR_NO_ERROR,
         {"Navigate http://h/a.djvu flags=0 frame=frame1" + tail, "Navigate http://h/a.djvu flags=1 frame=_blank" + tail}},
        {"frame1", {E_FAIL, E_FAIL}, NPERR_GENERIC_ERROR,
         {"Navigate http://h/a.djvu flags=0 frame=frame1" + tail, "Navigate http://h/a.djvu flags=1 frame=_blank" + tail}},
        {"_blank", {E_FAIL}, NPERR_GENERIC_ERROR, {"Navigate http://h/a.djvu flags=1 frame=_blank" + tail}},
        {"_self", {S_FALSE, S_FALSE}, NPERR_GENERIC_ERROR,
         {"Navigate http://h/a.djvu flags=0 frame=_self" + tail, "Navigate http://h/a.djvu flags=1 frame=_blank" + tail}},
    };
    for (const Case& c : cases) {
        browser_.calls.clear();
        browser_.navigateResults = c.answers;
        EXPECT_EQ(recorder_.GetURL("http://h/a.djvu", c.target, true), c.result) << c.target;
        EXPECT_EQ(browser_.calls, c.calls) << c.target;
    }
    // No target and no address: nothing to stream, so the browser is asked.
    browser_.calls.clear();
    EXPECT_EQ(recorder_.GetURL("", nullptr, true), NPERR_NO_ERROR);
    EXPECT_EQ(browser_.calls, std::vector<std::string>{"Navigate  flags=0 frame=null" + tail});
    EXPECT_TRUE(recorder_.Lines("NPP_NewStream").empty());
    // Outside the no-instance case every request here passes an instance; without one, even a
    // browser-hosted control refuses.
    EXPECT_EQ(recorder_.GetURL("http://h/a.djvu", nullptr, false), NPERR_GENERIC_ERROR);
}

TEST_F(InBrowserTest, StatusGoesToTheBrowserAndAMovedPageIsRefreshed) {
    page_.location.href = u"http://host/docs/page.htm";
    Host(true);
    // The status bytes reach the browser unchanged.
    NPN_Status(Instance(), "\xD0\xA1\xD1\x82\xD1\x80. 2");   // UTF-8
    EXPECT_EQ(browser_.calls, std::vector<std::string>{"StatusText \xD0\xA1\xD1\x82\xD1\x80. 2"});

    // Reading the page's address for a relative link makes it the base.
    EXPECT_EQ(recorder_.GetURL("b.djvu", "_blank", true), NPERR_NO_ERROR);
    browser_.calls.clear();
    NPN_Status(Instance(), "same page");
    EXPECT_EQ(browser_.calls, std::vector<std::string>{"StatusText same page"});
    page_.location.href = u"http://host/docs/other.htm";
    browser_.calls.clear();
    NPN_Status(Instance(), "moved");
    // Once the page's address differs from the recorded base, the next status call first asks the
    // browser for Refresh2 0 and then sets the text.
    EXPECT_EQ(browser_.calls, (std::vector<std::string>{"Refresh2 0", "StatusText moved"}));
    browser_.calls.clear();
    // A null text becomes an empty status line; a null instance reaches no browser at all.
    NPN_Status(Instance(), nullptr);
    EXPECT_EQ(browser_.calls, std::vector<std::string>{"StatusText "});
    browser_.calls.clear();
    NPN_Status(nullptr, "nobody");
    EXPECT_TRUE(browser_.calls.empty());
}

}  // namespace
