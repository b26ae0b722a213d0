// The plug-in's notifications reaching the container's sinks as events.
#include "tests/control/object/ControlFixture.h"
#include "tests/control/object/EventSink.h"
#include "platform/window/MessageBox.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// Fixture that opens the control's window and fetches its event connection point before each test.
// Both recording sinks append to the one order_ vector, so a test can see which sink heard an
// event first.
class EventsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateWindow();
        // ASSERT aborts SetUp here, so no test body runs without a valid point_.
        ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point_.Out()), S_OK);
        // Clearing the recorder drops what the plug-in logged while the window was created, so
        // each test sees only its own lines.
        recorder_.Clear();
    }
    void TearDown() override {
        // The connection point reference is released before the base fixture's teardown runs.
        point_.Reset();
        ControlTest::TearDown();
    }
    // Advises one sink and returns its cookie. EXPECT rather than ASSERT lets the test go on, and
    // cookie starts at 0 in case Advise leaves it untouched.
    DWORD Connect(RecordingSink& sink) {
        DWORD cookie = 0;
        EXPECT_EQ(point_->Advise(&sink, &cookie), S_OK);
        return cookie;
    }

    ComPtr<IConnectionPoint> point_;
    std::vector<std::string> order_;
    // The sinks are declared after order_, so order_ already exists when their constructors take
    // its address.
    RecordingSink first_{"first", &order_};
    RecordingSink second_{"second", &order_};
};

// Event lines read as sink name, DISPID, lcid, flags, then the arguments. Here the lower-case
// "pagechange" still maps to DISPID 2 with the page as an I4, so event names are matched without
// regard to case.
TEST_F(EventsTest, EveryConnectedSinkGetsTheEventInSlotOrder) {
    DWORD a = Connect(first_);
    DWORD b = Connect(second_);
    // Cookies are slot numbers starting at 1, handed out in the order of connection.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    recorder_.FireEvent("pagechange", nullptr, 12, 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"first 2 lcid=1024 flags=1 (I4 12)",
                                                "second 2 lcid=1024 flags=1 (I4 12)"}));
    // The page from the event is also kept in the control's settings as text.
    EXPECT_EQ(control_->Settings().page, u"12");

    // An emptied slot is skipped and taken again by the next sink.
    order_.clear();
    // A second Unadvise of the same cookie fails with CONNECT_E_NOCONNECTION, so a slot is
    // released only once.
    EXPECT_EQ(point_->Unadvise(a), S_OK);
    EXPECT_EQ(point_->Unadvise(a), CONNECT_E_NOCONNECTION);
    // DISPID 3 carries the zoom text "150" as a string argument.
    recorder_.FireEvent("ZoomChange", "150", 0, 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"second 3 lcid=1024 flags=1 (\"150\")"}));
    // Reconnecting first_ gets cookie 1 again: the lowest free slot is reused instead of a new
    // number 3 being issued.
    EXPECT_EQ(Connect(first_), 1u);
    EXPECT_EQ(point_->Unadvise(1), S_OK);
    EXPECT_EQ(point_->Unadvise(2), S_OK);
    // After both Unadvise calls each sink's reference count is back to 0, so every connection held
    // exactly one reference.
    EXPECT_EQ(first_.refs.load(), 0u);
    EXPECT_EQ(second_.refs.load(), 0u);
}

TEST_F(EventsTest, EachNotificationBecomesItsEvent) {
    Connect(first_);
    struct Case {
        const char* name;
        const char* text;
        int value1;
        int value2;
        const char* event;   // null: no event
    };
    // Expected mode texts: value2 1 gives "BW", 0x10002 is cut to its low 16 bits (2) and gives
    // "BACK", and 5 gives an empty string. BackForwardChange joins both values, with 0xFFFF read
    // as a signed 16-bit -1 and 0x10002 cut to 2, into "-1,2". PageLoaded and unknown names raise
    // no event.
    const Case cases[] = {
        {"DisplayModeChange", nullptr, 0, 1, "first 4 lcid=1024 flags=1 (\"BW\")"},
        {"displaymodechange", nullptr, 0, 0x10002, "first 4 lcid=1024 flags=1 (\"BACK\")"},   // low 16 bits
        {"DisplayModeChange", nullptr, 0, 5, "first 4 lcid=1024 flags=1 (\"\")"},
        {"BackForwardChange", nullptr, 0xFFFF, 0x10002, "first 5 lcid=1024 flags=1 (\"-1,2\")"},
        {"ScrollEvent", "h", 0, 0, "first 6 lcid=1024 flags=1 (\"h\")"},
        {"LayoutChange", "\xD2\xE5\xEA\xF1\xF2", 0, 0, "first 10 lcid=1024 flags=1 (\"Текст\")"},   // ANSI 1251
        {"PageLoaded", "x", 1, 1, nullptr},
        {"SomethingElse", "x", 1, 1, nullptr},
    };
    for (const auto& c : cases) {
        // calls is cleared per case, so each check sees only that case's event.
        first_.calls.clear();
        recorder_.FireEvent(c.name, c.text, c.value1, c.value2);
        if (c.event)
            EXPECT_EQ(first_.calls, std::vector<std::string>{c.event}) << c.name;
        else
            EXPECT_TRUE(first_.calls.empty()) << c.name;
    }
    // The last DisplayModeChange (value 5) leaves mode empty, so the setting follows the latest
    // event.
    EXPECT_EQ(control_->Settings().mode, u"");
    EXPECT_EQ(control_->Settings().backForward, u"-1,2");
    EXPECT_EQ(control_->Settings().layout, u"Текст");
}

// FireError reaches the sink as DISPID 9 and also becomes what GetLastDjVuError returns.
TEST_F(EventsTest, AnErrorBecomesTheLastErrorAndPlugInError) {
    Connect(first_);
    recorder_.FireError("bad page");
    EXPECT_EQ(first_.calls, (std::vector<std::string>{"first 9 lcid=1024 flags=1 (\"bad page\")"}));
    Bstr last;
    EXPECT_EQ(control_->GetLastDjVuError(last.Out()), S_OK);
    EXPECT_EQ(last.view(), u"bad page");
}

TEST_F(EventsTest, AHyperlinkIsFollowedAsTheSinksLeaveIt) {
    Connect(first_);
    Connect(second_);
    // The first sink rewrites the address; the second sees the rewrite.
    first_.action = [](DISPID, DISPPARAMS* params) {
        // rgvarg holds the arguments last-first. With four by-reference arguments, index 3 is the
        // flag and index 2 the address. The old BSTR is freed before a new one is stored through
        // the pointer.
        BSTR* url = params->rgvarg[2].pbstrVal;
        SysFreeString(*url);
        *url = SysAllocString(u"http://rewritten/");
    };
    // A last argument of 1 starts the flag TRUE. The sinks run in slot order, each seeing what the
    // one before it left.
    recorder_.FireComplexEvent("hyperlinkclickevent", "http://a/", "_self", "note", 1);
    EXPECT_EQ(order_, (std::vector<std::string>{
                          "first 8 lcid=1024 flags=1 (&TRUE, &\"http://a/\", &\"_self\", &\"note\")",
                          "second 8 lcid=1024 flags=1 (&TRUE, &\"http://rewritten/\", &\"_self\", &\"note\")"}));
    // djvup_DoHyperlink gets the rewritten address, so it is called after every sink and reads the
    // by-reference values back.
    EXPECT_EQ(recorder_.Lines("djvup_DoHyperlink"),
              (std::vector<std::string>{"djvup_DoHyperlink \"http://rewritten/\" \"_self\" \"note\""}));

    // A flag whose low byte is 0 starts false, and a sink may turn it on.
    recorder_.Clear();
    first_.action = nullptr;
    // 0x100 has a low byte of 0, so the flag starts false. With no sink setting it, the link is
    // not followed.
    recorder_.FireComplexEvent("HyperlinkClickEvent", "http://a/", nullptr, nullptr, 0x100);
    EXPECT_TRUE(recorder_.Lines("djvup_DoHyperlink").empty());
    second_.action = [](DISPID, DISPPARAMS* params) { *params->rgvarg[3].pboolVal = VARIANT_TRUE; };
    recorder_.FireComplexEvent("HyperlinkClickEvent", "http://a/", nullptr, nullptr, 0);
    // A null target and a null note reach the plug-in as null.
    EXPECT_EQ(recorder_.Lines("djvup_DoHyperlink"), (std::vector<std::string>{"djvup_DoHyperlink \"http://a/\" null null"}));

    // A sink cancels; other names are ignored.
    recorder_.Clear();
    // second_ runs last, so its VARIANT_FALSE overrides the TRUE the event started with.
    second_.action = [](DISPID, DISPPARAMS* params) { *params->rgvarg[3].pboolVal = VARIANT_FALSE; };
    recorder_.FireComplexEvent("HyperlinkClickEvent", "http://a/", nullptr, nullptr, 1);
    // Only the hyperlink click name, in any case, leads to a DoHyperlink call.
    recorder_.FireComplexEvent("OtherEvent", "http://a/", nullptr, nullptr, 1);
    EXPECT_TRUE(recorder_.Lines("djvup_DoHyperlink").empty());
}

TEST_F(EventsTest, APasswordRequestIsAnsweredByTheSinksPuts) {
    // Without a put nothing is supplied.
    Connect(first_);
    // With one sink and no put, the answer's number is 0.
    EXPECT_EQ(recorder_.FirePassword("http://a/x.djvu", 2), "0  ");
    ASSERT_EQ(first_.calls.size(), 1u);
    std::string firstCall = first_.calls[0];
    // rfind(prefix, 0) == 0 is a prefix test. The event is DISPID 11 with the address first and
    // then two I4 arguments, the last being the number passed to FirePassword.
    EXPECT_EQ(firstCall.rfind("first 11 lcid=1024 flags=1 (\"http://a/x.djvu\", I4 ", 0), 0u) << firstCall;
    EXPECT_NE(firstCall.find(", I4 2)"), std::string::npos);

    // A sink that puts the credentials answers with the size of the sink array.
    Connect(second_);
    CDjVuCtl* control = control_;
    second_.action = [control](DISPID, DISPPARAMS*) {
        Bstr user(u"ivan");
        Bstr password(u"секрет");
        control->put_UserId(user.get());
        control->put_Password(password.get());
    };
    first_.calls.clear();
    recorder_.Clear();
    EXPECT_EQ(recorder_.FirePassword("http://a/x.djvu", 3), "2  ");
    // Each put is forwarded as a SetProperty under an upper-case name, with the text passed as
    // narrow bytes.
    EXPECT_EQ(recorder_.Lines("djvup_SetProperty"),
              (std::vector<std::string>{
                  "djvup_SetProperty \"USERID\" instance=live text=\"ivan\" real=0 i32=0 i16=0 flag=0",
                  "djvup_SetProperty \"PASSWORD\" instance=live text=\"\xF1\xE5\xEA\xF0\xE5\xF2\" real=0 i32=0 i16=0 flag=0"}));
    // Every request of one control carries the same identity.
    ASSERT_EQ(first_.calls.size(), 1u);
    // identity drops the final ", I4 n" argument. The I4 left over is compared between two
    // requests, so it must stay the same across calls.
    auto identity = [](const std::string& call) { return call.substr(0, call.rfind(", I4 ")); };
    EXPECT_EQ(identity(first_.calls[0]).substr(identity(first_.calls[0]).find("I4")),
              identity(firstCall).substr(identity(firstCall).find("I4")));
    // credentialsSupplied stays false after the request even though both credentials were put.
    EXPECT_FALSE(control_->Settings().credentialsSupplied);
}

TEST_F(EventsTest, ASinkMayDisconnectOrReleaseDuringAnEvent) {
    DWORD cookie = Connect(first_);
    Connect(second_);
    IConnectionPoint* point = point_.get();
    // first_ unadvises its own cookie from inside its own Invoke.
    first_.action = [point, cookie](DISPID, DISPPARAMS*) { point->Unadvise(cookie); };
    recorder_.FireEvent("PageChange", nullptr, 1, 0);
    EXPECT_EQ(order_.size(), 2u);   // the second sink still hears this one
    order_.clear();
    recorder_.FireEvent("PageChange", nullptr, 2, 0);
    // From the next event on, only second_ hears.
    EXPECT_EQ(order_, (std::vector<std::string>{"second 2 lcid=1024 flags=1 (I4 2)"}));
}

TEST_F(EventsTest, AFileThatCannotBeOpenedIsReportedAndTheInstanceStartsAfresh) {
    FakeDialogs dialogs;
    // The fake service is installed only around PutText, so the failure dialog is captured rather
    // than shown, and it is reset to nullptr straight after.
    platform::SetMessageBoxService(&dialogs);
    ASSERT_EQ(PutText(1, u"file:///Z:/no/such/file.djvu"), S_OK);
    platform::SetMessageBoxService(nullptr);
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].text, "Z:/no/such/file.djvu");
    EXPECT_EQ(dialogs.Log()[0].title, "Failed to open");
    // After the failure the old instance is destroyed and a new one is created with the DjVu type
    // and then given a zero-sized window.
    EXPECT_EQ(InstanceLines(), (std::vector<std::string>{
                                   "NPP_Destroy pdata=ours",
                                   "NPP_New type=\"image/vnd.djvu\" mode=1 argc=0 ends=null saved=null",
                                   "NPP_SetWindow window=set x=0 y=0 width=0 height=0"}));
}

}  // namespace
