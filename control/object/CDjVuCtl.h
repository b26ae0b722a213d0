#pragma once
// The document control: it stores what its container sets, forwards it to
// the plug-in instance it drives, and creates that instance with its
// settings when its window is created.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "control/host/DocumentStream.h"
#include "control/host/FrameHooks.h"
#include "control/host/PluginHost.h"
#include "control/host/PluginInstance.h"
#include "control/object/ControlSettings.h"
#include "control/object/DjVuCtlProperties.h"
#include "control/object/IDjVuCtl.h"
#include "platform/com/AdviseHolders.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/OleInterfaces.h"
#include "platform/com/Persistence.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/WebBrowser.h"
#include "platform/window/Window.h"

namespace vellora {

// The truth-word rule: only "false" and "no" (any ASCII case) are false.
bool TruthWord(const Text& text);

class CDjVuCtl final : public IDjVuCtl,
                       public platform::IViewObjectEx,
                       public platform::IOleInPlaceObjectWindowless,
                       public platform::IOleInPlaceActiveObject,
                       public platform::IOleControl,
                       public platform::IOleObject,
                       public platform::IPersistStreamInit,
                       public platform::IPersistStorage,
                       public platform::ISpecifyPropertyPages,
                       public platform::IQuickActivate,
                       public platform::IDataObject,
                       public platform::IProvideClassInfo2,
                       public platform::IPersistPropertyBag,
                       public platform::IObjectSafety,
                       public platform::IConnectionPointContainer,
                       public IPluginHost,
                       private IDocumentHost {
public:
    // Takes one hold of the plug-in library for its lifetime. With an outer
    // object the control is aggregated: every interface's IUnknown delegates
    // to the outer object, which holds the control through InnerUnknown.
    explicit CDjVuCtl(PluginLibrary& library = PluginLibrary::Process(), platform::IUnknown* outer = nullptr);
    ~CDjVuCtl();
    CDjVuCtl(const CDjVuCtl&) = delete;
    CDjVuCtl& operator=(const CDjVuCtl&) = delete;

    // Live control objects in this process.
    static long LiveObjects();
    // The control's own IUnknown, which never delegates; the one reference
    // the constructor gives is on it.
    platform::IUnknown* InnerUnknown() { return &inner_; }

    // IUnknown
    HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    platform::ULONG AddRef() override;
    platform::ULONG Release() override;
    // IDispatch
    HRESULT GetTypeInfoCount(platform::UINT* count) override;
    HRESULT GetTypeInfo(platform::UINT index, platform::LCID locale, platform::ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const platform::IID& iid, platform::OLECHAR** names, platform::UINT count,
                          platform::LCID locale, platform::DISPID* ids) override;
    HRESULT Invoke(platform::DISPID member, const platform::IID& iid, platform::LCID locale, platform::WORD flags,
                   platform::DISPPARAMS* params, platform::VARIANT* result, platform::EXCEPINFO* exception,
                   platform::UINT* argError) override;
    // IProvideClassInfo, IProvideClassInfo2: the class DjVuCtl, whose
    // default source is _IDjVuCtlEvents.
    HRESULT GetClassInfo(platform::ITypeInfo** info) override;
    HRESULT GetGUID(platform::DWORD kind, platform::GUID* guid) override;
    // ISpecifyPropertyPages: no property names a page.
    HRESULT GetPages(platform::CAUUID* pages) override;
    // IQuickActivate: the client site, the view's advise sink and the event
    // sink in one call.
    HRESULT QuickActivate(platform::QACONTAINER* container, platform::QACONTROL* control) override;
    HRESULT SetContentExtent(platform::SIZEL* size) override;
    HRESULT GetContentExtent(platform::SIZEL* size) override;
    // IDataObject: the control renders no data formats of its own; its
    // containers connect data advise sinks, told when the extent changes.
    HRESULT GetData(platform::FORMATETC* format, platform::STGMEDIUM* medium) override;
    HRESULT GetDataHere(platform::FORMATETC* format, platform::STGMEDIUM* medium) override;
    HRESULT QueryGetData(platform::FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(platform::FORMATETC* in, platform::FORMATETC* out) override;
    HRESULT SetData(platform::FORMATETC* format, platform::STGMEDIUM* medium, platform::BOOL release) override;
    HRESULT EnumFormatEtc(platform::DWORD direction, platform::IEnumFORMATETC** formats) override;
    HRESULT DAdvise(platform::FORMATETC* format, platform::DWORD advf, platform::IAdviseSink* sink,
                    platform::DWORD* connection) override;
    HRESULT DUnadvise(platform::DWORD connection) override;
    HRESULT EnumDAdvise(platform::IEnumSTATDATA** advises) override;
    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(platform::IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(const platform::IID& iid, platform::IConnectionPoint** point) override;

    // IDjVuCtl's properties: the get and put slots of every row of the
    // property table, each a call of the table-driven GetProperty or PutProperty.
#define VELLORA_SLOTS_GetPut(name, type) \
    HRESULT get_##name(type* value) override;   \
    HRESULT put_##name(type value) override;
#define VELLORA_SLOTS_PutGet(name, type) VELLORA_SLOTS_GetPut(name, type)
#define VELLORA_SLOTS_GetOnly(name, type) HRESULT get_##name(type* value) override;
#define VELLORA_PROPERTY_SLOTS(name, dispid, type, slots, ...) VELLORA_SLOTS_##slots(name, type)
    VELLORA_DJVUCTL_PROPERTIES(VELLORA_PROPERTY_SLOTS)
#undef VELLORA_PROPERTY_SLOTS
#undef VELLORA_SLOTS_GetOnly
#undef VELLORA_SLOTS_PutGet
#undef VELLORA_SLOTS_GetPut

    // IDjVuCtl's methods
    HRESULT GetDocPagesCount(LONG* pages) override;
    HRESULT GetDocFormatVersion(SHORT* version) override;
    HRESULT GetPageResolution(SHORT* dpi) override;
    HRESULT GetPageLength(LONG* length) override;
    HRESULT GetPageWidth(LONG* width) override;
    HRESULT GetDocType(BSTR* type) override;
    HRESULT CmdHelp() override;
    HRESULT CmdPageInfo() override;
    HRESULT CmdDocInfo() override;
    HRESULT CmdSavePageAs() override;
    HRESULT CmdSaveDocAs() override;
    HRESULT CmdFind() override;
    HRESULT CmdExportToFile() override;
    HRESULT CmdPrint() override;
    HRESULT CmdPreferences() override;
    HRESULT CmdAboutDjVu() override;
    HRESULT ScrollImage(LONG dx, LONG dy) override;
    HRESULT NavView(SHORT np) override;
    HRESULT SaveAs(BSTR filename, BSTR doctype) override;
    HRESULT CopySelectedText() override;
    HRESULT SelectAllText() override;
    HRESULT UnSelectText() override;
    HRESULT CopyImage() override;
    HRESULT ExportImageAs(BSTR filename, BSTR fmt) override;
    HRESULT HighlightTerm(BSTR exp, LONG matchCase, LONG matchWord, LONG allMatches, OLE_COLOR color) override;
    HRESULT AddHighlightRect(LONG x, LONG y, LONG w, LONG h, LONG color) override;
    HRESULT RemoveAllHighlightRect() override;
    HRESULT RestoreDefaults() override;
    HRESULT ClearCache() override;
    HRESULT PrintDocTo(LONG startPage, LONG endPage, BSTR zoom, BSTR printerName, BSTR option) override;
    HRESULT ShowMagnifier(LONG show) override;
    HRESULT GetLastDjVuError(BSTR* djvuError) override;
    HRESULT RotateBy(BSTR angle) override;

    // IPersist, IPersistStreamInit, IPersistStorage, IPersistPropertyBag:
    // the property map in a stream of our format, in a storage's "Contents"
    // stream, or by name in a property bag.
    HRESULT GetClassID(platform::CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(platform::IStream* stream) override;
    HRESULT Save(platform::IStream* stream, platform::BOOL clearDirty) override;
    HRESULT GetSizeMax(platform::ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;
    HRESULT InitNew(platform::IStorage* storage) override;
    HRESULT Load(platform::IStorage* storage) override;
    HRESULT Save(platform::IStorage* storage, platform::BOOL sameAsLoad) override;
    HRESULT SaveCompleted(platform::IStorage* storage) override;
    HRESULT HandsOffStorage() override;
    HRESULT Load(platform::IPropertyBag* bag, platform::IErrorLog* errors) override;
    HRESULT Save(platform::IPropertyBag* bag, platform::BOOL clearDirty, platform::BOOL saveAll) override;
    // IObjectSafety
    HRESULT GetInterfaceSafetyOptions(const platform::IID& iid, platform::DWORD* supported,
                                      platform::DWORD* enabled) override;
    HRESULT SetInterfaceSafetyOptions(const platform::IID& iid, platform::DWORD mask,
                                      platform::DWORD options) override;

    // IPluginHost
    void OnPluginError(const char* message) override;
    void OnPluginEvent(const char* name, const char* text, std::int32_t value1, std::int32_t value2) override;
    void OnPluginComplexEvent(const char* name, const char* text1, const char* text2, const char* text3,
                              std::int32_t flag) override;
    void OnPasswordRequest(DjvupPasswordRequest* request, std::uint32_t* supplied) override;
    NPError OnGetURL(const char* url, const char* target) override;
    void OnStatus(const char* message) override;

    // IViewObject, IViewObject2, IViewObjectEx
    HRESULT Draw(platform::DWORD aspect, LONG index, void* aspectInfo, platform::DVTARGETDEVICE* device,
                 platform::HDC targetDevice, platform::HDC draw, const platform::RECTL* bounds,
                 const platform::RECTL* windowBounds, platform::ContinueDrawing proceed,
                 platform::ULONG_PTR argument) override;
    HRESULT GetColorSet(platform::DWORD aspect, LONG index, void* aspectInfo, platform::DVTARGETDEVICE* device,
                        platform::HDC targetDevice, platform::LOGPALETTE** colours) override;
    HRESULT Freeze(platform::DWORD aspect, LONG index, void* aspectInfo, platform::DWORD* freeze) override;
    HRESULT Unfreeze(platform::DWORD freeze) override;
    HRESULT SetAdvise(platform::DWORD aspects, platform::DWORD flags, platform::IAdviseSink* sink) override;
    HRESULT GetAdvise(platform::DWORD* aspects, platform::DWORD* flags, platform::IAdviseSink** sink) override;
    HRESULT GetExtent(platform::DWORD aspect, LONG index, platform::DVTARGETDEVICE* device,
                      platform::SIZEL* size) override;
    HRESULT GetRect(platform::DWORD aspect, platform::RECTL* rect) override;
    HRESULT GetViewStatus(platform::DWORD* status) override;
    HRESULT QueryHitPoint(platform::DWORD aspect, const platform::RECT* bounds, platform::POINT location,
                          LONG closeHint, platform::DWORD* hit) override;
    HRESULT QueryHitRect(platform::DWORD aspect, const platform::RECT* bounds, const platform::RECT* location,
                         LONG closeHint, platform::DWORD* hit) override;
    HRESULT GetNaturalExtent(platform::DWORD aspect, LONG index, platform::DVTARGETDEVICE* device,
                             platform::HDC targetDevice, platform::DVEXTENTINFO* info, platform::SIZEL* size) override;
    // IOleWindow
    HRESULT GetWindow(platform::HWND* window) override;
    HRESULT ContextSensitiveHelp(platform::BOOL enter) override;
    // IOleInPlaceObject, IOleInPlaceObjectWindowless
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const platform::RECT* position, const platform::RECT* clip) override;
    HRESULT ReactivateAndUndo() override;
    HRESULT OnWindowMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                            platform::LRESULT* result) override;
    HRESULT GetDropTarget(platform::IDropTarget** target) override;
    // IOleInPlaceActiveObject
    HRESULT TranslateAccelerator(platform::MSG* message) override;
    HRESULT OnFrameWindowActivate(platform::BOOL activate) override;
    HRESULT OnDocWindowActivate(platform::BOOL activate) override;
    HRESULT ResizeBorder(const platform::RECT* border, platform::IOleInPlaceUIWindow* window,
                         platform::BOOL frame) override;
    HRESULT EnableModeless(platform::BOOL enable) override;
    // IOleControl
    HRESULT GetControlInfo(platform::CONTROLINFO* info) override;
    HRESULT OnMnemonic(platform::MSG* message) override;
    HRESULT OnAmbientPropertyChange(platform::DISPID id) override;
    HRESULT FreezeEvents(platform::BOOL freeze) override;
    // IOleObject
    HRESULT SetClientSite(platform::IOleClientSite* site) override;
    HRESULT GetClientSite(platform::IOleClientSite** site) override;
    HRESULT SetHostNames(platform::LPCOLESTR application, platform::LPCOLESTR document) override;
    HRESULT Close(platform::DWORD saveOption) override;
    HRESULT SetMoniker(platform::DWORD which, platform::IMoniker* moniker) override;
    HRESULT GetMoniker(platform::DWORD assign, platform::DWORD which, platform::IMoniker** moniker) override;
    HRESULT InitFromData(platform::IDataObject* data, platform::BOOL creation, platform::DWORD reserved) override;
    HRESULT GetClipboardData(platform::DWORD reserved, platform::IDataObject** data) override;
    HRESULT DoVerb(LONG verb, platform::MSG* message, platform::IOleClientSite* site, LONG index,
                   platform::HWND parent, const platform::RECT* position) override;
    HRESULT EnumVerbs(platform::IEnumOLEVERB** verbs) override;
    HRESULT Update() override;
    HRESULT IsUpToDate() override;
    HRESULT GetUserClassID(platform::CLSID* clsid) override;
    HRESULT GetUserType(platform::DWORD form, platform::LPOLESTR* type) override;
    HRESULT SetExtent(platform::DWORD aspect, platform::SIZEL* size) override;
    HRESULT GetExtent(platform::DWORD aspect, platform::SIZEL* size) override;
    HRESULT Advise(platform::IAdviseSink* sink, platform::DWORD* connection) override;
    HRESULT Unadvise(platform::DWORD connection) override;
    HRESULT EnumAdvise(platform::IEnumSTATDATA** advises) override;
    HRESULT GetMiscStatus(platform::DWORD aspect, platform::DWORD* status) override;
    HRESULT SetColorScheme(platform::LOGPALETTE* palette) override;

    // The status bits the class is registered with.
    static constexpr platform::DWORD kMiscStatus =
        platform::OLEMISC_SETCLIENTSITEFIRST | platform::OLEMISC_ACTIVATEWHENVISIBLE | platform::OLEMISC_INSIDEOUT |
        platform::OLEMISC_CANTLINKINSIDE | platform::OLEMISC_RECOMPOSEONRESIZE;
    // The extent at construction, in HIMETRIC units.
    static constexpr LONG kInitialExtent = 5080;

    // The control's window, created as a child of parent: creating it
    // creates the plug-in instance with the creation parameters.
    platform::HWND CreateControlWindow(platform::HWND parent, const platform::RECT& rect);
    platform::HWND Window() const { return window_; }
    // The container's site, null before SetClientSite.
    platform::IOleClientSite* ClientSite() const { return clientSite_.get(); }
    // The plug-in's load error, framed and centred in bounds, when there is
    // one; nothing otherwise. What WM_PAINT and IViewObject::Draw show.
    void DrawLoadError(platform::HDC dc, const platform::RECT& bounds) const;

    // The creation parameters for the next instance, in their order. The
    // credentials are passed once: building the list empties them.
    CreationParameters TakeCreationParameters();
    const ControlSettings& Settings() const { return settings_; }
    const PluginInstance& Instance() const { return instance_; }
    const DocumentStreams& Streams() const { return streams_; }

private:
    // The get and put of property P, done as its row of the property table
    // says; V is the value type of its slots. A row whose kind, setting and
    // slot type do not fit together does not compile.
    template <DjVuProperty P, class V>
    HRESULT GetProperty(V* value);
    template <DjVuProperty P, class V>
    HRESULT PutProperty(V value);
    // The setting that property P keeps its value in, of type T.
    template <class T, DjVuProperty P>
    T& Setting();
    HRESULT PutAddress(BSTR value);

    bool CanForward() const;
    HRESULT Forward(const char* name, const Text& value, TextForm form);
    void ForwardNumber(const char* name, double real, std::int32_t i32, std::int16_t i16, std::uint32_t flag);
    // Asks the plug-in for a property; the returned text, converted by the
    // ANSI code page, or empty when the plug-in is not asked.
    std::optional<std::u16string> Query(const char* name, double* real = nullptr, std::int32_t* i32 = nullptr,
                                        std::int16_t* i16 = nullptr, std::uint8_t* flag = nullptr);

    HRESULT GetFlag(std::uint8_t& flag, const char* name, BSTR* value);
    HRESULT GetTextQueried(Text& stored, const char* name, BSTR* value);
    HRESULT GetLive(const char* name, const Text& stored, BSTR* value);
    HRESULT PutCredential(Text& stored, const char* name, TextForm form, BSTR value);

    bool WindowExists() const { return !instance_.mimeType.empty(); }
    void CreatePluginInstance();
    void RecreateEmptyInstance();
    void ReplaceDocument();
    void ResizeThroughZero();
    void OpenDocument(const std::u16string& address);
    // Fires an event to every connected sink, in the order of their slots;
    // the arguments are in dispatch order, last one first.
    void Fire(platform::DISPID event, platform::VARIANT* reversedArguments, platform::UINT count);
    void FireText(platform::DISPID event, const Text& text);
    // A value of the property map by its entry, and its put.
    HRESULT GetMapValue(const PropertyMapEntry& entry, platform::VARIANT* value);
    HRESULT PutMapValue(const PropertyMapEntry& entry, platform::VARIANT& value);
    HRESULT SaveToStream(platform::IStream* stream);
    HRESULT LoadFromStream(platform::IStream* stream);

    NPError GetUrl(const char* url, const char* target);
    NPError GetUrlInBrowser(platform::IWebBrowserApp& browser, const std::u16string& resolved,
                            const std::u16string& address, const std::optional<std::u16string>& frame);
    // The hosting browser and the page's window, asked anew of the client
    // site's service provider; null in a host that is no browser.
    platform::ComPtr<platform::IWebBrowserApp> HostingBrowser() const;
    platform::ComPtr<platform::IHTMLWindow2> PageWindow() const;
    // A new document address resolved against the hosting page's address,
    // which becomes the base address; unchanged outside a web page.
    std::u16string ResolveAgainstPage(std::u16string_view text);
    // djvup_OpenDlgCommand with a command name.
    HRESULT OpenDialog(const char* command);
    // Whether the path may be written: an existing writable file or folder,
    // or nothing there yet.
    static bool TargetWritable(BSTR path);
    // The plug-in's entry points, when the module is loaded.
    const PluginEntryPoints* Exports() const;

    // IDocumentHost. ReportError makes the message (ANSI) the last error
    // and fires PlugInError with it.
    void FailedToOpen(const std::string& path) override;
    void ReportError(const std::string& message) override;
    bool StartDownload(dataDownLoad& document, const std::u16string& address) override;

    static platform::LRESULT WindowProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);

    // Window messages after WM_CREATE, as the control base handles them.
    platform::LRESULT OnMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
    void OnWindowCreated(platform::HWND window);
    // The view changed: an active window repaints, otherwise the view's
    // advise sink is told.
    void FireViewChange();
    HRESULT InPlaceActivate(platform::HWND parent, const platform::RECT* position, bool uiActivate);
    void UIActivate();
    void TellSiteOfFocus(bool gotFocus);

    // The non-delegating IUnknown of an aggregated control.
    class Inner final : public platform::IUnknown {
    public:
        explicit Inner(CDjVuCtl* owner) : owner_(owner) {}
        HRESULT QueryInterface(const platform::IID& iid, void** object) override;
        platform::ULONG AddRef() override;
        platform::ULONG Release() override;

    private:
        CDjVuCtl* owner_;
    };
    HRESULT InnerQueryInterface(const platform::IID& iid, void** object);
    platform::ULONG InnerAddRef() { return ++refs_; }
    platform::ULONG InnerRelease();

    std::atomic<platform::ULONG> refs_{1};
    platform::IUnknown* outer_ = nullptr;   // not held: it holds the control
    Inner inner_{this};
    platform::ComPtr<platform::IOleClientSite> clientSite_;
    platform::ComPtr<platform::IOleInPlaceSite> inPlaceSite_;   // while active in place
    // The extent in HIMETRIC units, saved as "_cx" and "_cy".
    platform::SIZEL extent_{kInitialExtent, kInitialExtent};
    platform::AdviseHolder oleAdvise_;    // IOleObject::Advise
    platform::AdviseHolder dataAdvise_;   // IDataObject::DAdvise
    platform::ComPtr<platform::IAdviseSink> viewSink_;   // IViewObject::SetAdvise
    platform::DWORD viewAspects_ = 0;
    platform::DWORD viewFlags_ = 0;
    bool uiActive_ = false;
    FrameHooks frameHooks_;
    PluginLibrary& library_;
    bool holdsLibrary_ = false;   // whether its Acquire counted it as a holder
    ControlSettings settings_;
    PluginInstance instance_;
    platform::ConnectionPoint events_;
    platform::HWND window_ = nullptr;
    DocumentStreams streams_{library_, instance_, *this};
    bool requiresSave_ = false;
    platform::DWORD safetyEnabled_ = 0;
    // The hosting page's address as last read, for the status line's check.
    std::optional<std::u16string> baseAddress_;
};

}  // namespace vellora
