#pragma once
// The document control: it stores what its container sets, forwards it to
// the plug-in instance it drives, and creates that instance with its
// settings when its window is created.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "control/host/PluginHost.h"
#include "control/host/PluginInstance.h"
#include "control/object/IDjVuCtl.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/window/Window.h"

namespace vellora {

using Text = std::optional<std::u16string>;   // absent, or a text

// What a control object keeps for each of its settings.
struct ControlSettings {
    Text address;
    std::uint8_t menuFlag = 1;
    std::uint8_t scrollBarsFlag = 1;
    std::uint8_t cacheFlag = 0;
    std::uint8_t frameFlag = 1;
    std::uint8_t keyboardFlag = 1;
    std::uint8_t linksFlag = 1;
    std::uint8_t logoFlag = 1;
    std::uint8_t postErrorFlag = 1;
    Text hAlign, highlight, mode, page, passive, rotate, thumbnails, menu, toolbar, vAlign, zoom, flags, navPane,
        mouseMode, showPosition, backForward, layout, prefetch, userId, password, hyperlinkShowAllKey, helpUrl,
        logoImage, lastError;
    SHORT magSize = 0;
    SHORT magZoom = 0;
    double displayGamma = 0;
    double printGamma = 0;
    std::uint8_t printMatchScreen = 0;
    std::uint8_t printHighQuality = 0;
    std::uint8_t zoomFast = 0;
    std::uint8_t hyperlinkSimpleBorder = 0;
    std::uint8_t thumbnailFast = 0;
    std::uint8_t thumbnailSmart = 0;
    LONG maxCacheSize = 0;
    bool credentialsSupplied = false;
};

// The truth-word rule: only "false" and "no" (any ASCII case) are false.
bool TruthWord(const Text& text);

class CDjVuCtl final : public IDjVuCtl, public platform::IConnectionPointContainer, public IPluginHost {
public:
    // Takes one hold of the plug-in library for its lifetime.
    explicit CDjVuCtl(PluginLibrary& library = PluginLibrary::Process());
    ~CDjVuCtl();
    CDjVuCtl(const CDjVuCtl&) = delete;
    CDjVuCtl& operator=(const CDjVuCtl&) = delete;

    // Live control objects in this process.
    static long LiveObjects();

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
    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(platform::IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(const platform::IID& iid, platform::IConnectionPoint** point) override;

    // IDjVuCtl, in slot order
    HRESULT get_SRC(BSTR* value) override;
    HRESULT put_SRC(BSTR value) override;
    HRESULT get_Flags(BSTR* value) override;
    HRESULT put_Flags(BSTR value) override;
    HRESULT get_Align(BSTR* value) override;
    HRESULT put_Align(BSTR value) override;
    HRESULT get_Cache(BSTR* value) override;
    HRESULT put_Cache(BSTR value) override;
    HRESULT get_Frame(BSTR* value) override;
    HRESULT put_Frame(BSTR value) override;
    HRESULT get_Highlight(BSTR* value) override;
    HRESULT put_Highlight(BSTR value) override;
    HRESULT get_Keyboard(BSTR* value) override;
    HRESULT put_Keyboard(BSTR value) override;
    HRESULT get_Links(BSTR* value) override;
    HRESULT put_Links(BSTR value) override;
    HRESULT get_Logo(BSTR* value) override;
    HRESULT put_Logo(BSTR value) override;
    HRESULT get_Menu(BSTR* value) override;
    HRESULT put_Menu(BSTR value) override;
    HRESULT get_Mode(BSTR* value) override;
    HRESULT put_Mode(BSTR value) override;
    HRESULT get_Page(BSTR* value) override;
    HRESULT put_Page(BSTR value) override;
    HRESULT get_Passive(BSTR* value) override;
    HRESULT put_Passive(BSTR value) override;
    HRESULT get_ScrollBars(BSTR* value) override;
    HRESULT put_ScrollBars(BSTR value) override;
    HRESULT get_Rotate(BSTR* value) override;
    HRESULT put_Rotate(BSTR value) override;
    HRESULT get_Thumbnails(BSTR* value) override;
    HRESULT put_Thumbnails(BSTR value) override;
    HRESULT get_Toolbar(BSTR* value) override;
    HRESULT put_Toolbar(BSTR value) override;
    HRESULT get_VAlign(BSTR* value) override;
    HRESULT put_VAlign(BSTR value) override;
    HRESULT get_Zoom(BSTR* value) override;
    HRESULT put_Zoom(BSTR value) override;
    HRESULT get_noMenu(BSTR* value) override;
    HRESULT put_noMenu(BSTR value) override;
    HRESULT get_noScrollBars(BSTR* value) override;
    HRESULT put_noScrollBars(BSTR value) override;
    HRESULT get_noToolbar(BSTR* value) override;
    HRESULT put_noToolbar(BSTR value) override;
    HRESULT get_NavPane(BSTR* value) override;
    HRESULT put_NavPane(BSTR value) override;
    HRESULT get_MouseMode(BSTR* value) override;
    HRESULT put_MouseMode(BSTR value) override;
    HRESULT GetDocPagesCount(LONG* pages) override;
    HRESULT GetDocFormatVersion(SHORT* version) override;
    HRESULT GetPageResolution(SHORT* dpi) override;
    HRESULT GetPageLength(LONG* length) override;
    HRESULT GetPageWidth(LONG* width) override;
    HRESULT GetDocType(BSTR* type) override;
    HRESULT get_HAlign(BSTR* value) override;
    HRESULT put_HAlign(BSTR value) override;
    HRESULT get_DisplayGamma(double* value) override;
    HRESULT put_DisplayGamma(double value) override;
    HRESULT get_PrintGamma(double* value) override;
    HRESULT put_PrintGamma(double value) override;
    HRESULT get_PrintMatchScreen(LONG* value) override;
    HRESULT put_PrintMatchScreen(LONG value) override;
    HRESULT get_PrintHighQuality(LONG* value) override;
    HRESULT put_PrintHighQuality(LONG value) override;
    HRESULT get_MagSize(SHORT* value) override;
    HRESULT put_MagSize(SHORT value) override;
    HRESULT get_MagZoom(SHORT* value) override;
    HRESULT put_MagZoom(SHORT value) override;
    HRESULT get_ZoomFast(LONG* value) override;
    HRESULT put_ZoomFast(LONG value) override;
    HRESULT get_HyperlinkSimpleBorder(LONG* value) override;
    HRESULT put_HyperlinkSimpleBorder(LONG value) override;
    HRESULT get_HyperlinkShowAllKey(BSTR* value) override;
    HRESULT put_HyperlinkShowAllKey(BSTR value) override;
    HRESULT get_ThumbnailFast(LONG* value) override;
    HRESULT put_ThumbnailFast(LONG value) override;
    HRESULT get_ThumbnailSmart(LONG* value) override;
    HRESULT put_ThumbnailSmart(LONG value) override;
    HRESULT get_MaxCacheSize(LONG* value) override;
    HRESULT put_MaxCacheSize(LONG value) override;
    HRESULT get_HelpURL(BSTR* value) override;
    HRESULT put_HelpURL(BSTR value) override;
    HRESULT get_PostError(LONG* value) override;
    HRESULT put_PostError(LONG value) override;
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
    HRESULT get_LogoImage(BSTR* value) override;
    HRESULT put_LogoImage(BSTR value) override;
    HRESULT RotateBy(BSTR angle) override;
    HRESULT get_DisplayMode(BSTR* value) override;
    HRESULT put_DisplayMode(BSTR value) override;
    HRESULT get_ShowPosition(BSTR* value) override;
    HRESULT put_ShowPosition(BSTR value) override;
    HRESULT get_PageText(BSTR* value) override;
    HRESULT get_SelectedText(BSTR* value) override;
    HRESULT get_Layout(BSTR* value) override;
    HRESULT put_Layout(BSTR value) override;
    HRESULT get_Prefetch(BSTR* value) override;
    HRESULT put_Prefetch(BSTR value) override;
    HRESULT put_UserId(BSTR value) override;
    HRESULT get_UserId(BSTR* value) override;
    HRESULT put_Password(BSTR value) override;
    HRESULT get_Password(BSTR* value) override;

    // IPluginHost
    void OnPluginError(const char* message) override;
    void OnPluginEvent(const char* name, const char* text, std::int32_t value1, std::int32_t value2) override;
    void OnPluginComplexEvent(const char* name, const char* text1, const char* text2, const char* text3,
                              std::int32_t flag) override;
    void OnPasswordRequest(DjvupPasswordRequest* request, std::uint32_t* supplied) override;
    NPError OnGetURL(const char* url, const char* target) override;
    void OnStatus(const char* message) override;

    // The control's window, created as a child of parent: creating it
    // creates the plug-in instance with the creation parameters.
    platform::HWND CreateControlWindow(platform::HWND parent, const platform::RECT& rect);
    platform::HWND Window() const { return window_; }

    // The creation parameters for the next instance, in their order. The
    // credentials are passed once: building the list empties them.
    CreationParameters TakeCreationParameters();
    const ControlSettings& Settings() const { return settings_; }
    const PluginInstance& Instance() const { return instance_; }

private:
    enum class Form { Ansi, Utf8 };

    bool CanForward() const;
    HRESULT Forward(const char* name, const Text& value, Form form);
    void ForwardNumber(const char* name, double real, std::int32_t i32, std::int16_t i16, std::uint32_t flag);
    // Asks the plug-in for a property; the returned text, converted by the
    // ANSI code page, or empty when the plug-in is not asked.
    std::optional<std::u16string> Query(const char* name, double* real = nullptr, std::int32_t* i32 = nullptr,
                                        std::int16_t* i16 = nullptr, std::uint8_t* flag = nullptr);

    HRESULT PutFlag(std::uint8_t& flag, const char* name, BSTR value, Form form);
    HRESULT GetFlag(std::uint8_t& flag, const char* name, BSTR* value);
    HRESULT PutTextQueried(Text& stored, const char* name, BSTR value, Form form);
    HRESULT GetTextQueried(Text& stored, const char* name, BSTR* value);
    HRESULT PutStored(Text& stored, const char* name, BSTR value, Form form);
    HRESULT GetStored(const Text& stored, BSTR* value);
    HRESULT GetLive(const char* name, const Text& stored, BSTR* value);
    HRESULT PutFlagNumber(std::uint8_t& flag, const char* name, bool set);
    HRESULT PutCredential(Text& stored, const char* name, BSTR value);

    bool WindowExists() const { return !instance_.mimeType.empty(); }
    void CreatePluginInstance();
    void RecreateEmptyInstance();
    void ReplaceDocument();
    void ResizeThroughZero();
    void OpenDocument(const std::u16string& address);
    static platform::LRESULT WindowProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);

    std::atomic<platform::ULONG> refs_{1};
    PluginLibrary& library_;
    bool holdsLibrary_ = false;   // whether its Acquire counted it as a holder
    ControlSettings settings_;
    PluginInstance instance_;
    platform::ConnectionPoint events_;
    platform::HWND window_ = nullptr;
};

}  // namespace vellora
