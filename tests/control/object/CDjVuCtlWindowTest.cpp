// The control in a container's window: activation, its messages, what it
// paints when the plug-in is missing, and the browser frame's hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "control/object/CDjVuCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Menu.h"
#include "platform/window/WindowBackend.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/control/object/ContainerSite.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// The two colours the checks read back with Bitmap::At: the form and the control's brush paint
// kWhite, and the frame pen and error text paint kBlack.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;
// The control's place in the form's client coordinates, 800 by 100 with right and bottom
// exclusive. Its last column is x = 809, its last row y = 119, and its centre is (410, 70), which
// the paint checks use.
const RECT kPlace{10, 20, 810, 120};

// Plain windows that stand for a container's form or a browser's frame.
HWND PlainWindow(const char* className, HWND parent, RECT r = RECT{0, 0, 900, 200}) {
    // The class gets only a procedure, a name and a brush. Because DefWindowProcA is the
    // procedure, the browser-frame test can compare GWLP_WNDPROC with it to see whether a window
    // was subclassed.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = className;
    // A system colour index plus one in hbrBackground paints that colour as the background, so the
    // captured form is white around the control.
    windowClass.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    RegisterClassA(&windowClass);   // once per class name; later calls fail harmlessly
    // A window is a child only when a parent is given. r's edges are turned into width and height,
    // so the default r gives a 900 by 200 window at the origin.
    return CreateWindowExA(0, className, "", (parent ? WS_CHILD : 0) | WS_VISIBLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

// The box around the pixels of colour inside r: left, top, right, bottom (exclusive).
std::vector<int> BoxOf(const Bitmap& b, RECT r, std::uint32_t colour) {
    // The box starts empty, so a colour with no pixel in r returns {INT32_MAX, INT32_MAX, -1, -1},
    // and a right edge of -1 means "none found". A single pixel at (5, 7) gives {5, 7, 6, 8}.
    int l = INT32_MAX, t = INT32_MAX, rr = -1, bb = -1;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (b.At(x, y) == colour) l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x + 1), bb = std::max(bb, y + 1);
    return {l, t, rr, bb};
}

// Each test hosts at most one control in a top-level form. The fields are declared so that
// library_ is destroyed before environment_, which it was built on.
class ControlWindow : public TempRegistry {
protected:
    // The control is closed and released while its form, site and library still exist. The form
    // goes after it, and the registry fixture's teardown comes last.
    void TearDown() override {
        if (control_) {
            control_->Close(OLECLOSE_NOSAVE);
            control_->Release();
        }
        if (form_) DestroyWindow(form_);
        TempRegistry::TearDown();
    }
    // Call UseLibrary first and pass in its result. The new control holds one reference, which
    // TearDown's Release gives up, and the site records each call the control makes.
    void Host(PluginLibrary& library) {
        form_ = PlainWindow("Container:Form", nullptr);
        site_ = std::make_unique<RecordingSite>(form_, kPlace);
        control_ = new CDjVuCtl(library);
        ASSERT_EQ(control_->SetClientSite(site_.get()), S_OK);
    }

    // The plug-in library the test's control uses. The fixture keeps it,
    // so that it outlives the control, which TearDown lets go.
    PluginLibrary& UseLibrary(std::optional<std::string> ownPath) {
        // Replacing environment_ here would leave an existing library_ bound to the old one, so
        // each test calls UseLibrary once, before Host.
        environment_ = std::make_unique<TestPluginEnvironment>(std::move(ownPath));
        library_ = std::make_unique<PluginLibrary>(*environment_);
        return *library_;
    }

    std::unique_ptr<TestPluginEnvironment> environment_;
    std::unique_ptr<PluginLibrary> library_;
    HWND form_ = nullptr;
    std::unique_ptr<RecordingSite> site_;
    // Owned through the single reference from new. It is null until Host, so TearDown skips it in
    // tests that build their own control.
    CDjVuCtl* control_ = nullptr;
};

TEST_F(ControlWindow, WithoutThePlugInItPaintsTheLoadErrorFramedAndCentred) {
    // The plug-in path points at a folder that does not exist, so the library fails to load and
    // has error text to paint.
    PluginLibrary& library = UseLibrary(WindowsForm("/nonexistent/folder/Vellora.dll"));
    Host(library);
    ASSERT_FALSE(library.Ready());
    std::string error = library.LoadErrorText();
    ASSERT_FALSE(error.empty());

    ASSERT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, form_, &kPlace), S_OK);
    HWND window = control_->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), form_);
    EXPECT_FALSE(control_->Instance().Exists());   // no instance without the plug-in
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)),
              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    char className[64];
    GetClassNameA(window, className, sizeof className);
    // rfind with position 0 only checks whether the class name starts with "ATL:".
    EXPECT_EQ(std::string(className).rfind("ATL:", 0), 0u);

    // Pending paints are flushed first, so the capture shows what the control drew. The capture is
    // of the form, so the control's pixels sit at kPlace's offsets.
    PaintPendingWindows();
    Bitmap shown = CaptureWindow(form_);
    // The frame: the window's outermost pixels in the pen's black.
    for (auto [x, y] : {std::pair{10, 20}, {809, 20}, {10, 119}, {809, 119}, {410, 20}, {10, 70}})
        EXPECT_EQ(shown.At(x, y), kBlack) << x << "," << y;
    EXPECT_EQ(shown.At(9, 19), kWhite);   // the form around it
    EXPECT_EQ(shown.At(12, 22), kWhite);  // the brush inside
    // The text: centred on the middle, standing on the middle line.
    std::vector<int> text = BoxOf(shown, RECT{11, 21, 809, 119}, kBlack);
    // A 40-character error is 320 pixels wide, so its left edge is expected at 410 - 160 + 1 =
    // 251.
    int width = static_cast<int>(error.size()) * 8;   // the block rasteriser's 16-pixel font
    // Text wider than the frame's inside would be clipped, and the centring checks below would no
    // longer hold.
    ASSERT_LT(width, 790) << error;
    EXPECT_EQ(text[0], 410 - width / 2 + 1);
    // The bottom is exclusive: the text's last row is 69, just above the middle line at y = 70.
    EXPECT_EQ(text[3], 70);   // blocks end at the baseline, y = 70
    // 70 - 12 + 2 = 60 is the top row of the text.
    EXPECT_EQ(text[1], 70 - 12 + 2);

    // IViewObject::Draw draws the same into any context.
    Bitmap drawn(800, 100, kWhite);
    HDC dc = CreateBitmapDC(&drawn);
    RECTL bounds{0, 0, 800, 100};
    EXPECT_EQ(control_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    // Without bounds, Draw refuses and returns E_INVALIDARG.
    EXPECT_EQ(control_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0), E_INVALIDARG);
    DeleteDC(dc);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 800; ++x) ASSERT_EQ(drawn.At(x, y), shown.At(x + 10, y + 20)) << x << "," << y;
}

TEST_F(ControlWindow, InPlaceActivationCreatesTheInstanceAndDeactivationKeepsIt) {
    Recorder recorder("full");
    recorder.Clear();
    // The "full" plug-in beside the library loads, so the control can create an instance and the
    // recorder logs its calls.
    PluginLibrary& library = UseLibrary(BesidePlugin("full"));
    Host(library);
    ASSERT_TRUE(library.Ready());

    ASSERT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, form_, &kPlace), S_OK);
    // The order in which activation consults the site: permission, notice, the parent window, then
    // the frame context.
    EXPECT_EQ(site_->calls, (std::vector<std::string>{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext"}));
    HWND window = control_->Window();
    ASSERT_NE(window, nullptr);
    HWND asked = nullptr;
    EXPECT_EQ(control_->GetWindow(&asked), S_OK);
    EXPECT_EQ(asked, window);
    EXPECT_EQ(recorder.Lines("NPP_New").size(), 1u);
    // At activation, the instance is given its window once, with a zero size.
    EXPECT_EQ(recorder.Lines("NPP_SetWindow"), (std::vector<std::string>{"NPP_SetWindow window=set x=0 y=0 width=0 height=0"}));
    // With the plug-in loaded there is no error to paint: the window shows its background only.
    PaintPendingWindows();
    // Index 2 is the right edge, so -1 means no black pixel anywhere in kPlace.
    EXPECT_EQ(BoxOf(CaptureWindow(form_), kPlace, kBlack)[2], -1);

    RECT moved{0, 0, 50, 40};
    // Moving the object resizes its window to the new 50 by 40 rectangle.
    EXPECT_EQ(control_->SetObjectRects(&moved, &moved), S_OK);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 50);

    // Focus UI-activates once and tells the control site.
    site_->calls.clear();
    // Focus goes in, out and back in. OnUIActivate appears only after the first focus, while
    // OnFocus reports each change.
    SetFocus(window);
    SetFocus(form_);
    SetFocus(window);
    EXPECT_EQ(site_->calls, (std::vector<std::string>{"OnFocus 1", "OnUIActivate", "OnFocus 0", "OnFocus 1"}));
    // A reflected notification goes to the default procedure as the plain message.
    EXPECT_EQ(SendMessageA(window, 0x2000 + WM_COMMAND, 1, 0), 0);

    site_->calls.clear();
    // In-place deactivation destroys the window and tells the site in this order, but leaves the
    // instance alive.
    EXPECT_EQ(control_->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(control_->Window(), nullptr);
    EXPECT_EQ(site_->calls, (std::vector<std::string>{"OnUIDeactivate", "OnInPlaceDeactivate"}));
    EXPECT_TRUE(recorder.Lines("NPP_Destroy").empty());   // the instance outlives the window

    // Activated again: the first instance is destroyed before the new one is made.
    recorder.Clear();
    // UI activation also gives the new window focus, as the last check shows.
    ASSERT_EQ(control_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_.get(), 0, form_, &kPlace), S_OK);
    std::vector<std::string> order;
    for (const std::string& line : recorder.Log())
        if (line.rfind("NPP_Destroy", 0) == 0 || line.rfind("NPP_New ", 0) == 0) order.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(order, (std::vector<std::string>{"NPP_Destroy", "NPP_New"}));
    EXPECT_EQ(GetFocus(), control_->Window());
}

TEST_F(ControlWindow, ActivationNeedsASiteThatAgrees) {
    PluginLibrary& library = UseLibrary(WindowsForm("/nonexistent/folder/Vellora.dll"));
    auto* lonely = new CDjVuCtl(library);
    // A control with no client site cannot activate and answers E_UNEXPECTED.
    EXPECT_EQ(lonely->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, &kPlace), E_UNEXPECTED);
    lonely->Release();

    Host(library);
    site_->refuseInPlace = true;
    // When the site refuses CanInPlaceActivate, activation fails with E_FAIL, creates no window
    // and makes no further site calls.
    EXPECT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, form_, &kPlace), E_FAIL);
    EXPECT_EQ(control_->Window(), nullptr);
    EXPECT_EQ(site_->calls, (std::vector<std::string>{"CanInPlaceActivate"}));
}

TEST_F(ControlWindow, QueryInterfaceAnswersTheControlsInterfacesWithOneIdentity) {
    PluginLibrary& library = UseLibrary(WindowsForm("/nonexistent/folder/Vellora.dll"));
    Host(library);
    void* unknown = nullptr;
    ASSERT_EQ(control_->QueryInterface(IID_IUnknown, &unknown), S_OK);
    const IID answered[] = {IID_IDjVuCtl,  IID_IDispatch,    IID_IViewObjectEx, IID_IViewObject2,
                            IID_IViewObject, IID_IOleInPlaceObjectWindowless, IID_IOleInPlaceObject,
                            IID_IOleWindow, IID_IOleInPlaceActiveObject, IID_IOleControl, IID_IOleObject,
                            IID_IPersistStreamInit, IID_IPersist, IID_ISpecifyPropertyPages, IID_IQuickActivate,
                            IID_IPersistStorage, IID_IDataObject, IID_IProvideClassInfo, IID_IProvideClassInfo2,
                            IID_IPersistPropertyBag, IID_IObjectSafety, IID_IConnectionPointContainer};
    // Every interface must lead back to the same IUnknown. Both the identity reference and the
    // interface reference are released each time.
    for (const IID& iid : answered) {
        void* object = nullptr;
        ASSERT_EQ(control_->QueryInterface(iid, &object), S_OK) << GuidToString(iid);
        void* identity = nullptr;
        static_cast<IUnknown*>(object)->QueryInterface(IID_IUnknown, &identity);
        EXPECT_EQ(identity, unknown) << GuidToString(iid);
        static_cast<IUnknown*>(identity)->Release();
        static_cast<IUnknown*>(object)->Release();
    }
    // Preset to a non-null value so the check can see that a failed query clears the out pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(control_->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    static_cast<IUnknown*>(unknown)->Release();

    DWORD status = 0;
    EXPECT_EQ(control_->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    SIZEL extent{};
    EXPECT_EQ(control_->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 5080);
    EXPECT_EQ(extent.cy, 5080);
}

TEST_F(ControlWindow, InABrowserFrameThePrintCommandReachesThePlugIn) {
    Recorder recorder("full");
    PluginLibrary& library = UseLibrary(BesidePlugin("full"));
    // The class names build a browser frame: a bar and a document view as children of the frame,
    // with the page inside the view.
    HWND frame = PlainWindow("IEFrame", nullptr);
    HWND bar = PlainWindow("ReBarWindow32", frame, RECT{0, 0, 300, 20});
    HWND view = PlainWindow("Shell DocObject View", frame, RECT{0, 20, 300, 200});
    HWND page = PlainWindow("Internet Explorer_Server", view);
    auto* control = new CDjVuCtl(library);
    RecordingSite site(page, kPlace);
    control->SetClientSite(&site);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, page, &kPlace), S_OK);
    auto original = reinterpret_cast<WNDPROC>(&DefWindowProcA);
    // In-place activation in such a frame replaces the procedures of both the view and the bar.
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(view, GWLP_WNDPROC)), original);
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(bar, GWLP_WNDPROC)), original);

    recorder.Clear();
    // A print command to either subclassed window is forwarded to the plug-in as "CmdPrint", and
    // SendMessageA returns 0.
    EXPECT_EQ(SendMessageA(view, WM_COMMAND, FrameHooks::kPrintCommand, 0), 0);
    EXPECT_EQ(SendMessageA(bar, WM_COMMAND, FrameHooks::kPrintCommand, 0), 0);
    EXPECT_EQ(recorder.Lines("djvup_OpenDlgCommand"),
              (std::vector<std::string>{"djvup_OpenDlgCommand \"CmdPrint\"", "djvup_OpenDlgCommand \"CmdPrint\""}));
    HMENU menu = CreatePopupMenu();
    // Every item starts greyed. After the popup message, 259 is disabled, 260 is enabled, and 300
    // is left as it was.
    for (UINT id : {259u, 260u, 275u, 277u, 300u}) AppendMenuA(menu, MF_GRAYED, id, "item");
    SendMessageA(view, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(GetMenuState(menu, 259, MF_BYCOMMAND), MF_DISABLED | MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 260, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 300, MF_BYCOMMAND), MF_GRAYED);   // not ours to change
    DestroyMenu(menu);

    // The object's end puts the frame's own procedures back.
    control->Close(OLECLOSE_NOSAVE);
    control->Release();
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(view, GWLP_WNDPROC)), original);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(bar, GWLP_WNDPROC)), original);
    recorder.Clear();
    SendMessageA(view, WM_COMMAND, FrameHooks::kPrintCommand, 0);
    EXPECT_TRUE(recorder.Lines("djvup_OpenDlgCommand").empty());

    // A frame that already shows a DjVu image window keeps its own print command.
    PlainWindow("DjVuImageWindow", view);
    control = new CDjVuCtl(library);
    control->SetClientSite(&site);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, page, &kPlace), S_OK);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(view, GWLP_WNDPROC)), original);
    control->Close(OLECLOSE_NOSAVE);
    control->Release();
    // Destroying the frame also destroys its child windows.
    DestroyWindow(frame);
}

// Counts what a container's advise sink is told.
class CountingSink final : public IAdviseSink {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IAdviseSink) return E_NOINTERFACE;
        *object = static_cast<IAdviseSink*>(this);
        AddRef();
        return S_OK;
    }
    // AddRef and Release return fixed counts and never delete. This lets stack instances be handed
    // to the control as sinks.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    void OnViewChange(DWORD, LONG) override { ++viewChanges; }
    void OnRename(IMoniker*) override {}
    void OnSave() override {}
    void OnClose() override { ++closes; }
    int viewChanges = 0;
    int closes = 0;
};

TEST_F(ControlWindow, AnActiveControlRepaintsItsWindowOnResizeAndClosingSavesWhenDirty) {
    PluginLibrary& library = UseLibrary(WindowsForm("/nonexistent/folder/Vellora.dll"));
    Host(library);
    ASSERT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, form_, &kPlace), S_OK);
    HWND window = control_->Window();
    ASSERT_NE(window, nullptr);
    PaintPendingWindows();
    RECT pending{};
    // After painting, the control's window has no pending update region.
    ASSERT_FALSE(GetUpdateRect(window, &pending, FALSE));

    // While it has its window, a changed view is repainted there; the view's
    // sink hears of it only while the control is not active.
    CountingSink view, object;
    ASSERT_EQ(control_->SetAdvise(DVASPECT_CONTENT, 0, &view), S_OK);
    SIZEL larger{9000, 3000};
    // While the control is active, a changed extent invalidates its window instead of notifying
    // the view sink.
    ASSERT_EQ(control_->SetExtent(DVASPECT_CONTENT, &larger), S_OK);
    EXPECT_TRUE(GetUpdateRect(window, &pending, FALSE));
    EXPECT_EQ(view.viewChanges, 0);

    ASSERT_EQ(control_->InitNew(), S_OK);
    DWORD connection = 0;
    ASSERT_EQ(control_->Advise(&object, &connection), S_OK);
    site_->calls.clear();
    // Closing with SAVEIFDIRTY ends in-place activation, then asks the site to save. Afterwards
    // the control is no longer dirty, and the object sink hears OnClose.
    ASSERT_EQ(control_->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
    EXPECT_EQ(control_->Window(), nullptr);
    EXPECT_EQ(site_->calls, (std::vector<std::string>{"OnInPlaceDeactivate", "SaveObject"}));
    EXPECT_EQ(control_->IsDirty(), S_FALSE);
    EXPECT_EQ(object.closes, 1);
    // Closed again, nothing is dirty: the site is not asked again.
    site_->calls.clear();
    // A second close finds nothing dirty, so the site is not called, but OnClose is sent again.
    ASSERT_EQ(control_->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
    EXPECT_TRUE(site_->calls.empty());
    EXPECT_EQ(object.closes, 2);

    SIZEL smaller{100, 100};
    // Now that the control has no window, the extent change reaches the view sink as one
    // OnViewChange.
    ASSERT_EQ(control_->SetExtent(DVASPECT_CONTENT, &smaller), S_OK);
    EXPECT_EQ(view.viewChanges, 1);
    // Both sinks are detached before the stack objects they point to go out of scope.
    control_->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    control_->Unadvise(connection);
}

}  // namespace
