// A plug-in that misbehaves: it re-enters the control from inside its
// stream calls, calls back for a control that is gone, or has a sink let
// the control go in the middle of an event. The control stays alive and
// consistent; run under AddressSanitizer, nothing is read after it is freed.
#include "tests/control/object/ControlFixture.h"
#include "tests/control/object/EventSink.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

class HostilePluginTest : public ControlTest {
protected:
    TempDocuments documents_;
};

TEST_F(HostilePluginTest, ReplacingTheDocumentFromInsideAWriteStopsTheOldStream) {
    std::string first = TempDocuments::Url(documents_.Make("first.djvu", 10000));
    std::string second = TempDocuments::Url(documents_.Make("second.djvu", 100));
    CreateWindow();
    recorder_.Clear();
    recorder_.Answer("reenter:url", second);
    recorder_.Answer("reenter:target", "_self");
    std::u16string address(first.begin(), first.end());
    ASSERT_EQ(PutText(1, address.c_str()), S_OK);
    auto log = recorder_.Lines("NPP_");
    // The first write of the first document replaces it; the old stream gets
    // nothing more, the new one arrives whole.
    std::vector<std::string> expected = {
        "NPP_NewStream type=\"image/vnd.djvu\" url=\"" + first + "\" seekable=0",
        "NPP_WriteReady",
        "NPP_Write offset=0 len=4096 first=0",
        "NPP_Destroy pdata=ours",
    };
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), expected);
    EXPECT_EQ(log.back(), "NPP_DestroyStream url=\"" + second + "\" reason=0");
    for (const auto& line : log) EXPECT_EQ(line.find("NPP_Write offset=4096"), std::string::npos) << line;
    EXPECT_EQ(control_->Settings().address, std::u16string(second.begin(), second.end()));
}

TEST_F(HostilePluginTest, AStreamOpenedFromInsideAWriteLeavesTheFirstIntact) {
    std::string first = TempDocuments::Url(documents_.Make("first.djvu", 10000));
    std::string nested = TempDocuments::Url(documents_.Make("nested.djvu", 5000));
    CreateWindow();
    recorder_.Clear();
    recorder_.Answer("reenter:url", nested);
    std::u16string address(first.begin(), first.end());
    ASSERT_EQ(PutText(1, address.c_str()), S_OK);
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
              (std::vector<std::string>{"NPP_DestroyStream url=\"" + nested + "\" reason=0",
                                        "NPP_DestroyStream url=\"" + first + "\" reason=0"}));
    EXPECT_EQ(control_->Streams().Documents().front()->offset, 10000u);
    EXPECT_EQ(control_->Streams().Documents().back()->offset, 5000u);
}

TEST_F(HostilePluginTest, CallbacksForAControlThatIsGoneAreIgnored) {
    CreateWindow();
    RecordingSink sink("sink");
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    point.Reset();
    control_->Release();
    control_ = nullptr;
    EXPECT_EQ(sink.refs.load(), 0u);
    // The recorder still holds the gone control's instance record.
    recorder_.FireEvent("PageChange", nullptr, 3, 0);
    recorder_.FireError("late");
    recorder_.FireComplexEvent("HyperlinkClickEvent", "http://a/", nullptr, nullptr, 1);
    EXPECT_EQ(recorder_.FirePassword("http://a/", 1), "0  ");
    EXPECT_EQ(recorder_.GetURL("file:///x.djvu", nullptr, true), NPERR_GENERIC_ERROR);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(recorder_.Lines("djvup_DoHyperlink").empty());
}

TEST_F(HostilePluginTest, ASinkMayLetTheControlGoDuringAnEvent) {
    CreateWindow();
    RecordingSink sink("sink");
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    point.Reset();
    CDjVuCtl** control = &control_;
    sink.action = [control](DISPID, DISPPARAMS*) {
        if (*control) {
            CDjVuCtl* last = *control;
            *control = nullptr;
            last->Release();
        }
    };
    long before = CDjVuCtl::LiveObjects();
    recorder_.FireComplexEvent("HyperlinkClickEvent", "http://a/", "_self", nullptr, 1);
    // The link is still followed for the event that was under way, then the
    // control goes.
    EXPECT_EQ(recorder_.Lines("djvup_DoHyperlink").size(), 1u);
    EXPECT_EQ(CDjVuCtl::LiveObjects(), before - 1);
    recorder_.FireEvent("PageChange", nullptr, 3, 0);
    EXPECT_EQ(sink.calls.size(), 1u);
}

}  // namespace
