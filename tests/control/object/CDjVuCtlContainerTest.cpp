// What the control offers its container beyond IDjVuCtl: the interfaces it
// answers in their order, type information for late binding, class
// information, quick activation and the advise connections.
#include <algorithm>

#include "control/object/DjVuCtlEvents.h"
#include "platform/com/Storage.h"
#include "platform/com/WebBrowser.h"
#include "tests/control/object/ContainerSite.h"
#include "tests/control/object/ControlFixture.h"
#include "tests/control/object/EventSink.h"
#include "tests/control/object/HostingBrowser.h"

using namespace vellora;
using namespace platform;
using namespace testing_support;

namespace {

// An advise sink that writes down every notification.
class RecordingAdviseSink final : public IAdviseSink {
public:
    // The name is put in front of each logged line, so tests holding several sinks can tell their
    // notifications apart.
    explicit RecordingAdviseSink(std::string name) : name_(std::move(name)) {}
    // Only IUnknown and IAdviseSink are answered. The out pointer is nulled first, so a refused
    // query leaves null behind.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IAdviseSink) return E_NOINTERFACE;
        *object = static_cast<IAdviseSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Release never deletes. refs counts the references still held, so tests can check that the
    // control gave back every one.
    ULONG Release() override { return --refs; }   // lives on the test's stack
    void OnDataChange(FORMATETC* format, STGMEDIUM* medium) override {
        // -1 and 99 mark a null format or medium in the log line.
        Note("OnDataChange cf=" + std::to_string(format ? format->cfFormat : -1) +
             " tymed=" + std::to_string(medium ? medium->tymed : 99));
    }
    void OnViewChange(DWORD aspect, LONG index) override {
        Note("OnViewChange " + std::to_string(aspect) + " " + std::to_string(index));
    }
    void OnRename(IMoniker*) override { Note("OnRename"); }
    void OnSave() override { Note("OnSave"); }
    void OnClose() override { Note("OnClose"); }

    std::vector<std::string> calls;
    // action runs after the line is recorded. This lets a test call back into the control in the
    // middle of a notification.
    std::function<void()> action;   // run during each notification
    long refs = 0;

private:
    void Note(std::string line) {
        calls.push_back(name_ + " " + line);
        if (action) action();
    }
    std::string name_;
};

// Queries the control and expects S_OK; a failure message names the IID. On failure the returned
// pointer is empty.
template <class T>
ComPtr<T> Query(CDjVuCtl* control, const IID& iid) {
    ComPtr<T> out;
    EXPECT_EQ(control->QueryInterface(iid, out.OutVoid()), S_OK) << GuidToString(iid);
    return out;
}

std::string Narrow(BSTR text) { return ToNarrow(CP_UTF8, BstrView(text)).value_or("?"); }

// Every name GetNames gives for a member.
std::vector<std::string> NamesOf(ITypeInfo* type, MEMBERID id) {
    // Up to eight names are asked for: the member's own name first, then its parameters. Each BSTR
    // is freed once converted.
    BSTR names[8] = {};
    UINT count = 0;
    EXPECT_EQ(type->GetNames(id, names, 8, &count), S_OK);
    std::vector<std::string> out;
    for (UINT i = 0; i < count; ++i) {
        out.push_back(Narrow(names[i]));
        SysFreeString(names[i]);
    }
    return out;
}

// The function descriptions of a type with the given member and kind.
const FUNCDESC* FindFunction(ITypeInfo* type, MEMBERID id, INVOKEKIND kind, std::vector<FUNCDESC*>& held) {
    // Every description fetched goes into held, whether or not it matches, and the caller releases
    // all of them with ReleaseFuncDesc while the type is still alive. If several descriptions
    // match, the last one is returned; if none does, null.
    TYPEATTR* attributes = nullptr;
    EXPECT_EQ(type->GetTypeAttr(&attributes), S_OK);
    const FUNCDESC* found = nullptr;
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* d = nullptr;
        EXPECT_EQ(type->GetFuncDesc(i, &d), S_OK);
        held.push_back(d);
        if (d->memid == id && d->invkind == kind) found = d;
    }
    type->ReleaseTypeAttr(attributes);
    return found;
}

using ContainerTest = ControlTest;

TEST_F(ContainerTest, WhereTwoPartsCouldAnswerTheFirstInTheOrderDoes) {
    // The reference is dropped at once. The raw pointer serves only to compare which part of the
    // control answered.
    auto pointerOf = [&](const IID& iid) {
        void* object = nullptr;
        EXPECT_EQ(control_->QueryInterface(iid, &object), S_OK) << GuidToString(iid);
        if (object) static_cast<IUnknown*>(object)->Release();
        return object;
    };
    // IOleWindow comes from the same part as IOleInPlaceObject and not from
    // IOleInPlaceActiveObject, although both derive from it. The same holds for IPersist against
    // IPersistStreamInit and IPersistStorage.
    EXPECT_EQ(pointerOf(IID_IOleWindow), pointerOf(IID_IOleInPlaceObject));
    EXPECT_NE(pointerOf(IID_IOleWindow), pointerOf(IID_IOleInPlaceActiveObject));
    EXPECT_EQ(pointerOf(IID_IPersist), pointerOf(IID_IPersistStreamInit));
    EXPECT_NE(pointerOf(IID_IPersist), pointerOf(IID_IPersistStorage));
    EXPECT_EQ(pointerOf(IID_IProvideClassInfo), pointerOf(IID_IProvideClassInfo2));
    EXPECT_EQ(pointerOf(IID_IDispatch), pointerOf(IID_IDjVuCtl));

    // These are interfaces the control deals with but does not offer, such as sites, sinks,
    // enumerators and type information. Each must be refused.
    const IID refused[] = {IID_IClassFactory, IID_IOleClientSite, IID_IOleInPlaceSite, IID_IAdviseSink,
                           IID_IPropertyNotifySink, IID_ITypeInfo, IID_IEnumSTATDATA, IID_IServiceProvider,
                           IID_IConnectionPoint};
    for (const IID& iid : refused) {
        // The out pointer is preset to 1, so the check proves that a refusal writes null.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(control_->QueryInterface(iid, &object), E_NOINTERFACE) << GuidToString(iid);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(ContainerTest, LateBindingFindsEveryMemberByNameAndCallsItThroughTheTypeInformation) {
    UINT count = 0;
    ASSERT_EQ(control_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> none;
    // Index 0 is the only type information. Index 1 gives DISP_E_BADINDEX and leaves the pointer
    // empty.
    EXPECT_EQ(control_->GetTypeInfo(1, 0, none.Out()), DISP_E_BADINDEX);
    EXPECT_FALSE(none);
    ComPtr<ITypeInfo> type;
    ASSERT_EQ(control_->GetTypeInfo(0, 0, type.Out()), S_OK);
    ASSERT_TRUE(type);

    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(type->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_IDjVuCtl);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    // A method counts as one function, whatever get or put it has. A property counts once for each
    // accessor: read-write gives 2, read-only gives 1.
    size_t expectedFunctions = 0;
    for (const DispatchMember& member : DjVuCtlDispatchTable())
        expectedFunctions += member.call ? 1 : (member.get ? 1 : 0) + (member.put ? 1 : 0);
    EXPECT_EQ(attributes->cFuncs, expectedFunctions);
    type->ReleaseTypeAttr(attributes);

    // Every member of the dispatch table is found by its name in any case,
    // and described with the kind its slots give it.
    std::vector<FUNCDESC*> held;
    for (const DispatchMember& member : DjVuCtlDispatchTable()) {
        std::u16string lower;
        // Only A to Z are lowered. This is enough to show that lookup ignores letter case.
        for (const char16_t* c = member.name; *c; ++c) lower += (*c >= u'A' && *c <= u'Z') ? *c + 32 : *c;
        OLECHAR* names[] = {lower.data()};
        MEMBERID id = 0;
        EXPECT_EQ(type->GetIDsOfNames(names, 1, &id), S_OK) << Narrow(const_cast<OLECHAR*>(member.name));
        EXPECT_EQ(id, member.id);
        if (member.call) {
            EXPECT_NE(FindFunction(type.get(), member.id, INVOKE_FUNC, held), nullptr);
        }
        if (member.get) {
            EXPECT_NE(FindFunction(type.get(), member.id, INVOKE_PROPERTYGET, held), nullptr);
        }
        if (member.put) {
            EXPECT_NE(FindFunction(type.get(), member.id, INVOKE_PROPERTYPUT, held), nullptr);
        }
        // Documentation gives back the table's name in its own letter case, not the lowered form
        // used for the lookup.
        BSTR documented = nullptr;
        EXPECT_EQ(type->GetDocumentation(member.id, &documented, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(BstrView(documented), std::u16string_view(member.name));
        SysFreeString(documented);
    }

    // Parameters: their types, and their names for named arguments.
    const FUNCDESC* print = FindFunction(type.get(), 72, INVOKE_FUNC, held);
    ASSERT_NE(print, nullptr);
    ASSERT_EQ(print->cParams, 5);
    const VARTYPE printTypes[] = {VT_I4, VT_I4, VT_BSTR, VT_BSTR, VT_BSTR};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(print->lprgelemdescParam[i].tdesc.vt, printTypes[i]) << i;
    EXPECT_EQ(print->elemdescFunc.tdesc.vt, VT_VOID);
    EXPECT_EQ(NamesOf(type.get(), 72),
              (std::vector<std::string>{"PrintDocTo", "startPage", "endPage", "Zoom", "printerName", "option"}));
    const FUNCDESC* pages = FindFunction(type.get(), 26, INVOKE_FUNC, held);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->cParams, 0);
    EXPECT_EQ(pages->elemdescFunc.tdesc.vt, VT_I4);   // its out argument is the result
    // Zoom (20) has a get that returns a BSTR and a put that takes exactly one BSTR.
    const FUNCDESC* zoomGet = FindFunction(type.get(), 20, INVOKE_PROPERTYGET, held);
    const FUNCDESC* zoomPut = FindFunction(type.get(), 20, INVOKE_PROPERTYPUT, held);
    ASSERT_NE(zoomGet, nullptr);
    ASSERT_NE(zoomPut, nullptr);
    EXPECT_EQ(zoomGet->elemdescFunc.tdesc.vt, VT_BSTR);
    ASSERT_EQ(zoomPut->cParams, 1);
    EXPECT_EQ(zoomPut->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    // FindFunction fetches fresh descriptions on each call, so every one collected in held is
    // released here, duplicates included.
    for (FUNCDESC* d : held) type->ReleaseFuncDesc(d);

    OLECHAR method[] = u"HighlightTerm", argument[] = u"COLOR", unknown[] = u"NoSuchMember";
    OLECHAR* withArgument[] = {method, argument};
    MEMBERID ids[2] = {};
    // The first name is the method and the rest are its named arguments. "COLOR" matches in any
    // case and gets id 4.
    EXPECT_EQ(type->GetIDsOfNames(withArgument, 2, ids), S_OK);
    EXPECT_EQ(ids[0], 67);
    EXPECT_EQ(ids[1], 4);
    OLECHAR* missing[] = {unknown};
    EXPECT_EQ(type->GetIDsOfNames(missing, 1, ids), DISP_E_UNKNOWNNAME);
    // An unknown name still fills its slot, with DISPID_UNKNOWN.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    FUNCDESC* beyond = nullptr;
    EXPECT_EQ(type->GetFuncDesc(10000, &beyond), TYPE_E_ELEMENTNOTFOUND);

    // Binding a name, as a script engine does, finds the member of the kind asked for.
    ComPtr<ITypeComp> comp;
    ASSERT_EQ(type->GetTypeComp(comp.Out()), S_OK);
    struct Binding {
        const char16_t* name;
        WORD flags;
        HRESULT result;
        DISPID id;
        INVOKEKIND kind;
    };
    const Binding bindings[] = {
        {u"zoom", INVOKE_PROPERTYPUT, S_OK, 20, INVOKE_PROPERTYPUT},
        {u"ZOOM", INVOKE_PROPERTYGET, S_OK, 20, INVOKE_PROPERTYGET},
        {u"printdocto", 0, S_OK, 72, INVOKE_FUNC},
        {u"PageText", INVOKE_PROPERTYPUT, TYPE_E_TYPEMISMATCH, 0, INVOKE_FUNC},   // it can only be read
        {u"NoSuchMember", 0, S_OK, 0, INVOKE_FUNC},
    };
    for (const Binding& b : bindings) {
        std::u16string name = b.name;
        ComPtr<ITypeInfo> found;
        DESCKIND kind = DESCKIND_VARDESC;
        BINDPTR bound{};
        EXPECT_EQ(comp->Bind(name.data(), 0, b.flags, found.Out(), &kind, &bound), b.result);
        // S_OK with id 0 is the not-found case: the kind is DESCKIND_NONE and no type information
        // comes back. Binding read-only PageText for a put fails with TYPE_E_TYPEMISMATCH instead.
        bool binds = b.result == S_OK && b.id != 0;
        EXPECT_EQ(kind, binds ? DESCKIND_FUNCDESC : DESCKIND_NONE);
        if (binds) {
            ASSERT_NE(bound.lpfuncdesc, nullptr);
            EXPECT_EQ(bound.lpfuncdesc->memid, b.id);
            EXPECT_EQ(bound.lpfuncdesc->invkind, b.kind);
            // A bound member comes from this same type information object.
            EXPECT_EQ(found.get(), type.get());
            found->ReleaseFuncDesc(bound.lpfuncdesc);
        } else {
            EXPECT_FALSE(found);
        }
    }

    // A call through the type information reaches the control's member.
    CreateWindow();
    recorder_.Clear();
    VARIANT arguments[5];
    // DISPPARAMS holds the arguments last to first. Member 68 therefore receives 10, 20, 30, 40
    // and then 7, which it logs as the rectangle and the colour.
    const LONG values[] = {7, 40, 30, 20, 10};   // last argument first
    for (int i = 0; i < 5; ++i) {
        VariantInit(&arguments[i]);
        arguments[i].vt = VT_I4;
        arguments[i].lVal = values[i];
    }
    DISPPARAMS params{arguments, nullptr, 5, 0};
    IDjVuCtl* instance = control_;
    EXPECT_EQ(type->Invoke(instance, 68, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(recorder_.Lines("djvup_AddHighlightRect"),
              (std::vector<std::string>{"djvup_AddHighlightRect 10 20 30 40 colour=7"}));
    // An id with no member in the type is refused before anything reaches the control.
    EXPECT_EQ(type->Invoke(instance, 999, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(ContainerTest, ClassInformationLeadsToTheEventsAsTheDefaultSource) {
    auto info = Query<IProvideClassInfo2>(control_, IID_IProvideClassInfo2);
    GUID source{};
    // Only the default source kind is answered. Any other kind, such as 2, gives E_INVALIDARG and
    // zeroes the GUID.
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IDjVuCtlEvents);
    EXPECT_EQ(info->GetGUID(2, &source), E_INVALIDARG);
    EXPECT_EQ(source, GUID_NULL);

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(info->GetClassInfo(coclass.Out()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, CLSID_DjVuCtl);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    ASSERT_EQ(attributes->cImplTypes, 2);
    coclass->ReleaseTypeAttr(attributes);

    // A container walks the implemented types for the default and the source.
    ComPtr<ITypeInfo> incoming, events;
    for (UINT i = 0; i < 2; ++i) {
        INT flags = 0;
        HREFTYPE reference = 0;
        ASSERT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &reference), S_OK);
        ComPtr<ITypeInfo> implemented;
        ASSERT_EQ(coclass->GetRefTypeInfo(reference, implemented.Out()), S_OK);
        // The flags tell the two implemented types apart: default plus source is the event
        // interface, default alone the incoming one.
        if (flags == (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) events = implemented;
        if (flags == IMPLTYPEFLAG_FDEFAULT) incoming = implemented;
    }
    INT flags = 0;
    EXPECT_EQ(coclass->GetImplTypeFlags(2, &flags), TYPE_E_ELEMENTNOTFOUND);
    ASSERT_TRUE(incoming);
    ASSERT_TRUE(events);
    ASSERT_EQ(incoming->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_IDjVuCtl);
    incoming->ReleaseTypeAttr(attributes);
    ASSERT_EQ(events->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, DIID__IDjVuCtlEvents);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    EXPECT_EQ(attributes->cFuncs, 9);
    events->ReleaseTypeAttr(attributes);

    struct Event {
        const char16_t* name;
        DISPID id;
        std::vector<std::string> names;
    };
    // For each event, GetNames gives the event's name and then its parameter names. The ids come
    // from the shared kEvent constants.
    const Event table[] = {
        {u"PageChange", kEventPageChange, {"PageChange", "newpage"}},
        {u"ZoomChange", kEventZoomChange, {"ZoomChange", "newzoom"}},
        {u"DisplayModeChange", kEventDisplayModeChange, {"DisplayModeChange", "newmode"}},
        {u"BackForwardChange", kEventBackForwardChange, {"BackForwardChange", "backforward"}},
        {u"ScrollEvent", kEventScrollEvent, {"ScrollEvent", "hv"}},
        {u"HyperlinkClick", kEventHyperlinkClick, {"HyperlinkClick", "ValBOOL", "ValUrl", "ValTarget", "ValComment"}},
        {u"PlugInError", kEventPlugInError, {"PlugInError", "bstrVal"}},
        {u"LayoutChange", kEventLayoutChange, {"LayoutChange", "bstrVal"}},
        {u"RequestPassword", kEventRequestPassword, {"RequestPassword", "bstrUrl", "nRegId", "nReTry"}},
    };
    for (const Event& e : table) {
        std::u16string name = e.name;
        OLECHAR* names[] = {name.data()};
        MEMBERID id = 0;
        EXPECT_EQ(events->GetIDsOfNames(names, 1, &id), S_OK);
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(NamesOf(events.get(), e.id), e.names);
    }
    // The link event's arguments are passed by reference.
    std::vector<FUNCDESC*> held;
    const FUNCDESC* link = FindFunction(events.get(), kEventHyperlinkClick, INVOKE_FUNC, held);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->cParams, 4);
    // Each parameter's type is a pointer; the type it points to is checked against this list.
    const VARTYPE pointedAt[] = {VT_BOOL, VT_BSTR, VT_BSTR, VT_BSTR};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(link->lprgelemdescParam[i].tdesc.vt, VT_PTR);
        ASSERT_NE(link->lprgelemdescParam[i].tdesc.lptdesc, nullptr);
        EXPECT_EQ(link->lprgelemdescParam[i].tdesc.lptdesc->vt, pointedAt[i]);
    }
    for (FUNCDESC* d : held) events->ReleaseFuncDesc(d);
}

TEST_F(ContainerTest, QuickActivationConnectsSiteViewSinkAndEventSink) {
    RecordingSite site(nullptr, RECT{0, 0, 100, 100});
    RecordingAdviseSink view("view");
    RecordingSink events("events");
    auto quick = Query<IQuickActivate>(control_, IID_IQuickActivate);

    QACONTAINER container{};
    container.cbSize = sizeof container;
    container.pClientSite = &site;
    container.pAdviseSink = &view;
    container.pUnkEventSink = &events;
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    // A null container is refused with E_POINTER. A QACONTROL smaller than the structure is
    // refused with E_INVALIDARG, before anything is connected.
    EXPECT_EQ(quick->QuickActivate(nullptr, &answer), E_POINTER);
    QACONTROL small{};
    small.cbSize = sizeof small - 4;
    EXPECT_EQ(quick->QuickActivate(&container, &small), E_INVALIDARG);
    ASSERT_EQ(quick->QuickActivate(&container, &answer), S_OK);
    EXPECT_EQ(answer.cbSize, sizeof answer);
    EXPECT_EQ(answer.dwMiscStatus, CDjVuCtl::kMiscStatus);
    // The event sink gets cookie 1 as the first connection on the event point. No property-notify
    // sink was given, so that cookie stays 0.
    EXPECT_EQ(answer.dwEventCookie, 1u);
    EXPECT_EQ(answer.dwPropNotifyCookie, 0u);
    EXPECT_EQ(control_->ClientSite(), &site);
    // flags is preset to 9 to show that GetAdvise overwrites it with 0.
    DWORD aspects = 0, flags = 9;
    ComPtr<IAdviseSink> given;
    EXPECT_EQ(control_->GetAdvise(&aspects, &flags, given.Out()), S_OK);
    EXPECT_EQ(given.get(), &view);
    EXPECT_EQ(aspects, DVASPECT_CONTENT);
    EXPECT_EQ(flags, 0u);
    // The test's reference is dropped so that view.refs later reflects only what the control
    // holds.
    given.Reset();

    // The events reach the sink that was handed over, until its cookie is used.
    control_->OnPluginEvent("PageChange", "", 12, 0);
    // The sink logs dispid 2, locale 1024, method flag 1 and one I4 argument holding the page
    // number.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"events 2 lcid=1024 flags=1 (I4 12)"}));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control_->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    // The cookie from QuickActivate is a normal connection-point cookie, and unadvising with it
    // stops delivery.
    EXPECT_EQ(point->Unadvise(answer.dwEventCookie), S_OK);
    control_->OnPluginEvent("PageChange", "", 13, 0);
    EXPECT_EQ(events.calls.size(), 1u);

    // A sink that does not take the events is not connected; the rest holds.
    RecordingAdviseSink notEvents("not-events");
    container.pUnkEventSink = &notEvents;
    answer = QACONTROL{};
    answer.cbSize = sizeof answer;
    EXPECT_EQ(quick->QuickActivate(&container, &answer), S_OK);
    // The site and view sink are still connected; only the event cookie is 0.
    EXPECT_EQ(answer.dwEventCookie, 0u);

    SIZEL extent{2000, 1000};
    EXPECT_EQ(quick->SetContentExtent(&extent), S_OK);
    SIZEL read{};
    EXPECT_EQ(quick->GetContentExtent(&read), S_OK);
    EXPECT_EQ(read.cx, 2000);
    EXPECT_EQ(read.cy, 1000);
    // Changing the content extent tells the view sink once, for the content aspect (1), with index
    // -1.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"view OnViewChange 1 -1"}));

    control_->SetClientSite(nullptr);
    control_->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    // After the site and advise sink are detached, no reference to either sink remains.
    EXPECT_EQ(view.refs, 0);
    EXPECT_EQ(notEvents.refs, 0);
}

TEST_F(ContainerTest, ObjectSinksLearnOfCloseAndSaveUntilTheyDisconnect) {
    RecordingAdviseSink first("first"), second("second");
    DWORD one = 0, two = 0;
    // A null sink is refused. Connections are numbered from 1 in the order they are made.
    EXPECT_EQ(control_->Advise(nullptr, &one), E_INVALIDARG);
    ASSERT_EQ(control_->Advise(&first, &one), S_OK);
    ASSERT_EQ(control_->Advise(&second, &two), S_OK);
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(two, 2u);

    ComPtr<IEnumSTATDATA> listed;
    ASSERT_EQ(control_->EnumAdvise(listed.Out()), S_OK);
    STATDATA items[3] = {};
    ULONG fetched = 0;
    // Three are asked for but only two exist, so the result is S_FALSE with fetched 2. Each
    // returned sink carries a reference, which the loop below releases.
    EXPECT_EQ(listed->Next(3, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(items[0].pAdvSink, &first);
    EXPECT_EQ(items[1].dwConnection, 2u);
    for (ULONG i = 0; i < fetched; ++i) items[i].pAdvSink->Release();
    listed.Reset();

    // SaveCompleted tells every connected sink OnSave. After first is disconnected, only second
    // hears Close. Unadvising first again, or an unknown number such as 77, gives
    // OLE_E_NOCONNECTION.
    EXPECT_EQ(control_->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(control_->Unadvise(one), S_OK);
    EXPECT_EQ(control_->Unadvise(one), OLE_E_NOCONNECTION);
    EXPECT_EQ(control_->Unadvise(77), OLE_E_NOCONNECTION);
    EXPECT_EQ(control_->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"first OnSave"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"second OnSave", "second OnClose"}));
    EXPECT_EQ(first.refs, 0);

    // A connection number is not given twice, and the object lets its sinks
    // go when it goes.
    DWORD three = 0;
    // Numbers keep counting up: connection 1 was freed, but the new one is 3.
    ASSERT_EQ(control_->Advise(&first, &three), S_OK);
    EXPECT_EQ(three, 3u);
    // Releasing the control's last reference also releases every sink still advised, leaving both
    // counts at 0.
    control_->Release();
    control_ = nullptr;
    EXPECT_EQ(first.refs, 0);
    EXPECT_EQ(second.refs, 0);
}

TEST_F(ContainerTest, ResizingTellsTheDataAndViewSinks) {
    RecordingAdviseSink data("data"), view("view"), primed("primed");
    // Clipboard format 3, the content aspect, index -1 and tymed 32; the same format is later
    // refused by GetData.
    FORMATETC format{3, nullptr, DVASPECT_CONTENT, -1, 32};
    DWORD connection = 0;
    EXPECT_EQ(control_->DAdvise(&format, ADVF_NODATA, nullptr, &connection), E_INVALIDARG);
    ASSERT_EQ(control_->DAdvise(&format, ADVF_NODATA, &data, &connection), S_OK);
    EXPECT_EQ(connection, 1u);
    DWORD primedConnection = 0;
    // PRIMEFIRST sends a notification at once, with tymed 0 since no data is rendered. ONLYONCE
    // ends the connection after that call, so unadvising it fails.
    ASSERT_EQ(control_->DAdvise(&format, ADVF_PRIMEFIRST | ADVF_ONLYONCE, &primed, &primedConnection), S_OK);
    EXPECT_EQ(primed.calls, (std::vector<std::string>{"primed OnDataChange cf=3 tymed=0"}));
    EXPECT_EQ(control_->DUnadvise(primedConnection), OLE_E_NOCONNECTION);   // it asked for once only
    EXPECT_EQ(control_->SetAdvise(4, 0, &view), MakeHresult(0x8004006B));   // no content aspect
    ASSERT_EQ(control_->SetAdvise(DVASPECT_CONTENT, ADVF_ONLYONCE, &view), S_OK);

    // Setting the extent the control already has notifies no one.
    SIZEL same{CDjVuCtl::kInitialExtent, CDjVuCtl::kInitialExtent};
    EXPECT_EQ(control_->SetExtent(DVASPECT_CONTENT, &same), S_OK);
    EXPECT_TRUE(data.calls.empty());
    EXPECT_TRUE(view.calls.empty());
    SIZEL larger{6000, 7000};
    // A real change tells the data sink through OnDataChange and the view sink through
    // OnViewChange.
    EXPECT_EQ(control_->SetExtent(DVASPECT_CONTENT, &larger), S_OK);
    EXPECT_EQ(data.calls, (std::vector<std::string>{"data OnDataChange cf=3 tymed=0"}));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"view OnViewChange 1 -1"}));
    // The view sink asked for one notification only.
    ComPtr<IAdviseSink> left;
    // The view sink was advised with ONLYONCE, so after one notification it is dropped and
    // released.
    EXPECT_EQ(control_->GetAdvise(nullptr, nullptr, left.Out()), S_OK);
    EXPECT_FALSE(left);
    EXPECT_EQ(view.refs, 0);

    // A sink may disconnect itself while it is told.
    data.action = [&] { control_->DUnadvise(connection); };
    SIZEL again{100, 100};
    EXPECT_EQ(control_->SetExtent(DVASPECT_CONTENT, &again), S_OK);
    EXPECT_EQ(data.calls.size(), 2u);
    EXPECT_EQ(data.refs, 0);
    EXPECT_EQ(control_->SetExtent(DVASPECT_CONTENT, &larger), S_OK);
    EXPECT_EQ(data.calls.size(), 2u);

    // The control renders no data formats of its own.
    STGMEDIUM medium{};
    EXPECT_EQ(control_->GetData(&format, &medium), DV_E_FORMATETC);
    EXPECT_EQ(control_->QueryGetData(&format), DV_E_FORMATETC);
    // Both fields are preset to junk to show that GetPages overwrites them with an empty list.
    CAUUID pages{7, reinterpret_cast<GUID*>(1)};
    EXPECT_EQ(control_->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u);
    EXPECT_EQ(pages.pElems, nullptr);
}

TEST_F(ContainerTest, TheExtentSavedIsTheExtentSetAndLoadingSetsIt) {
    // Builds a 32-bit value as four bytes, lowest first; 1234 becomes D2 04 00 00.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    SIZEL size{1234, 567};
    ASSERT_EQ(control_->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream({}, stream.Out()), S_OK);
    ASSERT_EQ(control_->Save(stream.get(), TRUE), S_OK);
    std::string bytes = MemoryStreamBytes(stream.get());
    ASSERT_GE(bytes.size(), 12u);
    // The stream starts with three 32-bit little-endian words: 0x800, then the width and the
    // height that were set.
    EXPECT_EQ(bytes.substr(0, 12), le32(0x800) + le32(1234) + le32(567));

    // A second control loaded from those bytes reports the same extent, so saving and loading
    // agree.
    auto* other = new CDjVuCtl(library_);
    ComPtr<IStream> copy;
    ASSERT_EQ(CreateMemoryStream(bytes, copy.Out()), S_OK);
    EXPECT_EQ(other->Load(copy.get()), S_OK);
    SIZEL read{};
    EXPECT_EQ(other->GetExtent(DVASPECT_CONTENT, &read), S_OK);
    EXPECT_EQ(read.cx, 1234);
    EXPECT_EQ(read.cy, 567);
    other->Release();
}

TEST_F(ContainerTest, InAWebPageTheDocumentAddressIsResolvedAgainstThePage) {
    FakeBrowser browser;
    FakePageWindow page;
    page.location.href = u"http://host/docs/page.htm?x=1";
    BrowserSite site(&browser, &page);
    ASSERT_EQ(control_->SetClientSite(&site), S_OK);
    struct Case {
        const char16_t* put;
        HRESULT result;
        const char16_t* stored;
    };
    // A relative address is resolved against the page's folder, with the query dropped. An address
    // starting with "/" goes to the host's root. Absolute URLs and drive paths are stored as
    // given.
    const Case cases[] = {
        {u"book.djvu", S_OK, u"http://host/docs/book.djvu"},
        {u"/root.djvu", S_OK, u"http://host/root.djvu"},
        {u"sub/dir/b.djvu", S_OK, u"http://host/docs/sub/dir/b.djvu"},
        {u"file:///Z:/tmp/a.djvu", S_OK, u"file:///Z:/tmp/a.djvu"},   // absolute: unchanged
        {u"C:\\docs\\a.djvu", S_OK, u"C:\\docs\\a.djvu"},
        {u"", S_FALSE, u""},   // an empty address clears, rather than naming the page's folder
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PutText(1, c.put), c.result);
        EXPECT_EQ(Get(1), std::u16string(c.stored));
    }
    // A page whose address cannot be read leaves a relative address nowhere.
    page.location.href.clear();
    EXPECT_EQ(PutText(1, u"book.djvu"), S_OK);
    EXPECT_EQ(Get(1), std::u16string(u"book.djvu"));
    control_->SetClientSite(nullptr);
    EXPECT_EQ(PutText(1, u"book.djvu"), S_OK);
    EXPECT_EQ(Get(1), std::u16string(u"book.djvu"));
    EXPECT_TRUE(browser.calls.empty());
}

// An outer object that aggregates the control and passes on the control's
// interface and its object interface, nothing else of it.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // Only the control's own interface, IDispatch and IOleObject are passed to the inner
        // object; everything else is refused here.
        if (inner && (iid == IID_IDjVuCtl || iid == IID_IDispatch || iid == IID_IOleObject))
            return inner->QueryInterface(iid, object);
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }   // lives on the test's stack

    IUnknown* inner = nullptr;
    // Starts at 1 for the test's own reference to the stack object.
    long refs = 1;
};

TEST_F(ContainerTest, AnAggregatedControlDelegatesItsIdentityAndReferences) {
    Outer outer;
    long before = CDjVuCtl::LiveObjects();
    // The control is created with outer as its controlling unknown. InnerUnknown is the control's
    // private identity, which the outer object holds.
    auto* control = new CDjVuCtl(library_, &outer);
    outer.inner = control->InnerUnknown();

    ComPtr<IDjVuCtl> typed;
    ASSERT_EQ(outer.QueryInterface(IID_IDjVuCtl, typed.OutVoid()), S_OK);
    // A reference taken through the control's interface is counted on the outer object.
    EXPECT_EQ(outer.refs, 2);   // the reference is the outer object's
    void* identity = nullptr;
    ASSERT_EQ(typed->QueryInterface(IID_IUnknown, &identity), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    // Gives back the reference that the IUnknown query took.
    outer.Release();
    void* hidden = reinterpret_cast<void*>(1);
    // The control's interfaces delegate QueryInterface to the outer object, which hides
    // IQuickActivate although the control has it.
    EXPECT_EQ(typed->QueryInterface(IID_IQuickActivate, &hidden), E_NOINTERFACE);   // the outer object decides
    EXPECT_EQ(hidden, nullptr);
    void* own = nullptr;
    // Only the inner unknown answers IUnknown with itself rather than with the outer object.
    ASSERT_EQ(control->InnerUnknown()->QueryInterface(IID_IUnknown, &own), S_OK);
    EXPECT_EQ(own, control->InnerUnknown());
    control->InnerUnknown()->Release();

    // Events hold the aggregate, not the control alone, while they run.
    RecordingSink sink("sink");
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(DIID__IDjVuCtlEvents, point.Out()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    long during = 0;
    // Records the outer object's count while the event runs. The count being higher then than
    // afterwards shows the aggregate is held during firing.
    sink.action = [&](DISPID, DISPPARAMS*) { during = outer.refs; };
    control->OnPluginEvent("PageChange", nullptr, 4, 0);
    EXPECT_GT(during, outer.refs);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point.Reset();
    typed.Reset();
    EXPECT_EQ(outer.refs, 1);

    // The control lives until its inner unknown is released, and that last release removes it from
    // the live count.
    EXPECT_EQ(CDjVuCtl::LiveObjects(), before + 1);
    outer.inner = nullptr;
    control->InnerUnknown()->Release();
    EXPECT_EQ(CDjVuCtl::LiveObjects(), before);
}

}  // namespace
