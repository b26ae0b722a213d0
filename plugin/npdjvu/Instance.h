#pragma once
// One plug-in instance: the reader's settings, the document its stream
// delivers, the view over it and the rendered pages, and the notifications
// it sends back to the control through the registered callbacks. Every
// call comes from the control's thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/npdjvu/BackgroundRenderer.h"
#include "plugin/npdjvu/ComponentFetcher.h"
#include "plugin/npdjvu/Contract.h"
#include "plugin/npdjvu/InstanceWindow.h"
#include "plugin/npdjvu/PageCache.h"
#include "plugin/npdjvu/PageMarks.h"
#include "plugin/npdjvu/PageView.h"
#include "plugin/npdjvu/Properties.h"
#include "plugin/npdjvu/StreamDocument.h"
#include "plugin/npdjvu/TextSearch.h"
#include "plugin/npdjvu/TextSelection.h"
#include "plugin/npdjvu/Toolbar.h"

namespace npdjvu {

// The control's callbacks, registered once per process; any may be null.
struct HostCallbacks {
    DjvupErrorCallback error = nullptr;
    DjvupEventCallback event = nullptr;
    DjvupComplexEventCallback complexEvent = nullptr;
    DjvupPasswordCallback password = nullptr;
    NPN_GetURLProc getUrl = nullptr;
    // Takes copied text to the system's clipboard; set by the window layer.
    bool (*copyText)(NPP, const char* utf8) = nullptr;
};

// A point of a page, in the page's pixels from its bottom left.
struct PagePointOnScreen {
    int page = 0;
    int x = 0;
    int y = 0;
};

// The navigation steps of djvup_NavView.
enum class NavStep : std::int32_t { First = 0, Previous = 1, Next = 2, Last = 3 };

class Instance final : private IWindowClient {
public:
    // The callbacks are read at each use, so a later registration reaches
    // instances that exist already.
    Instance(NPP record, const HostCallbacks& callbacks, std::size_t documentByteLimit = StreamDocument::kDefaultByteLimit);

    // Creation parameters, as name/value texts.
    void ApplyParameters(int count, const char* const* names, const char* const* values);

    // A handle that is a window of this process is taken over: the view is
    // painted into it, follows its size and answers its wheel and keys, and
    // pages are rendered off the window's thread. Any other handle (or
    // none) only gives the view its size.
    void SetWindow(void* handle, std::int64_t width, std::int64_t height);
    void* WindowHandle() const { return window_; }
    // Whether the instance draws into its window.
    bool ShowsInWindow() const { return shown_ != nullptr; }

    // The document stream. A new stream starts a new document.
    NPError NewStream(NPStream* stream);
    std::int32_t WriteReady(NPStream* stream) const;
    std::int32_t Write(NPStream* stream, std::int32_t offset, std::int32_t length, const void* buffer);
    NPError DestroyStream(NPStream* stream, NPReason reason);

    // Document queries; zero while nothing is known.
    std::int32_t PageCount() const;
    std::optional<djvu::PageInfo> CurrentPageInfo();
    std::string DocumentKind() const;

    void SetProperty(const char* name, const PropertyValue& value);
    std::optional<PropertyAnswer> GetProperty(const char* name);

    void Scroll(std::int32_t dx, std::int32_t dy);
    void Navigate(std::int32_t step);
    void FollowLink(const char* url, const char* target);
    // The document as received into a file (single-page and bundled
    // documents, once every byte has arrived).
    void SaveDocument(const char* path);
    // The current page as shown, as a BMP or PNG file by the name's ending.
    void ExportPage(const char* path);
    // Pages first .. last (1-based) into a PDF file when the printer name
    // is a path ending in ".pdf"; system printers come with the window layer.
    void Print(std::int32_t firstPage, std::int32_t lastPage, std::int32_t zoomCode, const char* printerName,
               std::int32_t options);

    // Finds the next match (or all of them) from the current page, shows
    // its page and marks it in `colour` (OLE, 0x00BBGGRR).
    void SearchText(const char* expression, bool matchCase, bool wholeWord, bool allMatches, std::int32_t colour);
    void AddHighlight(const djvu::PageRect& rect, std::int32_t colour);
    void ClearHighlights();
    // Selects the words of the current page between two points (page
    // pixels, origin bottom-left), or all of them.
    void SelectText(PagePoint from, PagePoint to);
    void SelectAllText();
    void UnselectText() {
        selection_.Clear();
        Repaint();
    }
    // Hands the selected text to the clipboard; answers whether it went.
    bool CopySelectedText();
    // The dialog commands the control forwards (CmdPageInfo, ...): the
    // information ones show a message box over the window; the others are
    // reported as not available.
    void OpenCommand(const char* name);
    // Puts the current page, as shown, on the clipboard as a picture;
    // answers whether it went.
    bool CopyPageImage();
    // The information texts of the current page and of the document.
    std::string PageInformation();
    std::string DocumentInformation();
    void RestoreDefaults();
    void ClearCache() {
        cache_.Clear();
        Repaint();
    }
    void ShowMagnifier(bool show) { magnifier_ = show; }

    // Pages are rendered on a thread of their own from now on: a page not
    // rendered yet is drawn as a placeholder until its rendering is
    // collected by a later call. Without it they are rendered at once.
    void UseBackgroundDecoding();
    // Takes in the renderings the thread has finished; answers whether any.
    bool CollectRenderings();
    // Waits until the thread has nothing left to do.
    void WaitForRenderings();

    // Draws the visible part into a bitmap, rendering the pages it needs.
    void Draw(const Surface& surface);
    // The same without rendering ahead, which RenderAhead then starts.
    void DrawVisible(const Surface& surface);
    void RenderAhead();
    // Renders the visible pages and their neighbours not rendered yet.
    void RenderWanted();
    // The current page as the view shows it (zoom, mode, rotation), rendered
    // alone; nothing when it cannot be rendered.
    std::optional<djvu::RgbImage> RenderCurrentPage();

    NPP Record() const { return record_; }
    const ViewSettings& Settings() const { return settings_; }
    const PageView& View() const { return view_; }
    const PageCache& Cache() const { return cache_; }
    StreamDocument* Document() { return document_.get(); }

    // Search hits and added highlights, page pixels.
    std::vector<PageMark> Marks() const;
    const TextSelection& Selection() const { return selection_; }

private:
    // The window's side.
    void PaintView(std::uint8_t* pixels, int width, int height, std::int64_t stride) override;
    void ViewPainted() override;
    void ViewResized(int width, int height) override;
    bool TakeRenderings() override;
    bool Wheel(int delta, bool zoom) override;
    bool Key(unsigned virtualKey, bool control) override;
    bool Character(unsigned character, bool control) override;
    bool Press(int x, int y) override;
    bool Drag(int x, int y) override;
    bool Release(int x, int y) override;
    void Hover(int x, int y) override;
    void Left() override;

    // The page point under a point of the window, if a page is there.
    std::optional<PagePointOnScreen> PagePointAt(int x, int y) const;
    // Offers the link under a point of the window to the control.
    void ClickAt(int x, int y);
    // Scrolls up or down; one page alone turns to its neighbour at its ends.
    void ScrollOrTurn(std::int64_t dy);
    // The next zoom step in (1) or out (-1) from the zoom shown now.
    void StepZoom(int direction);
    // The current page's zoom in percent, whatever the zoom's kind.
    double ShownPercent() const;
    // The rows the toolbar takes at the top of the window: none without a
    // window or a document, when the parameters turn it off, or in a window
    // too low.
    int ToolbarHeight() const;
    ToolbarState ToolbarNow() const;
    void ActOnToolbar(ToolbarButton button);
    // The toolbar button under a point of the window; None below the bar.
    ToolbarButton ToolbarButtonUnder(int x, int y) const;
    // Lights the button under the pointer; answers whether that changed.
    bool SetHover(ToolbarButton button);
    void SetZoom(const Zoom& zoom);
    void SetLayout(Layout layout);

    // Tells the control what changed and paints the window again.
    void Changed();
    void Repaint();
    void Relayout();
    // Learns the sizes of pages that have arrived; answers whether any did.
    // `moved`, when given, tells whether the pages' places change with them.
    bool LearnPageSizes(bool everyPage, bool* moved = nullptr);
    // On the thread when there is one, unless `here`.
    void Render(const RenderKey& key, bool here = false);
    void Prefetch();
    // The pages to render ahead around those shown, nearest first.
    std::vector<int> NeighbourPages() const;
    // The rendering a page needs as the layout shows it.
    RenderKey KeyFor(int page) const;
    // Asks for the component files the pages in view and their neighbours
    // need (a document of separate files from a server), and takes in
    // those that arrived or failed meanwhile.
    void FetchWanted();
    void ComponentsSettled();
    std::vector<RenderKey> WantedKeys() const;
    void Accept(const RenderKey& key, djvu::Result<djvu::RgbImage> image, const std::vector<djvu::Error>& problems);
    void ReportProblems();
    void Notify();
    std::optional<djvu::TextLayer> PageTextLayer(int page);
    void ShowPage(int page);
    void Error(const std::string& text);
    void Event(const char* name, const std::string& text, std::int32_t value1, std::int32_t value2);
    void ApplyBudget();

    NPP record_;
    const HostCallbacks& callbacks_;
    std::size_t documentByteLimit_;
    ViewSettings settings_;
    ViewSettings created_;            // the settings the instance was created with
    void* window_ = nullptr;
    int width_ = 0;
    int height_ = 0;                  // the view's: the window's less the toolbar
    int windowHeight_ = 0;
    NPStream* stream_ = nullptr;      // the stream that feeds the document
    std::string url_;                 // the address the document came from
    std::unique_ptr<StreamDocument> document_;
    std::unique_ptr<ComponentFetcher> fetcher_;   // a document of separate files from a server
    bool fetching_ = false;                       // inside FetchWanted
    std::vector<PageSize> pages_;
    int nextUnknown_ = 0;             // the first page whose size is not known
    std::uint64_t scannedBytes_ = 0;  // bytes held at the last pass over every page
    PageView view_;
    PageCache cache_{0};
    std::unique_ptr<BackgroundRenderer> renderer_;
    std::uint64_t generation_ = 0;    // renderings of an older document or gamma are dropped
    std::vector<bool> failed_;        // pages that could not be rendered
    std::vector<PageMark> highlights_;   // added by the caller
    std::vector<PageMark> searchMarks_;
    TextSearch search_;
    TextSelection selection_;
    bool magnifier_ = false;
    // A toolbar button acts when it is let go over itself: the button held
    // down, whether the pointer is over it now, and the one the pointer is
    // over with no button held.
    ToolbarButton pressed_ = ToolbarButton::None;
    bool pressedOver_ = false;
    ToolbarButton hover_ = ToolbarButton::None;
    // What the control was last told.
    struct Reported {
        int page = -1;
        std::string zoom;
        int mode = -1;
        std::string layout;
        int scrollX = -1;
        int scrollY = -1;
    } reported_;
    // A drag of the view with the left button: where it started, and the
    // view's position then.
    struct DragStart {
        bool active = false;
        int x = 0, y = 0;
        int scrollX = 0, scrollY = 0;
        enum class On { View, VerticalBar, HorizontalBar } on = On::View;
        // Pressed on a word of a page: a drag from there selects text
        // instead of moving the view.
        std::optional<PagePointOnScreen> word;
        bool selecting = false;
        // The text layers the selection has read during this drag, so
        // moving the hand does not read every page between again.
        std::map<int, std::optional<djvu::TextLayer>> layers;
    } drag_;
    // Whether a point of the window lies on a word of its page's text.
    std::optional<PagePointOnScreen> WordPointAt(int x, int y);
    // Selects from the drag's word to a point of the window, on that page
    // or another.
    void SelectTo(int x, int y);
    // Moves the view to a point of the bar a drag holds.
    void FollowBar(int x, int y);
    // Last, so that it goes first: the window gets its procedure back before
    // anything it shows is gone.
    std::unique_ptr<InstanceWindow> shown_;
};

}  // namespace npdjvu
