// The methods of IDjVuCtl, each seen as the plug-in export it calls.
#include <sys/stat.h>

#include "tests/control/object/ControlFixture.h"
#include "tests/control/object/EventSink.h"
#include "platform/window/MessageBox.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// Fixture that connects one sink before each test, so tests can check which methods raise events
// as well as which exports they call.
class MethodsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateWindow();
        ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point_.Out()), S_OK);
        ASSERT_EQ(point_->Advise(&sink_, &cookie_), S_OK);
        recorder_.Clear();
    }
    void TearDown() override {
        // The sink is unadvised while point_ is still held, then the point is released.
        point_->Unadvise(cookie_);
        point_.Reset();
        ControlTest::TearDown();
    }
    // The plug-in calls of the private exports, in order.
    std::vector<std::string> Calls() const { return recorder_.Lines("djvup_"); }

    ComPtr<IConnectionPoint> point_;
    // Unlike the events fixture, this sink has no shared order vector and records only into its
    // own calls.
    RecordingSink sink_{"sink"};
    DWORD cookie_ = 0;
    // Provides the real files and folder that the SaveAs test checks targets against.
    TempDocuments documents_;
};

TEST_F(MethodsTest, CommandsCallTheirExports) {
    struct Case {
        std::function<HRESULT(CDjVuCtl&)> call;
        const char* line;
    };
    // Each case expects exactly one plug-in line. ShowMagnifier passes -1 as 0 and 2 as 1.
    // HighlightTerm passes its term as narrow bytes and its -1 as 0.
    const Case cases[] = {
        {[](CDjVuCtl& c) { return c.CmdHelp(); }, "djvup_OpenDlgCommand \"CmdHelp\""},
        {[](CDjVuCtl& c) { return c.CmdPageInfo(); }, "djvup_OpenDlgCommand \"CmdPageInfo\""},
        {[](CDjVuCtl& c) { return c.CmdSavePageAs(); }, "djvup_OpenDlgCommand \"CmdSavePageAs\""},
        {[](CDjVuCtl& c) { return c.CmdSaveDocAs(); }, "djvup_OpenDlgCommand \"CmdSaveDocAs\""},
        {[](CDjVuCtl& c) { return c.CmdFind(); }, "djvup_OpenDlgCommand \"CmdFind\""},
        {[](CDjVuCtl& c) { return c.CmdExportToFile(); }, "djvup_OpenDlgCommand \"CmdExportToFile\""},
        {[](CDjVuCtl& c) { return c.CmdPrint(); }, "djvup_OpenDlgCommand \"CmdPrint\""},
        {[](CDjVuCtl& c) { return c.CmdPreferences(); }, "djvup_OpenDlgCommand \"CmdPreferences\""},
        {[](CDjVuCtl& c) { return c.CmdAboutDjVu(); }, "djvup_OpenDlgCommand \"CmdAboutDjVu\""},
        {[](CDjVuCtl& c) { return c.ScrollImage(-3, 7); }, "djvup_ScrollImage dx=-3 dy=7"},
        {[](CDjVuCtl& c) { return c.NavView(-2); }, "djvup_NavView -2"},
        {[](CDjVuCtl& c) { return c.CopySelectedText(); }, "djvup_CopySelectedText"},
        {[](CDjVuCtl& c) { return c.SelectAllText(); }, "djvup_SelectedAllText"},
        {[](CDjVuCtl& c) { return c.UnSelectText(); }, "djvup_UnSelectText"},
        {[](CDjVuCtl& c) { return c.CopyImage(); }, "djvup_CopyImage"},
        {[](CDjVuCtl& c) { return c.AddHighlightRect(1, 2, 3, 4, 0xFF); }, "djvup_AddHighlightRect 1 2 3 4 colour=255"},
        {[](CDjVuCtl& c) { return c.RemoveAllHighlightRect(); }, "djvup_ClearHighlightRects"},
        {[](CDjVuCtl& c) { return c.RestoreDefaults(); }, "djvup_RestoreDefaults"},
        {[](CDjVuCtl& c) { return c.ClearCache(); }, "djvup_ClearCache"},
        {[](CDjVuCtl& c) { return c.ShowMagnifier(-1); }, "djvup_ShowMagnifier 0"},
        {[](CDjVuCtl& c) { return c.ShowMagnifier(2); }, "djvup_ShowMagnifier 1"},
        {[](CDjVuCtl& c) {
             Bstr term(u"слово");
             return c.HighlightTerm(term.get(), -1, 1, 0, 0x00FF00);
         },
         "djvup_SearchText \"\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\" 0 1 0 colour=65280"},
    };
    // Clearing the recorder per case keeps each check to one method's calls.
    for (const auto& c : cases) {
        recorder_.Clear();
        EXPECT_EQ(c.call(*control_), S_OK) << c.line;
        EXPECT_EQ(Calls(), std::vector<std::string>{c.line});
    }
    // No command raises an event.
    EXPECT_TRUE(sink_.calls.empty());
}

TEST_F(MethodsTest, DocumentQueriesPassThePluginsAnswers) {
    recorder_.Answer("GetDocPagesCount", "7");
    recorder_.Answer("GetDocFormatVersion", "25");
    recorder_.Answer("GetPageResolution", "300");
    recorder_.Answer("GetPageLength", "65535");   // 16 bits: -1, sign-extended
    recorder_.Answer("GetPageWidth", "-2");
    LONG pages = 0, length = 0, width = 0;
    SHORT version = 0, dpi = 0;
    EXPECT_EQ(control_->GetDocPagesCount(&pages), S_OK);
    EXPECT_EQ(control_->GetDocFormatVersion(&version), S_OK);
    EXPECT_EQ(control_->GetPageResolution(&dpi), S_OK);
    EXPECT_EQ(control_->GetPageLength(&length), S_OK);
    EXPECT_EQ(control_->GetPageWidth(&width), S_OK);
    EXPECT_EQ(pages, 7);
    EXPECT_EQ(version, 25);
    EXPECT_EQ(dpi, 300);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(width, -2);
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(control_->GetDocPagesCount(nullptr), E_POINTER);
    // type starts as a non-null dummy, so the check proves the method wrote null.
    BSTR type = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(control_->GetDocType(&type), S_OK);
    EXPECT_EQ(type, nullptr);   // the recorder stores nothing; the out pointer was cleared first
}

TEST_F(MethodsTest, DocInfoNeedsMoreThanOnePage) {
    recorder_.Answer("GetDocPagesCount", "1");
    // With one page, CmdDocInfo only asks for the count and reports through event 9 instead of
    // opening the dialog.
    EXPECT_EQ(control_->CmdDocInfo(), S_OK);
    EXPECT_EQ(Calls(), std::vector<std::string>{"djvup_GetDocPagesCount"});
    EXPECT_EQ(sink_.calls,
              std::vector<std::string>{"sink 9 lcid=1024 flags=1 (\"No Doc information for sigle page document\")"});
    recorder_.Clear();
    recorder_.Answer("GetDocPagesCount", "2");
    EXPECT_EQ(control_->CmdDocInfo(), S_OK);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"djvup_GetDocPagesCount", "djvup_OpenDlgCommand \"CmdDocInfo\""}));
}

TEST_F(MethodsTest, SaveAsChecksTheExtensionThenTheTarget) {
    std::string readOnly = documents_.Make("locked.djvu", 1);
    ::chmod(readOnly.c_str(), 0444);
    // Paths carry a "Z:" prefix, and the plug-in is expected to receive the same name unchanged.
    std::string folder = "Z:" + documents_.Folder();
    struct Case {
        std::string name;
        const char* error;   // null: the plug-in is called
    };
    // The extension is compared without regard to case, and .djv passes too. A last dot inside a
    // folder name does not count. A target that exists, or whose folder is missing, fails after
    // the extension check.
    const Case cases[] = {
        {folder + "/new.DJVU", nullptr},
        {folder + "/new.djv", nullptr},
        {folder + "/noext", "Invalid file extension"},
        {folder + "/x.pdf", "Invalid file extension"},
        {folder + "/dir.djvu/noext", "Invalid file extension"},   // the last dot is in a folder's name
        {"Z:" + readOnly, "Invalid path or file exsisting"},
        {folder + "/missing/new.djvu", "Invalid path or file exsisting"},
    };
    for (const auto& c : cases) {
        recorder_.Clear();
        sink_.calls.clear();
        std::u16string wide = ToWide(CP_UTF8, c.name).value();
        Bstr name(wide);
        Bstr type(u"bundled");
        // SaveAs returns S_OK in every case, and refusals show only as event 9.
        EXPECT_EQ(control_->SaveAs(name.get(), type.get()), S_OK);
        if (c.error) {
            EXPECT_TRUE(Calls().empty()) << c.name;
            EXPECT_EQ(sink_.calls, std::vector<std::string>{"sink 9 lcid=1024 flags=1 (\"" + std::string(c.error) + "\")"});
        } else {
            EXPECT_EQ(Calls(), std::vector<std::string>{"djvup_SaveAs \"" + c.name + "\" type=\"bundled\""});
            EXPECT_TRUE(sink_.calls.empty()) << c.name;
        }
    }
    // Exporting checks only the target and says nothing when it fails.
    recorder_.Clear();
    sink_.calls.clear();
    Bstr locked(ToWide(CP_UTF8, "Z:" + readOnly).value());
    Bstr fresh(ToWide(CP_UTF8, folder + "/page.png").value());
    // A locked target and a null name give neither a plug-in call nor an event. Only the fresh
    // path is exported.
    EXPECT_EQ(control_->ExportImageAs(locked.get(), nullptr), S_OK);
    EXPECT_EQ(control_->ExportImageAs(nullptr, nullptr), S_OK);
    EXPECT_EQ(control_->ExportImageAs(fresh.get(), nullptr), S_OK);
    EXPECT_EQ(Calls(), std::vector<std::string>{"djvup_ExportImageAs \"" + folder + "/page.png\""});
    EXPECT_TRUE(sink_.calls.empty());
}

TEST_F(MethodsTest, PrintDocToCodesZoomAndOptions) {
    struct Case {
        const char16_t* zoom;
        const char16_t* option;
        const char* line;
    };
    // "Current Zoom" and "CURRENTZOOM" both give zoom 2 and the original-size names give 1.
    // Options add bits: anno 1, header 2, footer 4, so footer and header give 6 and all three give
    // 7.
    const Case cases[] = {
        {u"Current Zoom", u"anno", "djvup_PrintDocTo 0 1 3 2 \"lp\" 1"},
        {u"CURRENTZOOM", u"HEADER", "djvup_PrintDocTo 0 1 3 2 \"lp\" 2"},
        {u"Orig. Size", u"footer,header", "djvup_PrintDocTo 0 1 3 1 \"lp\" 6"},
        {u"original size", u"annoheaderfooter", "djvup_PrintDocTo 0 1 3 1 \"lp\" 7"},
        {u" current zoom", nullptr, "djvup_PrintDocTo 0 1 3 0 \"lp\" 0"},   // no trimming
        {nullptr, u"", "djvup_PrintDocTo 0 1 3 0 \"lp\" 0"},
    };
    Bstr printer(u"lp");
    for (const auto& c : cases) {
        recorder_.Clear();
        // A null zoom or option is passed as a null BSTR, and gives 0.
        Bstr zoom = c.zoom ? Bstr(c.zoom) : Bstr();
        Bstr option = c.option ? Bstr(c.option) : Bstr();
        EXPECT_EQ(control_->PrintDocTo(1, 3, zoom.get(), printer.get(), option.get()), S_OK);
        EXPECT_EQ(Calls(), std::vector<std::string>{c.line});
    }
    // Without a printer name the user is told, and it prints all the same.
    FakeDialogs dialogs;
    platform::SetMessageBoxService(&dialogs);
    recorder_.Clear();
    // A missing printer shows one message, then "" is passed as the printer name.
    EXPECT_EQ(control_->PrintDocTo(2, 2, nullptr, nullptr, nullptr), S_OK);
    platform::SetMessageBoxService(nullptr);
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"Printer Name == NULL"});
    EXPECT_EQ(Calls(), std::vector<std::string>{"djvup_PrintDocTo 0 2 2 0 \"\" 0"});
}

TEST_F(MethodsTest, RotateByIsARotatePut) {
    Bstr angle(u"90");
    EXPECT_EQ(control_->RotateBy(angle.get()), S_OK);
    // RotateBy goes to the plug-in as a SetProperty of "Rotate" and is also kept in the settings.
    EXPECT_EQ(Calls(), std::vector<std::string>{
                           "djvup_SetProperty \"Rotate\" instance=live text=\"90\" real=0 i32=0 i16=0 flag=0"});
    EXPECT_EQ(control_->Settings().rotate, u"90");
}

// Without a plug-in every method succeeds and the queries answer zero.
class MethodsWithoutPlugin : public TempRegistry {};

TEST_F(MethodsWithoutPlugin, SucceedAndCallNothing) {
    // The environment points at a plug-in variant that is not there, so the control has no exports
    // to call.
    TestPluginEnvironment environment(BesidePlugin("missing_variant"));
    PluginLibrary library(environment);
    // The control is made with new and freed through Release, not delete.
    auto* control = new CDjVuCtl(library);
    LONG pages = 5;
    EXPECT_EQ(control->GetDocPagesCount(&pages), S_OK);
    // pages starts at 5 and comes back 0, so the query writes zero instead of leaving the out
    // value alone.
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(control->CmdPrint(), S_OK);
    EXPECT_EQ(control->ScrollImage(1, 1), S_OK);
    Bstr last;
    EXPECT_EQ(control->GetLastDjVuError(last.Out()), S_OK);
    // With no plug-in the last error is a null BSTR.
    EXPECT_TRUE(last.IsNull());
    control->Release();
}

}  // namespace

namespace {

// A late-binding container: names to DISPIDs, then Invoke with the
// arguments last-first.
TEST_F(MethodsTest, MethodsAreFoundByNameAndInvokedWithReversedArguments) {
    // GetIDsOfNames matches without regard to case, since "scrollimage" finds 59. Properties such
    // as SRC share the same DISPID space.
    auto id = [&](const char16_t* name) {
        OLECHAR* names[] = {const_cast<OLECHAR*>(name)};
        DISPID found = 0;
        EXPECT_EQ(control_->GetIDsOfNames(GUID_NULL, names, 1, 0, &found), S_OK) << ToNarrow(CP_UTF8, name).value();
        return found;
    };
    EXPECT_EQ(id(u"scrollimage"), 59);
    EXPECT_EQ(id(u"GetDocPagesCount"), 26);
    EXPECT_EQ(id(u"RotateBy"), 78);
    EXPECT_EQ(id(u"SRC"), 1);

    // rgvarg runs last-first, so arguments[0] is dy and arguments[1] is dx.
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[0].vt = VT_I4;   // dy, the last
    arguments[0].lVal = 7;
    arguments[1].vt = VT_BSTR;   // dx, converted from text
    arguments[1].bstrVal = SysAllocString(u"-3");
    DISPPARAMS params{arguments, nullptr, 2, 0};
    // The BSTR "-3" is converted to the integer dx before ScrollImage is called.
    EXPECT_EQ(control_->Invoke(59, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Calls(), std::vector<std::string>{"djvup_ScrollImage dx=-3 dy=7"});

    // Wrong count and a value that does not convert are refused before any call.
    recorder_.Clear();
    // One argument for a two-parameter method gives DISP_E_BADPARAMCOUNT.
    DISPPARAMS one{arguments, nullptr, 1, 0};
    EXPECT_EQ(control_->Invoke(59, GUID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    SysReAllocString(&arguments[1].bstrVal, u"left");
    UINT bad = 99;
    // puArgErr gets 1, the rgvarg index of the text "left" that would not convert.
    EXPECT_EQ(control_->Invoke(59, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &bad),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, 1u);
    EXPECT_TRUE(Calls().empty());
    // Only the BSTR needs freeing, since arguments[0] is a plain I4.
    VariantClear(&arguments[1]);

    // A result comes back as the call's value.
    recorder_.Answer("GetDocPagesCount", "4");
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The page count comes back in pVarResult as a VT_I4.
    EXPECT_EQ(control_->Invoke(26, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 4);
    recorder_.FireError("oops");
    // DISPID 74 returns the last error as a BSTR. result held only an I4, so it needed no clearing
    // before reuse.
    EXPECT_EQ(control_->Invoke(74, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(result.bstrVal), u"oops");
    VariantClear(&result);
    // A method is no property.
    EXPECT_EQ(control_->Invoke(26, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

}  // namespace
