// The browser functions the plug-in calls, in a host that is no browser.
#include <cstring>

#include "control/host/BrowserFunctions.h"
#include "tests/control/object/ControlFixture.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

class BrowserTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateWindow();
        recorder_.Clear();
    }
    TempDocuments documents_;
};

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
    const Case cases[] = {
        {"_SELF", true},    // same window outside a browser, in any case
        {"_top", true},
        {"_blank", false},  // a new window: nothing here changes
        {"frame1", false},
    };
    for (const auto& c : cases) {
        recorder_.Clear();
        ASSERT_EQ(PutText(1, nullptr), S_FALSE);
        recorder_.Clear();
        EXPECT_EQ(recorder_.GetURL(url.c_str(), c.target, true), NPERR_NO_ERROR) << c.target;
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
    EXPECT_EQ(recorder_.GetURL("http://host/page.htm", "_self", true), NPERR_NO_ERROR);
    EXPECT_TRUE(recorder_.Log().empty());
}

TEST_F(BrowserTest, ANullInstanceIsRefusedAndTheRestNeedsNoInstance) {
    EXPECT_EQ(recorder_.GetURL("file:///x.djvu", nullptr, false), NPERR_GENERIC_ERROR);
    EXPECT_TRUE(recorder_.Log().empty());
    EXPECT_EQ(recorder_.UserAgent(), "Mozilla/3.0 (compatible; MSIE 3.0; Windows NT)");
    NPNetscapeFuncs table = BrowserFunctionTable();
    EXPECT_EQ(table.version, 9);
    EXPECT_EQ(table.uagent(nullptr), recorder_.UserAgent());
    void* block = table.memalloc(64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 64);
    table.memfree(block);
    table.memfree(nullptr);
    // Outside a browser the status line is nobody's: nothing is touched.
    table.status(nullptr, "status");
    NPP_t record{};
    table.status(&record, "status");
    EXPECT_TRUE(recorder_.Log().empty());
}

}  // namespace
