// A plug-in that misbehaves: it re-enters the control from inside its
// stream calls, calls back for a control that is gone, or has a sink let
// the control go in the middle of an event. The control stays alive and
// consistent; run under AddressSanitizer, nothing is read after it is freed.
//
// It also refuses data or lies about how much it took, calls back with null
// or foreign instance records, and frees memory it does not own: nothing
// of that reaches past a buffer or frees a block twice.
#include <cstring>

#include "control/host/BrowserFunctions.h"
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

TEST_F(HostilePluginTest, RefusedOrMisreportedWritesNeverRunPastTheDocument) {
    std::string document = TempDocuments::Url(documents_.Make("refused.djvu", 10000));
    std::u16string address(document.begin(), document.end());
    struct Case {
        const char* key;
        const char* answer;
        std::uint32_t offset;   // what the control counts as taken in the end
    };
    const Case cases[] = {
        {"Write", "-1", 0},           // every chunk refused
        {"Write", "100000", 10000},   // claims more than it was offered
        {"Write", "1000", 10000},     // takes less at a time
        {"WriteReady", "-5", 10000},  // a negative readiness
        {"WriteReady", "0", 10000},
    };
    CreateWindow();
    for (const Case& c : cases) {
        recorder_.Clear();
        recorder_.Answer(c.key, c.answer);
        ASSERT_EQ(PutText(1, nullptr), S_FALSE);
        ASSERT_EQ(PutText(1, address.c_str()), S_OK) << c.key << "=" << c.answer;
        const auto& documents = control_->Streams().Documents();
        ASSERT_FALSE(documents.empty());
        EXPECT_EQ(documents.back()->offset, c.offset) << c.key << "=" << c.answer;
        // No write ever reaches beyond the file.
        for (const auto& line : recorder_.Lines("NPP_Write ")) {
            long offset = 0, length = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "NPP_Write offset=%ld len=%ld", &offset, &length), 2) << line;
            EXPECT_GE(offset, 0) << line;
            EXPECT_LE(offset + length, 10000) << line;
        }
        EXPECT_EQ(recorder_.Lines("NPP_DestroyStream").size(), 1u) << c.key << "=" << c.answer;
    }
}

TEST_F(HostilePluginTest, FreeingMemoryItDoesNotHoldChangesNothing) {
    NPNetscapeFuncs table = BrowserFunctionTable();
    char onStack[16] = "host";
    table.memfree(onStack);
    auto* foreign = static_cast<char*>(std::malloc(8));
    table.memfree(foreign);   // never came from NPN_MemAlloc: still the caller's
    foreign[0] = 'x';
    std::free(foreign);
    auto* block = static_cast<char*>(table.memalloc(64));
    ASSERT_NE(block, nullptr);
    table.memfree(block + 8);   // the inside of a block is no block
    std::memset(block, 1, 64);
    table.memfree(block);
    table.memfree(block);   // a second free is ignored
    table.memfree(nullptr);
    EXPECT_STREQ(onStack, "host");
}

TEST_F(HostilePluginTest, SavedDataHandedOverBelongsToTheHost) {
    CreateWindow();
    recorder_.Answer("save", "32");
    ASSERT_EQ(PutText(1, nullptr), S_FALSE);   // the instance is made again; the old one saves 32 bytes
    NPSavedData* saved = library_.SharedSavedData();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->len, 32);
    // The plug-in frees what it handed over: the host's copy stays whole.
    NPNetscapeFuncs table = BrowserFunctionTable();
    void* buffer = saved->buf;
    table.memfree(buffer);
    table.memfree(saved);
    ASSERT_EQ(library_.SharedSavedData(), saved);
    EXPECT_EQ(static_cast<const char*>(saved->buf)[31], 'S');
    recorder_.Clear();
    ASSERT_EQ(PutText(1, nullptr), S_FALSE);
    EXPECT_EQ(recorder_.Lines("NPP_New ").size(), 1u);
    EXPECT_NE(recorder_.Lines("NPP_New ").front().find("saved=32"), std::string::npos);

    // A length beyond its buffer is cut to the buffer; a buffer that is no
    // block of the plug-in's is not kept; a record of the plug-in's own that
    // is no block is copied and left alone.
    auto* lying = static_cast<NPSavedData*>(table.memalloc(sizeof(NPSavedData)));
    lying->len = 1 << 20;
    lying->buf = table.memalloc(16);
    library_.ReplaceSharedSavedData(lying);
    ASSERT_NE(library_.SharedSavedData(), nullptr);
    EXPECT_EQ(library_.SharedSavedData()->len, 16);
    static char fixed[8] = "fixed";
    NPSavedData onStack{8, fixed};
    library_.ReplaceSharedSavedData(&onStack);
    ASSERT_NE(library_.SharedSavedData(), nullptr);
    EXPECT_NE(library_.SharedSavedData(), &onStack);
    EXPECT_EQ(library_.SharedSavedData()->buf, nullptr);
    EXPECT_EQ(library_.SharedSavedData()->len, 0);
    EXPECT_STREQ(fixed, "fixed");
    library_.ReplaceSharedSavedData(nullptr);
    EXPECT_EQ(library_.SharedSavedData(), nullptr);
}

TEST_F(HostilePluginTest, CallbacksWithNullOrForeignRecordsOrArgumentsAreIgnored) {
    CreateWindow();
    RecordingSink sink("sink");
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    NPP_t foreign{};
    foreign.ndata = reinterpret_cast<void*>(0x1234);   // no host record: never read
    for (NPP instance : {static_cast<NPP>(nullptr), &foreign}) {
        VelloraEventCallback(instance, "PageChange", nullptr, 0, 0, 5, 0);
        VelloraErrorCallback(instance, "error");
        VelloraComplexEventCallback(instance, "HyperlinkClickEvent", "http://a/", nullptr, nullptr, 0, 0, 0, 0, 0, 1);
        DjvupPasswordRequest request{};
        std::uint32_t supplied = 7;
        VelloraPasswordCallback(instance, &request, &supplied);
        EXPECT_EQ(supplied, 0u);
        EXPECT_EQ(NPN_GetURL(instance, "file:///x.djvu", nullptr), NPERR_GENERIC_ERROR);
        NPN_Status(instance, "status");
    }
    // The control's own record with null arguments.
    recorder_.Clear();
    recorder_.FireEvent(nullptr, nullptr, 1, 2);
    recorder_.FireEvent("ZoomChange", nullptr, 0, 0);
    recorder_.FireError(nullptr);
    recorder_.FireComplexEvent(nullptr, nullptr, nullptr, nullptr, 1);
    recorder_.FireComplexEvent("HyperlinkClickEvent", nullptr, nullptr, nullptr, 1);
    NPP own = const_cast<NPP>(&control_->Instance().record);
    std::uint32_t supplied = 7;
    VelloraPasswordCallback(own, nullptr, &supplied);
    EXPECT_EQ(supplied, 0u);
    VelloraPasswordCallback(own, nullptr, nullptr);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"sink 3 lcid=1024 flags=1 (null)",
                                                     "sink 8 lcid=1024 flags=1 (&TRUE, &null, &null, &null)"}));
    EXPECT_EQ(recorder_.Lines("djvup_DoHyperlink"), std::vector<std::string>{"djvup_DoHyperlink null null null"});
    point->Unadvise(cookie);
}

TEST_F(HostilePluginTest, ASinkThatReplacesTheDocumentDuringAnEventLeavesAWorkingControl) {
    std::string first = TempDocuments::Url(documents_.Make("first.djvu", 100));
    std::string second = TempDocuments::Url(documents_.Make("second.djvu", 200));
    CreateWindow();
    std::u16string firstAddress(first.begin(), first.end());
    ASSERT_EQ(PutText(1, firstAddress.c_str()), S_OK);
    RecordingSink sink("sink");
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    std::u16string secondAddress(second.begin(), second.end());
    CDjVuCtl* control = control_;
    bool replaced = false;
    sink.action = [&](DISPID, DISPPARAMS*) {
        if (replaced) return;
        replaced = true;
        Bstr value(secondAddress);
        control->put_SRC(value.get());   // the plug-in's instance goes while its callback runs
    };
    recorder_.Clear();
    recorder_.FireEvent("PageChange", nullptr, 2, 0);
    auto log = InstanceLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "NPP_Destroy pdata=ours");
    EXPECT_EQ(log[1].rfind("NPP_New ", 0), 0u) << log[1];
    EXPECT_EQ(recorder_.Lines("NPP_DestroyStream"),
              std::vector<std::string>{"NPP_DestroyStream url=\"" + second + "\" reason=0"});
    EXPECT_EQ(control_->Settings().address, secondAddress);
    // The new instance's notifications reach the sink as before.
    recorder_.FireEvent("PageChange", nullptr, 3, 0);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"sink 2 lcid=1024 flags=1 (I4 2)", "sink 2 lcid=1024 flags=1 (I4 3)"}));
    point->Unadvise(cookie);
}

}  // namespace
