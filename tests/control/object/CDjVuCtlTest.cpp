/*
 * Drives a control over a recording plug-in and checks the lines the recorder collects for each
 * step. Creating the window makes one NPP_New carrying the stored settings as named parameters;
 * puts either forward a djvup_SetProperty, only store, or wait for an instance; gets ask the
 * plug-in or the store by each property's kind. An address put recreates or replaces the instance,
 * an empty one leaves a bare instance, and a window procedure placed in front of the control's
 * records the resizes this causes. Tests clear the recorder before the step they check, so the
 * earlier lines do not count; the last two tests run with no plug-in found.
 */
#include "control/object/CDjVuCtl.h"

#include <optional>

#include "platform/text/CodePages.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/control/host/TempDocument.h"
#include "tests/control/object/ControlFixture.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// The seven parameters a fresh control passes, in the order the control writes them, giving
// argc=7.
const std::string kDefaults =
    "SCROLLBARS=\"TRUE\" CACHE=\"FALSE\" FRAME=\"TRUE\" KEYBOARD=\"TRUE\" LINKS=\"TRUE\" LOGO=\"TRUE\" POSTERROR=\"TRUE\"";

TEST_F(ControlTest, WindowCreationCreatesTheInstanceWithTheDefaultParameters) {
    ASSERT_TRUE(recorder_.Loaded());
    // Loading the library alone makes no instance; NPP_New comes only with the window.
    EXPECT_TRUE(recorder_.Lines("NPP_New").empty());
    CreateWindow();
    EXPECT_EQ(recorder_.Lines("NPP_"),
              (std::vector<std::string>{"NPP_New type=\"image/vnd.djvu\" mode=1 argc=7 " + kDefaults + " ends=null saved=null",
                                        "NPP_SetWindow window=set x=0 y=0 width=0 height=0"}));
    EXPECT_TRUE(control_->Instance().Exists());
    char name[64];
    ASSERT_GT(GetClassNameA(window_, name, sizeof name), 0);
    // The class name begins "ATL:", and the window has no parent.
    EXPECT_EQ(std::string(name).rfind("ATL:", 0), 0u);
    EXPECT_EQ(GetParent(window_), nullptr);
}

TEST_F(ControlTest, EveryCreationParameterInItsOrderAndForm) {
    struct Setting {
        DISPID id;
        const char16_t* value;
    };
    const Setting settings[] = {
        {15, u"no"},        {4, u"yes"},       {5, u"FALSE"},     {8, u"0"},           {9, u"No"},
        {10, u"false"},     {12, u"Ч/Б"},      {13, u"стр 3"},    {6, u"word"},        {20, u"150"},
        {16, u"90"},        {17, u"on"},       {11, u"off"},      {18, u"bar"},        {34, u"left"},
        {19, u"top"},       {14, u"yes"},      {2, u"Флаги"},     {24, u"pane"},       {25, u"zoom"},
        {81, u"pos"},       {77, u"лого"},     {84, u"single"},   {85, u"all"},        {87, u"Иван"},
        {88, u"секрет"},
    };
    // Puts before the window only store, so all of them appear at once in the single NPP_New
    // below.
    for (const auto& s : settings) ASSERT_EQ(PutText(s.id, s.value), S_OK) << s.id;
    ASSERT_EQ(PutNumber(39, 5), S_OK);   // MagSize
    ASSERT_EQ(PutNumber(40, -2), S_OK);  // MagZoom: not greater than zero, left out
    ASSERT_EQ(PutNumber(48, 0), S_OK);   // PostError
    recorder_.Clear();
    CreateWindow();
    auto lines = recorder_.Lines("NPP_New");
    ASSERT_EQ(lines.size(), 1u);
    // The parameters follow the control's own order, not the put order. "0" still gives KEYBOARD
    // TRUE, because only no or false words count as false; MagZoom -2 is missing; argc 28 is the
    // seven defaults plus 21 more.
    EXPECT_EQ(lines[0],
              "NPP_New type=\"image/vnd.djvu\" mode=1 argc=28 SCROLLBARS=\"FALSE\" CACHE=\"TRUE\" FRAME=\"FALSE\" "
              "KEYBOARD=\"TRUE\" LINKS=\"FALSE\" LOGO=\"FALSE\" POSTERROR=\"FALSE\" MODE=\"\xD7/\xC1\" "
              "PAGE=\"\xD1\x81\xD1\x82\xD1\x80 3\" HIGHLIGHT=\"word\" ZOOM=\"150\" ROTATE=\"90\" THUMBNAILS=\"on\" "
              "MENU=\"off\" TOOLBAR=\"bar\" HALIGN=\"left\" VALIGN=\"top\" PASSIVE=\"yes\" "
              "FLAGS=\"\xD0\xA4\xD0\xBB\xD0\xB0\xD0\xB3\xD0\xB8\" NAVPANE=\"pane\" MOUSEMODE=\"zoom\" MAGSIZE=\"5\" "
              "SHOWPOSITION=\"pos\" LOGOIMAGE=\"\xD0\xBB\xD0\xBE\xD0\xB3\xD0\xBE\" LAYOUT=\"single\" "
              "PREFETCH=\"all\" USERID=\"\xC8\xE2\xE0\xED\" PASSWORD=\"\xF1\xE5\xEA\xF0\xE5\xF2\" ends=null saved=null");
    // The credentials are passed once.
    EXPECT_EQ(control_->Settings().userId, std::u16string());
    EXPECT_EQ(control_->Settings().password, std::u16string());
    EXPECT_EQ(Get(87), u"");
}

struct ForwardCase {
    DISPID id;
    const char16_t* value;
    // Compared with the single recorded line; an empty string means no line may be recorded.
    const char* forwarded;   // the djvup_SetProperty line, or "" when nothing is forwarded
};

TEST_F(ControlTest, PutsForwardTheirNameAndTextInTheirForm) {
    // NavPane prefixes "Thumbnails," to any text, empty and null included; noMenu TRUE forwards
    // Menu "NO" and "no" forwards "YES", while an empty text forwards nothing; ids 14, 22 and 23
    // only store.
    const ForwardCase cases[] = {
        {2, u"Ф", "djvup_SetProperty \"Flags\" instance=bare text=\"\xD0\xA4\" real=0 i32=0 i16=0 flag=0"},
        {3, u"Ф", "djvup_SetProperty \"HAlign\" instance=bare text=\"\xD4\" real=0 i32=0 i16=0 flag=0"},
        {4, u"yes", "djvup_SetProperty \"Cache\" instance=bare text=\"yes\" real=0 i32=0 i16=0 flag=0"},
        {6, u"x", "djvup_SetProperty \"HIGHLIGHT\" instance=bare text=\"x\" real=0 i32=0 i16=0 flag=0"},
        {9, u"Ф", "djvup_SetProperty \"Links\" instance=bare text=\"\xD0\xA4\" real=0 i32=0 i16=0 flag=0"},
        {13, u"2", "djvup_SetProperty \"Page\" instance=bare text=\"2\" real=0 i32=0 i16=0 flag=0"},
        {14, u"p", ""},
        {16, u"90", "djvup_SetProperty \"Rotate\" instance=bare text=\"90\" real=0 i32=0 i16=0 flag=0"},
        {17, u"", "djvup_SetProperty \"NavPane\" instance=bare text=\"Thumbnails,\" real=0 i32=0 i16=0 flag=0"},
        {17, nullptr, "djvup_SetProperty \"NavPane\" instance=bare text=\"Thumbnails,\" real=0 i32=0 i16=0 flag=0"},
        {17, u"x", "djvup_SetProperty \"NavPane\" instance=bare text=\"Thumbnails,x\" real=0 i32=0 i16=0 flag=0"},
        {20, nullptr, "djvup_SetProperty \"Zoom\" instance=bare text=null real=0 i32=0 i16=0 flag=0"},
        {21, u"TRUE", "djvup_SetProperty \"Menu\" instance=bare text=\"NO\" real=0 i32=0 i16=0 flag=0"},
        {21, u"no", "djvup_SetProperty \"Menu\" instance=bare text=\"YES\" real=0 i32=0 i16=0 flag=0"},
        {21, u"", ""},
        {22, u"TRUE", ""},
        {23, u"TRUE", ""},
        {47, u"Ф", "djvup_SetProperty \"HelpURL\" instance=bare text=\"\xD0\xA4\" real=0 i32=0 i16=0 flag=0"},
        {43, u"Ф", "djvup_SetProperty \"HyperlinkShowAllKey\" instance=bare text=\"\xD4\" real=0 i32=0 i16=0 flag=0"},
        {77, u"Ф", "djvup_SetProperty \"LogoImage\" instance=bare text=\"\xD0\xA4\" real=0 i32=0 i16=0 flag=0"},
        {79, u"BW", "djvup_SetProperty \"DisplayMode\" instance=bare text=\"BW\" real=0 i32=0 i16=0 flag=0"},
        {85, u"1", "djvup_SetProperty \"PREFETCH\" instance=bare text=\"1\" real=0 i32=0 i16=0 flag=0"},
        {87, u"me", ""},   // before the instance exists the credential only waits
    };
    for (const auto& c : cases) {
        recorder_.Clear();
        ASSERT_EQ(PutText(c.id, c.value), S_OK) << c.id;
        auto lines = recorder_.Lines("djvup_SetProperty");
        // forwarded is tested by its first character, so "" selects the check for no lines.
        if (*c.forwarded)
            EXPECT_EQ(lines, std::vector<std::string>{c.forwarded}) << c.id;
        else
            EXPECT_TRUE(lines.empty()) << c.id;
    }
}

TEST_F(ControlTest, NumbersGoInTheirSlots) {
    struct Case {
        DISPID id;
        LONG value;
        const char* forwarded;
    };
    // Each id fills its own slot, i32, i16, real or flag, and the flag a value sets differs by id:
    // -1 gives ZoomFast 0 but PrintMatchScreen 1.
    const Case cases[] = {
        {41, -1, "djvup_SetProperty \"ZoomFast\" instance=bare text=null real=0 i32=0 i16=0 flag=0"},
        {41, 3, "djvup_SetProperty \"ZoomFast\" instance=bare text=null real=0 i32=0 i16=0 flag=1"},
        {37, -1, "djvup_SetProperty \"PrintMatchScreen\" instance=bare text=null real=0 i32=0 i16=0 flag=1"},
        {38, -1, "djvup_SetProperty \"PrintHighQuality\" instance=bare text=null real=0 i32=0 i16=0 flag=0"},
        {46, 70000, "djvup_SetProperty \"MaxCacheSize\" instance=bare text=null real=0 i32=70000 i16=0 flag=0"},
        {39, -4, "djvup_SetProperty \"MagSize\" instance=bare text=null real=0 i32=0 i16=-4 flag=0"},
        {35, 2, "djvup_SetProperty \"DisplayGamma\" instance=bare text=null real=2 i32=0 i16=0 flag=0"},
        {48, -1, "djvup_SetProperty \"PostError\" instance=bare text=null real=0 i32=0 i16=0 flag=1"},
    };
    for (const auto& c : cases) {
        recorder_.Clear();
        ASSERT_EQ(PutNumber(c.id, c.value), S_OK) << c.id;
        EXPECT_EQ(recorder_.Lines("djvup_SetProperty"), std::vector<std::string>{c.forwarded}) << c.id;
    }
    // 70000 does not fit MagSize's short, so the put fails with DISP_E_OVERFLOW instead of
    // truncating.
    EXPECT_EQ(PutNumber(39, 70000), DISP_E_OVERFLOW);   // a short property
}

TEST_F(ControlTest, GetsReadBackByTheirKind) {
    // Text with query: the plug-in's answer replaces the stored text.
    ASSERT_EQ(PutText(20, u"150"), S_OK);
    EXPECT_EQ(control_->Settings().zoom, u"150");
    // The answer comes as ANSI bytes and is converted to wide text, and the stored Zoom is
    // replaced by it.
    recorder_.Answer("text:ZOOM", "\xC2\xE5\xF1\xFC");   // ANSI from the plug-in
    EXPECT_EQ(Get(20), u"Весь");
    EXPECT_EQ(control_->Settings().zoom, u"Весь");
    // Stored text: the plug-in is not asked.
    recorder_.Clear();
    ASSERT_EQ(PutText(2, u"flags"), S_OK);
    EXPECT_EQ(Get(2), u"flags");
    EXPECT_TRUE(recorder_.Lines("djvup_GetProperty").empty());
    // Flag with query: the plug-in writes the flag byte.
    recorder_.Answer("flag:ScrollBars", "0");
    EXPECT_EQ(Get(15), u"FALSE");
    // The query passes pointers for every slot, and the plug-in writes only the flag byte.
    EXPECT_EQ(recorder_.Lines("djvup_GetProperty \"ScrollBars\""),
              std::vector<std::string>{"djvup_GetProperty \"ScrollBars\" instance=bare text=obj real=null i32=null i16=null flag=ptr"});
    // Live text: the answer is returned, the stored text stays.
    ASSERT_EQ(PutText(84, u"mine"), S_OK);
    recorder_.Answer("text:Layout", "theirs");
    EXPECT_EQ(Get(84), u"theirs");
    // Layout returns the plug-in's answer but keeps its stored "mine", unlike Zoom above.
    EXPECT_EQ(control_->Settings().layout, u"mine");
    // Numbers: the mirror, after the plug-in wrote it.
    recorder_.Answer("i16:MagSize", "12");
    EXPECT_EQ(Get(39), u"12");
    recorder_.Answer("flag:PrintHighQuality", "2");
    // A flag byte of 2 reads as "0"; only exactly 1 reads as "1".
    EXPECT_EQ(Get(38), u"0");   // only exactly 1 reads as set
    recorder_.Answer("flag:PrintHighQuality", "1");
    EXPECT_EQ(Get(38), u"1");
    recorder_.Answer("real:DisplayGamma", "2.2");
    EXPECT_EQ(Get(35), u"2.2");
    ASSERT_EQ(PutNumber(48, 0), S_OK);
    EXPECT_EQ(Get(48), u"0");   // PostError: the stored flag
    // Credentials are never read back.
    EXPECT_EQ(Get(88), u"");
    EXPECT_EQ(Get(82), u"");    // PageText, nothing from the plug-in
}

TEST_F(ControlTest, TruthWordsAndTheObsoleteInverseProperties) {
    struct Case {
        const char16_t* value;
        bool flag;
    };
    // In these cases, "no" and "false" in any letter case give false; "0", "off", empty and null
    // give true.
    const Case words[] = {{u"No", false}, {u"FALSE", false}, {u"no", false}, {u"0", true},
                          {u"off", true}, {u"", true},       {nullptr, true}, {u"nO", false}};
    for (const auto& w : words) {
        ASSERT_EQ(PutText(15, w.value), S_OK);
        EXPECT_EQ(control_->Settings().scrollBarsFlag, w.flag ? 1 : 0);
        EXPECT_EQ(TruthWord(w.value ? Text(w.value) : Text()), w.flag);
    }
    // The inverse put stores Menu "NO" and clears menuFlag, and the get turns that back into
    // "TRUE".
    ASSERT_EQ(PutText(21, u"TRUE"), S_OK);   // noMenu
    EXPECT_EQ(control_->Settings().menu, u"NO");
    EXPECT_EQ(control_->Settings().menuFlag, 0);
    EXPECT_EQ(Get(21), u"TRUE");
    ASSERT_EQ(PutText(22, u"yes"), S_OK);    // noScrollBars
    EXPECT_EQ(Get(22), u"TRUE");
    EXPECT_EQ(control_->Settings().scrollBarsFlag, 0);
    // With no Toolbar text the toolbar counts as on, so the inverse reads FALSE.
    EXPECT_EQ(Get(23), u"FALSE");            // no Toolbar text: the toolbar is on
    ASSERT_EQ(PutText(23, u"1"), S_OK);
    EXPECT_EQ(Get(23), u"TRUE");
    EXPECT_FALSE(TruthWord(control_->Settings().toolbar));
    ASSERT_EQ(PutText(23, u"no"), S_OK);
    EXPECT_EQ(Get(23), u"FALSE");
    ASSERT_EQ(PutText(14, u"first"), S_OK);  // Passive
    // An empty Passive put leaves the earlier text in place.
    ASSERT_EQ(PutText(14, u""), S_OK);
    EXPECT_EQ(Get(14), u"first");
}

TEST_F(ControlTest, PluginTextsGoByLengthAndAnImpossibleOneIsRefused) {
    recorder_.Answer("text:Layout", "single");
    recorder_.Answer("textlength:Layout", "3");
    // The text is cut to the length the plug-in reports: 3 gives "sin" from "single".
    EXPECT_EQ(Get(84), u"sin");
    // A length whose room plus the zero byte wraps around 32 bits.
    recorder_.Answer("textlength:Layout", "4294967295");
    EXPECT_EQ(Get(84), u"");
}

TEST_F(ControlTest, HAlignGetRefusesANullOutPointer) {
    EXPECT_EQ(control_->get_HAlign(nullptr), E_POINTER);
    BSTR value = nullptr;
    EXPECT_EQ(control_->get_HAlign(&value), S_OK);
    SysFreeString(value);
}

TEST_F(ControlTest, SrcPutsRecreateOrReplaceTheInstance) {
    TempDocuments documents;
    std::u16string a = TempDocuments::WideUrl(documents.Make("a.djvu", 10));
    std::u16string b = TempDocuments::WideUrl(documents.Make("b.djvu", 10));
    ASSERT_EQ(PutText(1, a.c_str()), S_OK);   // no window: it only waits
    EXPECT_TRUE(recorder_.Lines("NPP_").empty());
    EXPECT_EQ(Get(1), a);
    // Rotate reads "0" before any put, and that value reaches NPP_New as ROTATE.
    EXPECT_EQ(control_->Settings().rotate, u"0");
    CreateWindow();
    ASSERT_EQ(recorder_.Lines("NPP_New ").size(), 1u);
    EXPECT_NE(recorder_.Lines("NPP_New ")[0].find("ROTATE=\"0\""), std::string::npos);

    recorder_.Clear();
    ASSERT_EQ(PutText(13, u"4"), S_OK);
    // With a document shown, a new address destroys the instance and makes it again; the page put
    // before it is dropped from the new parameters.
    ASSERT_EQ(PutText(1, b.c_str()), S_OK);   // a document was shown: replaced
    auto lines = InstanceLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "NPP_Destroy pdata=ours");
    EXPECT_EQ(lines[1].find("PAGE="), std::string::npos);   // the page was cleared
    EXPECT_EQ(lines[2], "NPP_SetWindow window=set x=0 y=0 width=0 height=0");

    recorder_.Clear();
    // An emptied address answers S_FALSE and leaves an instance with no parameters at all.
    EXPECT_EQ(PutText(1, u""), S_FALSE);                  // emptied: a bare instance
    EXPECT_EQ(InstanceLines(),
              (std::vector<std::string>{"NPP_Destroy pdata=ours", "NPP_New type=\"image/vnd.djvu\" mode=1 argc=0 ends=null saved=null",
                                        "NPP_SetWindow window=set x=0 y=0 width=0 height=0"}));
    RECT rect{};
    GetClientRect(window_, &rect);
    // The resize through 0 by 0 ends with the window back at its width of 320.
    EXPECT_EQ(rect.right, 320);   // back to its size after the resize through zero
}

// The sizes the control's window is given, recorded by a procedure put in
// front of the control's own.
std::vector<std::pair<int, int>> g_sizes;
// Globals, because a window procedure gets no context pointer to record into.
WNDPROC g_controlProcedure = nullptr;
LRESULT RecordSizes(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_SIZE carries the width in the low word and the height in the high word; every message
    // then goes on to the control's own procedure.
    if (message == WM_SIZE) g_sizes.emplace_back(static_cast<int>(lParam & 0xFFFF), static_cast<int>(lParam >> 16));
    return CallWindowProcA(g_controlProcedure, window, message, wParam, lParam);
}

TEST_F(ControlTest, SrcPutsResizeThroughZeroOnlyWhenTheInstanceIsMadeAgain) {
    CreateWindow();
    g_sizes.clear();
    // SetWindowLongPtrA returns the procedure it replaced; it is kept for forwarding and put back
    // at the end of the test.
    g_controlProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordSizes)));
    recorder_.Clear();
    TempDocuments documents;
    std::u16string a = TempDocuments::WideUrl(documents.Make("a.djvu", 10));
    std::u16string b = TempDocuments::WideUrl(documents.Make("b.djvu", 10));
    // The first address goes to the instance there is: nothing is made again.
    ASSERT_EQ(PutText(1, a.c_str()), S_OK);
    EXPECT_TRUE(InstanceLines().empty());
    EXPECT_TRUE(g_sizes.empty());
    // Another address replaces the instance, then the window passes through 0 by 0.
    ASSERT_EQ(PutText(1, b.c_str()), S_OK);
    EXPECT_EQ(recorder_.Lines("NPP_New ").size(), 1u);
    // Replacing the instance sizes the window to 0 by 0 and then back to 320 by 240.
    EXPECT_EQ(g_sizes, (std::vector<std::pair<int, int>>{{0, 0}, {320, 240}}));
    g_sizes.clear();
    // A null address is treated like an empty one: S_FALSE, a new instance, and the same two
    // sizes.
    EXPECT_EQ(PutText(1, nullptr), S_FALSE);   // an absent address empties it too
    EXPECT_EQ(recorder_.Lines("NPP_New ").size(), 2u);
    EXPECT_EQ(g_sizes, (std::vector<std::pair<int, int>>{{0, 0}, {320, 240}}));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_controlProcedure));
}

TEST_F(ControlTest, CredentialsGoToALiveInstanceDirectly) {
    CreateWindow();
    recorder_.Clear();
    ASSERT_EQ(PutText(87, u"user"), S_OK);
    // With an instance alive, the user id is forwarded at once instead of waiting for the next
    // NPP_New.
    EXPECT_EQ(recorder_.Lines("djvup_SetProperty"),
              std::vector<std::string>{"djvup_SetProperty \"USERID\" instance=live text=\"user\" real=0 i32=0 i16=0 flag=0"});
    // The settings note that credentials were supplied, while the stored text reads back empty.
    EXPECT_TRUE(control_->Settings().credentialsSupplied);
    EXPECT_EQ(Get(87), u"");
}

TEST_F(ControlTest, InverseScrollBarsReachesOnlyTheNextInstance) {
    CreateWindow();
    recorder_.Clear();
    ASSERT_EQ(PutText(22, u"TRUE"), S_OK);
    // The inverse put forwards nothing to the live instance; only the stored flag changes, for the
    // next NPP_New.
    EXPECT_TRUE(recorder_.Lines("djvup_").empty());
    EXPECT_EQ(control_->Settings().scrollBarsFlag, 0);
    recorder_.Answer("flag:ScrollBars", "1");   // the plug-in still shows them
    // Reading ScrollBars asks the plug-in and writes its answer over the stored flag.
    EXPECT_EQ(Get(15), u"TRUE");
    EXPECT_EQ(control_->Settings().scrollBarsFlag, 1);
}

TEST_F(ControlTest, OffersOneConnectionPointForItsEvents) {
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control_->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()), S_OK);
    ComPtr<IConnectionPoint> point;
    // Plain IDispatch is refused; only the event interface has a point.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, point.Out()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID__IDjVuCtlEvents);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.Out()), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    // Asking for two gives S_FALSE with one fetched, the same object FindConnectionPoint returned,
    // and that extra reference is released.
    EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], point.get());
    listed[0]->Release();
    ComPtr<IUnknown> none;
    EXPECT_EQ(control_->QueryInterface(IID_IClassFactory, none.OutVoid()), E_NOINTERFACE);
}

// Its own registry, so that no plug-in named by the user's registry turns up.
using ControlWithoutPlugin = TempRegistry;

TEST_F(ControlWithoutPlugin, PutsOnlyStoreAndGetsAnswerFromTheStore) {
    TestPluginEnvironment environment(BesidePlugin("missing_variant"));
    PluginLibrary library(environment);
    auto* control = new CDjVuCtl(library);
    // A status of -1 here means the plug-in was not found.
    EXPECT_EQ(library.Status(), -1);
    Bstr zoom(u"200");
    EXPECT_EQ(control->put_Zoom(zoom.get()), S_OK);
    BSTR value = nullptr;
    EXPECT_EQ(control->get_Zoom(&value), S_OK);
    EXPECT_EQ(BstrView(value), u"200");
    SysFreeString(value);
    EXPECT_EQ(control->get_Cache(&value), S_OK);
    // Without a plug-in, gets answer from the store: Zoom the text just put, Cache its default
    // "FALSE".
    EXPECT_EQ(BstrView(value), u"FALSE");
    SysFreeString(value);
    // Live texts answer with what was stored, since the plug-in cannot be asked.
    Bstr layout(u"single");
    EXPECT_EQ(control->put_Layout(layout.get()), S_OK);
    EXPECT_EQ(control->get_Layout(&value), S_OK);
    EXPECT_EQ(BstrView(value), u"single");
    SysFreeString(value);
    Bstr help(u"http://help/");
    EXPECT_EQ(control->put_HelpURL(help.get()), S_OK);
    EXPECT_EQ(control->get_HelpURL(&value), S_OK);
    EXPECT_EQ(BstrView(value), u"http://help/");
    SysFreeString(value);
    // The window is still created, but no instance exists inside it.
    EXPECT_NE(control->CreateControlWindow(nullptr, RECT{0, 0, 10, 10}), nullptr);
    EXPECT_FALSE(control->Instance().Exists());
    control->Release();
}

TEST_F(ControlWithoutPlugin, AFailedLoadDoesNotCountDownALaterLoadsHolders) {
    Recorder recorder("full");
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("missing_variant"));
    PluginLibrary library(environment);
    auto* failed = new CDjVuCtl(library);
    EXPECT_EQ(library.Status(), -1);
    // The same library finds the plug-in for the next control, and its status goes from -1 to 1.
    environment.SetOwnModulePath(BesidePlugin("full"));   // the plug-in turns up
    auto* loaded = new CDjVuCtl(library);
    EXPECT_EQ(library.Status(), 1);
    failed->Release();
    // Releasing the control whose load failed leaves the status at 1.
    EXPECT_EQ(library.Status(), 1);
    // The control that holds the library still gets its instance.
    EXPECT_NE(loaded->CreateControlWindow(nullptr, RECT{0, 0, 10, 10}), nullptr);
    EXPECT_TRUE(loaded->Instance().Exists());
    EXPECT_EQ(recorder.Lines("NPP_New").size(), 1u);
    loaded->Release();
    // The status reaches 0 only when the control holding the library is released.
    EXPECT_EQ(library.Status(), 0);
}

}  // namespace
