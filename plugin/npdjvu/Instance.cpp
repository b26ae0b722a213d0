#include "plugin/npdjvu/Instance.h"

#include "kernel/AsciiCase.h"
#include "plugin/npdjvu/DocumentBundler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace npdjvu {

namespace {

constexpr int kMaxViewSide = 1 << 15;
// The largest rendering of one page, in pixels (96 MiB of RGB).
constexpr std::uint64_t kMaxRenderPixels = std::uint64_t{1} << 25;
// New bytes after which every page's readiness is looked at again.
constexpr std::uint64_t kRescanBytes = 256 * 1024;

int ModeCode(djvu::DisplayMode mode) {
    switch (mode) {
        case djvu::DisplayMode::BW: return 1;
        case djvu::DisplayMode::Back: return 2;
        case djvu::DisplayMode::Fore: return 3;
        case djvu::DisplayMode::Color: break;
    }
    return 0;
}

// Keys of the reading view (virtual-key codes) and the wheel's notch.
constexpr unsigned kVkBack = 0x08;
constexpr unsigned kVkSpace = 0x20;
constexpr unsigned kVkPrior = 0x21;
constexpr unsigned kVkNext = 0x22;
constexpr unsigned kVkEnd = 0x23;
constexpr unsigned kVkHome = 0x24;
constexpr unsigned kVkLeft = 0x25;
constexpr unsigned kVkUp = 0x26;
constexpr unsigned kVkRight = 0x27;
constexpr unsigned kVkDown = 0x28;
constexpr unsigned kVkAdd = 0x6B;          // the number pad's + and -
constexpr unsigned kVkSubtract = 0x6D;
constexpr unsigned kVkOemPlus = 0xBB;      // the =/+ key
constexpr unsigned kVkOemMinus = 0xBD;     // the -/_ key
constexpr int kWheelNotch = 120;
// One line of scrolling, in screen pixels.
constexpr int kLineStep = 40;
// How far a press may move and still count as a click.
constexpr int kClickSlop = 3;

// Whether a link's area holds a point of the page (page pixels, origin at
// the bottom left, as the areas are given).
bool AreaContains(const djvu::MapArea& area, int x, int y) {
    const std::vector<int>& c = area.coords;
    switch (area.shape) {
        case djvu::MapArea::Shape::Rect:
        case djvu::MapArea::Shape::Text:
            return c.size() == 4 && x >= c[0] && y >= c[1] && static_cast<std::int64_t>(x) < static_cast<std::int64_t>(c[0]) + c[2] &&
                   static_cast<std::int64_t>(y) < static_cast<std::int64_t>(c[1]) + c[3];
        case djvu::MapArea::Shape::Oval: {
            if (c.size() != 4 || c[2] <= 0 || c[3] <= 0) return false;
            const double rx = c[2] / 2.0, ry = c[3] / 2.0;
            const double dx = (x - (c[0] + rx)) / rx, dy = (y - (c[1] + ry)) / ry;
            return dx * dx + dy * dy <= 1;
        }
        case djvu::MapArea::Shape::Poly: {
            // Even-odd rule over the polygon's edges.
            bool inside = false;
            const std::size_t n = c.size() / 2;
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                const double xi = c[2 * i], yi = c[2 * i + 1], xj = c[2 * j], yj = c[2 * j + 1];
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
            }
            return inside;
        }
        case djvu::MapArea::Shape::Line:
            break;
    }
    return false;
}

bool StillToCome(const djvu::Error& e) {
    return e.kind == djvu::ErrorKind::NotAvailableYet;
}

}  // namespace

Instance::Instance(NPP record, const HostCallbacks& callbacks, std::size_t documentByteLimit)
    : record_(record), callbacks_(callbacks), documentByteLimit_(documentByteLimit) {
    ApplyBudget();
}

void Instance::ApplyParameters(int count, const char* const* names, const char* const* values) {
    for (int i = 0; i < count && names && values; ++i) {
        if (!names[i] || !values[i]) continue;
        ApplyPropertyText(settings_, names[i], values[i]);
    }
    created_ = settings_;
    created_.userId.clear();
    created_.password.clear();
    ApplyBudget();
    Relayout();
    Changed();
}

void Instance::SetWindow(void* handle, std::int64_t width, std::int64_t height) {
    if (handle != window_ || (handle && !shown_)) {
        shown_.reset();
        if (renderer_) renderer_->SetFinishedHook({});
        window_ = handle;
        if (handle) shown_ = InstanceWindow::Attach(handle, *this);
        if (shown_) {
            UseBackgroundDecoding();
            renderer_->SetFinishedHook([window = shown_->Handle()] { InstanceWindow::PostRenderingDone(window); });
        }
    }
    if (shown_) {
        // The control gives the handle alone; the window tells its size,
        // and later sizes come with its messages.
        width = shown_->Width();
        height = shown_->Height();
    }
    width_ = static_cast<int>(std::clamp<std::int64_t>(width, 0, kMaxViewSide));
    windowHeight_ = static_cast<int>(std::clamp<std::int64_t>(height, 0, kMaxViewSide));
    Relayout();
    Changed();
}

void Instance::PaintView(std::uint8_t* pixels, int width, int height, std::int64_t stride) {
    const int bar = std::min(ToolbarHeight(), height);
    if (bar > 0) DrawToolbar(Surface{width, bar, 4, stride, pixels}, ToolbarNow());
    DrawVisible(Surface{width, height - bar, 4, stride, pixels + bar * stride});
}

int Instance::ToolbarHeight() const {
    // An instance without a document shows the desk alone.
    return shown_ && document_ && settings_.toolbar && windowHeight_ >= 2 * kToolbarHeight ? kToolbarHeight : 0;
}

ToolbarState Instance::ToolbarNow() const {
    ToolbarState state;
    const int count = PageCount();
    if (count > 0) {
        state.page = settings_.page + 1;
        state.pages = count;
        const auto [first, last] = SpreadOf(settings_.page, count, settings_.layout);
        // A pair shows as its two numbers, whichever of them is current.
        if (last > first) {
            state.page = first + 1;
            state.lastPage = last + 1;
        }
        state.canPrevious = first > 0;
        state.canNext = last < count - 1;
    }
    const double percent = ShownPercent();
    state.canZoomOut = percent > kMinZoomPercent + 0.5;
    state.canZoomIn = percent < kMaxZoomPercent - 0.5;
    state.zoom = settings_.zoom.kind;
    if (pressedOver_) state.pressed = pressed_;
    state.hover = hover_;
    return state;
}

ToolbarButton Instance::ToolbarButtonUnder(int x, int y) const {
    return y < ToolbarHeight() ? ToolbarButtonAt(x, y) : ToolbarButton::None;
}

void Instance::ActOnToolbar(ToolbarButton button) {
    switch (button) {
        case ToolbarButton::Previous: Navigate(static_cast<std::int32_t>(NavStep::Previous)); break;
        case ToolbarButton::Next: Navigate(static_cast<std::int32_t>(NavStep::Next)); break;
        case ToolbarButton::ZoomOut: StepZoom(-1); break;
        case ToolbarButton::ZoomIn: StepZoom(1); break;
        case ToolbarButton::FitWidth: SetZoom(Zoom{ZoomKind::FitWidth, 100}); break;
        case ToolbarButton::FitPage: SetZoom(Zoom{ZoomKind::FitPage, 100}); break;
        case ToolbarButton::None: break;
    }
}

void Instance::ViewPainted() { RenderAhead(); }

void Instance::ViewResized(int width, int height) {
    width_ = std::clamp(width, 0, kMaxViewSide);
    windowHeight_ = std::clamp(height, 0, kMaxViewSide);
    Relayout();
    Changed();
}

bool Instance::TakeRenderings() { return CollectRenderings(); }

bool Instance::Wheel(int delta, bool zoom) {
    if (delta == 0) return false;
    if (zoom) {
        StepZoom(delta > 0 ? 1 : -1);
        return true;
    }
    // Three lines a notch, as wheels scroll text; up the wheel is up the page.
    ScrollOrTurn(-static_cast<std::int64_t>(delta) * 3 * kLineStep / kWheelNotch);
    return true;
}

bool Instance::Key(unsigned virtualKey, bool control) {
    if (!settings_.keyboard) return false;
    if (control) {
        // Ctrl with + and - zooms as browsers do; Ctrl+0 shows 100 %; Ctrl+A
        // and Ctrl+C select the page's text and copy it. Other keys keep
        // their meaning with Ctrl held.
        switch (virtualKey) {
            case kVkOemPlus: case kVkAdd: StepZoom(1); return true;
            case kVkOemMinus: case kVkSubtract: StepZoom(-1); return true;
            case '0': SetZoom(Zoom{ZoomKind::Percent, 100}); return true;
            case 'A': SelectAllText(); return true;
            case 'C': CopySelectedText(); return true;
            default: break;
        }
    }
    // A screen less a line, so the reader keeps a line of what was shown.
    const std::int64_t screen = std::max(kLineStep, height_ - kLineStep);
    switch (virtualKey) {
        case kVkDown: ScrollOrTurn(kLineStep); return true;
        case kVkUp: ScrollOrTurn(-kLineStep); return true;
        case kVkRight: Scroll(kLineStep, 0); return true;
        case kVkLeft: Scroll(-kLineStep, 0); return true;
        case kVkSpace: ScrollOrTurn(screen); return true;
        case kVkBack: ScrollOrTurn(-screen); return true;
        case kVkNext: Navigate(static_cast<std::int32_t>(NavStep::Next)); return true;
        case kVkPrior: Navigate(static_cast<std::int32_t>(NavStep::Previous)); return true;
        case kVkHome: Navigate(static_cast<std::int32_t>(NavStep::First)); return true;
        case kVkEnd: Navigate(static_cast<std::int32_t>(NavStep::Last)); return true;
        default: return false;
    }
}

bool Instance::Character(unsigned character, bool control) {
    // With Ctrl held the key itself did the work (Ctrl++ zooms once, not
    // twice) or means something else than its character.
    if (!settings_.keyboard || control) return false;
    switch (character) {
        case '+': case '=': StepZoom(1); return true;
        case '-': case '_': StepZoom(-1); return true;
        case 'w': case 'W': SetZoom(Zoom{ZoomKind::FitWidth, 100}); return true;
        case 'p': case 'P': SetZoom(Zoom{ZoomKind::FitPage, 100}); return true;
        case '1': SetZoom(Zoom{ZoomKind::Percent, 100}); return true;
        // Layout toggles: one page at a time or all of them; pages alone or
        // in pairs (a book's pairs go back to pages alone).
        case 'c': case 'C': SetLayout(ToggledContinuous(settings_.layout)); return true;
        case 'f': case 'F': SetLayout(ToggledFacing(settings_.layout)); return true;
        default: return false;
    }
}

bool Instance::Press(int x, int y) {
    // A press on the toolbar drags nothing; a button there shows pressed and
    // acts when it is let go over itself.
    const int bar = ToolbarHeight();
    if (y < bar) {
        drag_.active = false;
        const ToolbarButton button = ToolbarButtonAt(x, y);
        pressed_ = ToolbarButtonEnabled(ToolbarNow(), button) ? button : ToolbarButton::None;
        pressedOver_ = pressed_ != ToolbarButton::None;
        if (pressedOver_) Repaint();
        return true;
    }
    pressed_ = ToolbarButton::None;
    pressedOver_ = false;
    y -= bar;
    drag_ = DragStart{};
    drag_.active = true;
    drag_.x = x;
    drag_.y = y;
    drag_.scrollX = view_.ScrollX();
    drag_.scrollY = view_.ScrollY();
    auto inside = [&](const Rect& r) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; };
    if (inside(view_.VerticalBar())) drag_.on = DragStart::On::VerticalBar;
    else if (inside(view_.HorizontalBar())) drag_.on = DragStart::On::HorizontalBar;
    if (drag_.on != DragStart::On::View) FollowBar(x, y);
    else drag_.word = WordPointAt(x, y);
    return true;
}

std::optional<PagePointOnScreen> Instance::WordPointAt(int x, int y) {
    const auto point = PagePointAt(x, y);
    if (!point) return std::nullopt;
    const auto layer = PageTextLayer(point->page);
    if (!layer) return std::nullopt;
    for (const djvu::TextZone* word : layer->words()) {
        const djvu::PageRect& r = word->box;
        if (point->x >= r.xmin && point->x < r.xmax && point->y >= r.ymin && point->y < r.ymax) return point;
    }
    return std::nullopt;
}

void Instance::SelectTo(int x, int y) {
    if (!drag_.word) return;
    // A point off the pages keeps the selection as it was; a point on
    // another page selects across the pages between, in reading order.
    const auto point = PagePointAt(x, y);
    if (!point) return;
    selection_.SelectAcross(drag_.word->page, PagePoint{drag_.word->x, drag_.word->y}, point->page,
                            PagePoint{point->x, point->y}, [this](int page) {
                                auto known = drag_.layers.find(page);
                                if (known == drag_.layers.end()) known = drag_.layers.emplace(page, PageTextLayer(page)).first;
                                return known->second ? &*known->second : nullptr;
                            });
    Repaint();
}

void Instance::FollowBar(int x, int y) {
    const bool vertical = drag_.on == DragStart::On::VerticalBar;
    if (!view_.ScrollToBarPoint(vertical, vertical ? y : x)) return;
    settings_.page = view_.CurrentPage();
    Changed();
}

bool Instance::Drag(int x, int y) {
    if (pressed_ != ToolbarButton::None) {
        // The button looks pressed only while the pointer is over it.
        const bool over = ToolbarButtonUnder(x, y) == pressed_;
        if (over != pressedOver_) {
            pressedOver_ = over;
            Repaint();
        }
        return true;
    }
    if (!drag_.active) return false;
    y -= ToolbarHeight();
    if (drag_.on != DragStart::On::View) {
        FollowBar(x, y);
        return true;
    }
    if (drag_.word) {
        // Text is selected once the hand has moved beyond a click.
        if (!drag_.selecting && std::abs(x - drag_.x) <= kClickSlop && std::abs(y - drag_.y) <= kClickSlop) return true;
        drag_.selecting = true;
        SelectTo(x, y);
        return true;
    }
    // The page follows the hand: dragging down shows what is above.
    if (!view_.ScrollTo(static_cast<std::int64_t>(drag_.scrollX) - (x - drag_.x),
                        static_cast<std::int64_t>(drag_.scrollY) - (y - drag_.y)))
        return true;
    settings_.page = view_.CurrentPage();
    Changed();
    return true;
}

bool Instance::Release(int x, int y) {
    if (pressed_ != ToolbarButton::None) {
        const ToolbarButton button = pressed_;
        pressed_ = ToolbarButton::None;
        pressedOver_ = false;
        SetHover(ToolbarButtonUnder(x, y));
        Repaint();
        // Let go elsewhere, the press does nothing.
        if (ToolbarButtonUnder(x, y) == button) ActOnToolbar(button);
        return true;
    }
    if (!drag_.active) return false;
    y -= ToolbarHeight();
    if (drag_.on != DragStart::On::View) {
        FollowBar(x, y);
        drag_.active = false;
        return true;
    }
    drag_.active = false;
    if (drag_.selecting) {
        SelectTo(x, y);
        return true;
    }
    // A press let go where it was made is a click: it drops the selection
    // and follows a link there.
    if (std::abs(x - drag_.x) <= kClickSlop && std::abs(y - drag_.y) <= kClickSlop) {
        if (!selection_.Empty()) {
            selection_.Clear();
            Repaint();
        }
        ClickAt(x, y);
        return true;
    }
    drag_.active = true;
    Drag(x, y + ToolbarHeight());   // Drag takes window points
    drag_.active = false;
    return true;
}

void Instance::Hover(int x, int y) {
    bool changed = SetHover(ToolbarButtonUnder(x, y));
    // A button still held was let go outside the window: it does nothing.
    if (pressed_ != ToolbarButton::None) {
        pressed_ = ToolbarButton::None;
        pressedOver_ = false;
        changed = true;
    }
    if (changed) Repaint();
}

void Instance::Left() {
    if (SetHover(ToolbarButton::None)) Repaint();
}

bool Instance::SetHover(ToolbarButton button) {
    if (button == hover_) return false;
    hover_ = button;
    return true;
}

std::optional<PagePointOnScreen> Instance::PagePointAt(int x, int y) const {
    const std::int64_t sx = static_cast<std::int64_t>(x) + view_.ScrollX();
    const std::int64_t sy = static_cast<std::int64_t>(y) + view_.ScrollY();
    for (const PlacedPage& placed : view_.Placed().pages) {
        const Rect& r = placed.rect;
        if (sx < r.x || sy < r.y || sx >= static_cast<std::int64_t>(r.x) + r.width ||
            sy >= static_cast<std::int64_t>(r.y) + r.height)
            continue;
        if (placed.page < 0 || placed.page >= static_cast<int>(pages_.size()) || placed.scale <= 0) return std::nullopt;
        const PageSize& size = pages_[static_cast<std::size_t>(placed.page)];
        // Back through the scale and the rotation to the page's own pixels,
        // counted from its top left, then from its bottom left as the
        // page's annotations count.
        const double shownX = static_cast<double>(sx - r.x) / placed.scale;
        const double shownY = static_cast<double>(sy - r.y) / placed.scale;
        const double w = size.width, h = size.height;
        double u = shownX, v = shownY;
        switch (((size.ownRotation + DecoderRotation(settings_.rotation)) % 360 + 360) % 360) {
            case 90: u = w - shownY, v = shownX; break;
            case 180: u = w - shownX, v = h - shownY; break;
            case 270: u = shownY, v = h - shownX; break;
            default: break;
        }
        return PagePointOnScreen{placed.page, static_cast<int>(u), static_cast<int>(h - v)};
    }
    return std::nullopt;
}

void Instance::ClickAt(int x, int y) {
    if (!settings_.links || !document_) return;
    const auto point = PagePointAt(x, y);
    if (!point || !document_->PageReady(point->page)) return;
    auto page = document_->Page(point->page);
    if (!page.ok()) return;
    auto annotations = (*page)->annotations();
    if (!annotations.ok()) return;
    for (const djvu::MapArea& area : annotations->areas) {
        if (area.url.empty() || !AreaContains(area, point->x, point->y)) continue;
        // The control asks its container whether and where to follow the
        // link; the answer comes back through djvup_DoHyperlink.
        if (callbacks_.complexEvent)
            callbacks_.complexEvent(record_, "HyperlinkClickEvent", area.url.c_str(), area.target.c_str(),
                                    area.comment.c_str(), 0, 0, 0, 0, 0, 1);
        return;
    }
}

void Instance::ScrollOrTurn(std::int64_t dy) {
    if (view_.ScrollBy(0, dy)) {
        settings_.page = view_.CurrentPage();
        Changed();
        return;
    }
    // One page (or pair) alone: at its end the reader goes on to the next
    // one's top, at its top back to the previous one's end.
    if (IsContinuous(settings_.layout) || dy == 0 || PageCount() == 0) return;
    const int target = NeighbourSpread(settings_.page, PageCount(), settings_.layout, dy > 0 ? 1 : -1);
    if (target == SpreadOf(settings_.page, PageCount(), settings_.layout).first) return;
    settings_.page = target;
    Relayout();
    view_.ShowPage(target);
    if (dy < 0) view_.ScrollTo(view_.ScrollX(), std::numeric_limits<int>::max());
    Changed();
}

double Instance::ShownPercent() const {
    const PageSize shown = pages_.empty() ? PageSize{} : pages_[static_cast<std::size_t>(settings_.page)];
    return PageScale(pages_, settings_.page, settings_, width_, height_) * shown.dpi / kScreenDpi * 100;
}

void Instance::StepZoom(int direction) {
    // The zoom shown now in percent, whatever its kind, then the next step
    // beyond it.
    const double percent = ShownPercent();
    int next = direction > 0 ? kMaxZoomPercent : kMinZoomPercent;
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > percent + 0.5) {
                next = step;
                break;
            }
    } else {
        for (int step : kZoomSteps)
            if (step < percent - 0.5) next = step;
    }
    SetZoom(Zoom{ZoomKind::Percent, next});
}

void Instance::SetZoom(const Zoom& zoom) {
    if (settings_.zoom == zoom) return;
    settings_.zoom = zoom;
    Relayout();
    Changed();
}

void Instance::SetLayout(Layout layout) {
    if (settings_.layout == layout) return;
    settings_.layout = layout;
    Relayout();
    Changed();
}

void Instance::Changed() {
    FetchWanted();
    Repaint();
    Notify();
}

void Instance::FetchWanted() {
    if (!fetcher_ || !document_ || fetching_ || PageCount() == 0) return;
    fetching_ = true;
    // A request may bring its file at once (and the file ask for a shared
    // one): asking goes on until nothing new is wanted. Each file is asked
    // for once, so this ends.
    for (;;) {
        fetcher_->BeginWanting();
        // Asking whether a page is ready makes the decoder name the files
        // it lacks: the pages in view first, then their neighbours.
        for (const RenderKey& key : view_.VisibleKeys()) document_->PageReady(key.page);
        for (int page : NeighbourPages()) document_->PageReady(page);
        const std::vector<std::string> wanted = fetcher_->EndWanting();
        if (wanted.empty()) break;
        fetcher_->Send(wanted, [this](const std::string& address) {
            return callbacks_.getUrl && callbacks_.getUrl(record_, address.c_str(), nullptr) == NPERR_NO_ERROR;
        });
        if (!fetcher_ || !fetcher_->TakeSettled()) break;
        LearnPageSizes(true);
        view_.Layout(pages_, settings_, width_, height_);
        if (renderer_)
            for (const RenderKey& key : view_.VisibleKeys()) Render(key);
    }
    fetching_ = false;
    ReportProblems();
}

void Instance::ComponentsSettled() {
    // A file that arrives from inside a request is taken in by the pass
    // that made it, which then asks for what that file needs.
    if (!fetcher_ || !document_ || fetching_) return;
    fetcher_->TakeSettled();
    // Pages whose files came show in place of their placeholders; pages
    // whose files failed report it.
    LearnPageSizes(true);
    view_.Layout(pages_, settings_, width_, height_);
    if (renderer_)
        for (const RenderKey& key : view_.VisibleKeys()) Render(key);
    ReportProblems();
    Changed();
}

void Instance::Repaint() {
    if (shown_) shown_->Invalidate();
}

NPError Instance::NewStream(NPStream* stream) {
    if (!stream) return NPERR_GENERIC_ERROR;
    // A component file asked for by the document being read.
    if (fetcher_ && fetcher_->TakeStream(stream)) return NPERR_NO_ERROR;
    stream_ = stream;
    url_ = stream->url ? stream->url : "";
    document_ = std::make_unique<StreamDocument>(documentByteLimit_);
    fetcher_.reset();
    // A document of separate files read from a local file finds its other
    // files beside it; one from a server asks for them as its pages are
    // wanted.
    if (auto folder = LocalFolderOf(url_)) {
        document_->Decoder().setResolver(FolderComponentResolver(*folder));
    } else if (IsFetchableAddress(url_)) {
        fetcher_ = std::make_unique<ComponentFetcher>(url_, documentByteLimit_);
        document_->Decoder().setComponentSource(fetcher_->Source());
    }
    ++generation_;
    scannedBytes_ = 0;
    nextUnknown_ = 0;
    pages_.clear();
    failed_.clear();
    highlights_.clear();
    searchMarks_.clear();
    search_.Reset();
    selection_.Clear();
    drag_ = DragStart{};   // a drag over the old document ends with it
    cache_.Clear();
    Relayout();
    Repaint();
    return NPERR_NO_ERROR;
}

std::int32_t Instance::WriteReady(NPStream* stream) const {
    if (fetcher_ && fetcher_->Owns(stream)) return fetcher_->WriteReady(stream);
    if (!stream || stream != stream_ || !document_ || document_->Ended() || document_->Overflowed()) return 0;
    return 1 << 20;
}

std::int32_t Instance::Write(NPStream* stream, std::int32_t offset, std::int32_t length, const void* buffer) {
    if (fetcher_ && fetcher_->Owns(stream)) {
        const std::int32_t taken = fetcher_->Write(stream, offset, length, buffer);
        if (taken < 0) ComponentsSettled();
        return taken;
    }
    if (!stream || stream != stream_ || !document_ || offset < 0 || length < 0) return -1;
    if (length > 0 && !buffer) return -1;
    const std::int32_t taken =
        document_->Write(static_cast<std::uint64_t>(offset), static_cast<const std::uint8_t*>(buffer),
                         static_cast<std::size_t>(length));
    // Every page is looked at again only after a good amount of new bytes,
    // so tiny writes to a document of many pages stay cheap.
    const bool everyPage = document_->BytesInOrder() >= scannedBytes_ + kRescanBytes;
    if (everyPage) scannedBytes_ = document_->BytesInOrder();
    // Pages that arrived are shown in place of their placeholders; the
    // pages are placed again only when one of them turned out to be of
    // another size, so a long document costs no more per write than a
    // short one.
    bool moved = false;
    if (LearnPageSizes(everyPage, &moved)) {
        if (moved) view_.Layout(pages_, settings_, width_, height_);
        Repaint();
        // Pages in view whose bytes are all here start rendering at once on
        // the rendering thread, while the rest of the stream still comes.
        if (renderer_)
            for (const RenderKey& key : view_.VisibleKeys()) Render(key);
    }
    ReportProblems();
    Notify();
    return taken;
}

NPError Instance::DestroyStream(NPStream* stream, NPReason reason) {
    if (fetcher_ && fetcher_->Owns(stream)) {
        fetcher_->End(stream, reason);
        ComponentsSettled();
        return NPERR_NO_ERROR;
    }
    if (!stream || stream != stream_ || !document_) return NPERR_GENERIC_ERROR;
    document_->End(reason == NPRES_DONE);
    stream_ = nullptr;
    Relayout();
    ReportProblems();
    Changed();
    return NPERR_NO_ERROR;
}

std::int32_t Instance::PageCount() const { return document_ ? std::max(0, document_->PageCount()) : 0; }

std::optional<djvu::PageInfo> Instance::CurrentPageInfo() {
    if (!document_ || PageCount() == 0) return std::nullopt;
    const int current = settings_.page;
    if (!document_->PageReady(current)) return std::nullopt;
    auto page = document_->Page(current);
    if (!page.ok()) return std::nullopt;
    return (*page)->info();
}

std::string Instance::DocumentKind() const {
    if (!document_) return "";
    switch (document_->Decoder().kind()) {
        case djvu::Document::Kind::SinglePage: return "single page";
        case djvu::Document::Kind::Bundled: return "bundled";
        case djvu::Document::Kind::Indirect: return "indirect";
        case djvu::Document::Kind::Unknown: break;
    }
    return "";
}

void Instance::SetProperty(const char* name, const PropertyValue& value) {
    if (!name) return;
    const ViewSettings before = settings_;
    if (!ApplyProperty(settings_, name, value)) return;
    if (settings_.maxCacheMegabytes != before.maxCacheMegabytes) ApplyBudget();
    if (settings_.displayGamma != before.displayGamma) {
        cache_.Clear();
        ++generation_;
    }
    if (settings_.page != before.page) {
        Relayout();
        view_.ShowPage(settings_.page);
    }
    Relayout();
    Changed();
}

std::optional<PropertyAnswer> Instance::GetProperty(const char* name) {
    if (!name) return std::nullopt;
    const std::string_view n = name;
    auto equal = [&](std::string_view other) { return kernel::EqualsIgnoreAsciiCase(n, other); };
    if (equal("PageText")) {
        PropertyAnswer answer;
        if (document_ && PageCount() > 0 && document_->PageReady(settings_.page)) {
            auto page = document_->Page(settings_.page);
            if (page.ok())
                if (auto text = (*page)->text(); text.ok()) {
                    answer.text = text->text;
                    while (!answer.text.empty() && (answer.text.back() == '\n' || answer.text.back() == ' '))
                        answer.text.pop_back();
                }
        }
        return answer;
    }
    if (equal("SelectedText")) return PropertyAnswer{selection_.Text()};
    if (equal("PageInfo")) return PropertyAnswer{PageInformation()};
    if (equal("DocInfo")) return PropertyAnswer{DocumentInformation()};
    return QueryProperty(settings_, name);
}

void Instance::Scroll(std::int32_t dx, std::int32_t dy) {
    if (!view_.ScrollBy(dx, dy)) return;
    settings_.page = view_.CurrentPage();
    Changed();
}

void Instance::Navigate(std::int32_t step) {
    const int count = PageCount();
    if (count == 0) return;
    const int current = settings_.page;
    int target = current;
    switch (static_cast<NavStep>(step)) {
        case NavStep::First: target = 0; break;
        // By pairs in facing layouts.
        case NavStep::Previous: target = NeighbourSpread(current, count, settings_.layout, -1); break;
        case NavStep::Next: target = NeighbourSpread(current, count, settings_.layout, 1); break;
        case NavStep::Last: target = count - 1; break;
        default: return;
    }
    settings_.page = std::clamp(target, 0, count - 1);
    Relayout();
    view_.ShowPage(settings_.page);
    Changed();
}

void Instance::FollowLink(const char* url, const char* target) {
    if (!url || !*url) return;
    if (url[0] == '#') {
        if (!document_) return;
        const int page = document_->Decoder().resolveLink(url, settings_.page);
        if (page < 0) {
            Error(std::string("the link ") + url + " leads to no page of this document");
            return;
        }
        settings_.page = page;
        Relayout();
        view_.ShowPage(page);
        Changed();
        return;
    }
    if (callbacks_.getUrl) callbacks_.getUrl(record_, url, target);
}

void Instance::RestoreDefaults() {
    settings_ = created_;
    ApplyBudget();
    cache_.Clear();
    Relayout();
    view_.ShowPage(settings_.page);
    Changed();
}

void Instance::ApplyBudget() {
    cache_.SetBudget(static_cast<std::size_t>(std::max(0, settings_.maxCacheMegabytes)) << 20);
}

void Instance::Relayout() {
    height_ = std::max(0, windowHeight_ - ToolbarHeight());
    LearnPageSizes(true);
    view_.Layout(pages_, settings_, width_, height_);
}

bool Instance::LearnPageSizes(bool everyPage, bool* moved) {
    const int count = PageCount();
    if (count > 0) settings_.page = std::clamp(settings_.page, 0, count - 1);
    bool changed = false;
    // Whether a page turned out to differ from the placeholder it had, so
    // that pages move; most pages are the size of those before them.
    bool resized = false;
    if (static_cast<int>(pages_.size()) != count) {
        pages_.assign(static_cast<std::size_t>(count), PageSize{});
        failed_.assign(static_cast<std::size_t>(count), false);
        nextUnknown_ = 0;
        changed = everyPage = resized = true;
    }
    // A page whose bytes are all there tells its size; one that cannot be
    // read keeps a placeholder's.
    auto learn = [&](int i) {
        PageSize& size = pages_[static_cast<std::size_t>(i)];
        if (size.known || !document_->PageReady(i)) return size.known;
        auto page = document_->PageInfo(i);
        if (page.ok()) {
            const djvu::PageInfo& info = *page;
            const PageSize learnt{std::max(1, info.width), std::max(1, info.height), info.dpi > 0 ? info.dpi : 300,
                                  info.rotation, true};
            resized = resized || learnt.width != size.width || learnt.height != size.height || learnt.dpi != size.dpi ||
                      learnt.ownRotation != size.ownRotation;
            size = learnt;
        } else if (!StillToCome(page.error())) {
            document_->NotePageProblem(i, page.error().describe());
            failed_[static_cast<std::size_t>(i)] = true;
            size.known = true;
        }
        changed = changed || size.known;
        return size.known;
    };
    if (everyPage) {
        for (int i = 0; i < count; ++i) learn(i);
    }
    // Pages mostly arrive in order: the next unknown one is looked at on
    // every write, the others only on a full pass.
    while (nextUnknown_ < count && learn(nextUnknown_)) ++nextUnknown_;
    if (moved) *moved = resized;
    if (!changed) return false;
    // Pages not there yet, and pages that cannot be read, borrow the size
    // of the nearest known page before them, so placeholders look like the
    // pages around. A page learnt at the size it had borrowed changes
    // nobody's.
    if (!resized) return true;
    PageSize last;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageSize& size = pages_[i];
        if (size.known && !failed_[i])
            last = size;
        else
            size = PageSize{last.width, last.height, last.dpi, last.ownRotation, size.known};
    }
    return true;
}

void Instance::Render(const RenderKey& key, bool here) {
    if (!document_ || key.page < 0 || key.page >= PageCount()) return;
    if (failed_[static_cast<std::size_t>(key.page)] || !document_->PageReady(key.page) || cache_.Contains(key)) return;
    if (!here && renderer_ && renderer_->Pending(generation_, key)) return;
    auto [shownWidth, shownHeight] = ShownSize(pages_[static_cast<std::size_t>(key.page)], key.scale, key.rotation);
    if (static_cast<std::uint64_t>(shownWidth) * static_cast<std::uint64_t>(shownHeight) > kMaxRenderPixels) {
        document_->NotePageProblem(key.page, "too large to show at this zoom");
        return;
    }
    auto page = document_->Page(key.page);
    if (!page.ok()) {
        if (!StillToCome(page.error())) {
            document_->NotePageProblem(key.page, page.error().describe());
            failed_[static_cast<std::size_t>(key.page)] = true;
        }
        return;
    }
    // A page of its own for this rendering: its decoded layers go with it, so
    // memory stays with the cache of rendered pages. It shares the
    // document's bytes, which never change, and its decoded shape
    // dictionaries, so another thread may render it.
    std::shared_ptr<djvu::Page> fresh = (*page)->freshCopy();
    djvu::RenderOptions options;
    options.scale = key.scale;
    options.mode = key.mode;
    options.rotation = DecoderRotation(key.rotation);
    options.displayGamma = settings_.displayGamma;
    options.partial = true;
    if (renderer_ && !here) {
        renderer_->Submit(generation_, key, std::move(fresh), options);
        return;
    }
    auto image = fresh->render(options);
    Accept(key, std::move(image), fresh->problems());
}

void Instance::Accept(const RenderKey& key, djvu::Result<djvu::RgbImage> image, const std::vector<djvu::Error>& problems) {
    if (!document_ || key.page < 0 || key.page >= PageCount()) return;
    if (!problems.empty()) document_->NotePageProblem(key.page, problems.front().describe());
    if (!image.ok()) {
        document_->NotePageProblem(key.page, image.error().describe());
        failed_[static_cast<std::size_t>(key.page)] = true;
        return;
    }
    cache_.Insert(key, std::make_shared<const djvu::RgbImage>(std::move(*image)));
}

void Instance::UseBackgroundDecoding() {
    if (!renderer_) renderer_ = std::make_unique<BackgroundRenderer>();
}

bool Instance::CollectRenderings() {
    if (!renderer_) return false;
    bool any = false;
    for (auto& done : renderer_->TakeDone()) {
        if (done.generation != generation_) continue;
        Accept(done.key, std::move(done.image), done.problems);
        any = true;
    }
    ReportProblems();
    return any;
}

void Instance::WaitForRenderings() {
    if (renderer_) renderer_->WaitIdle();
}

std::vector<int> Instance::NeighbourPages() const {
    // Around the pages shown with the current one: as many spreads each way
    // as the reader asked pages, nearest first.
    std::vector<int> pages;
    const int count = PageCount();
    if (count == 0) return pages;
    const auto [first, last] = SpreadOf(settings_.page, count, settings_.layout);
    const int reach = settings_.prefetchPages * (IsFacing(settings_.layout) ? 2 : 1);
    for (int d = 1; d <= reach; ++d)
        for (int page : {last + d, first - d})
            if (page >= 0 && page < count) pages.push_back(page);
    return pages;
}

RenderKey Instance::KeyFor(int page) const {
    return RenderKey{page, PageScale(pages_, page, settings_, width_, height_), settings_.mode, settings_.rotation};
}

std::vector<RenderKey> Instance::WantedKeys() const {
    std::vector<RenderKey> keys = view_.VisibleKeys();
    for (int page : NeighbourPages()) keys.push_back(KeyFor(page));
    return keys;
}

void Instance::RenderWanted() {
    if (!document_) return;
    CollectRenderings();
    // Renderings queued for pages the reader has left are dropped.
    if (renderer_) renderer_->Keep(generation_, WantedKeys());
    for (const RenderKey& key : view_.VisibleKeys()) Render(key);
    Prefetch();
    ReportProblems();
}

void Instance::Prefetch() {
    // Neighbours of the current page, nearest first, only while they fit
    // in the budget beside the visible pages and the nearer neighbours: a
    // neighbour never pushes those out, but it may push out pages read
    // before, which the cache lets go first anyway.
    // In a window, neighbours wait while a visible page is still on its way
    // from the rendering thread: they would only delay its paint. The paint
    // that shows it asks for them again.
    if (shown_ && renderer_)
        for (const RenderKey& key : view_.VisibleKeys())
            if (renderer_->Pending(generation_, key)) return;
    std::size_t wanted = 0;
    for (const RenderKey& key : view_.VisibleKeys()) wanted += cache_.BytesOf(key);
    for (int page : NeighbourPages()) {
        const RenderKey key = KeyFor(page);
        auto [w, h] = ShownSize(pages_[static_cast<std::size_t>(page)], key.scale, settings_.rotation);
        wanted += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
        if (wanted > cache_.Budget()) return;
        if (cache_.Contains(key)) continue;
        Render(key);
    }
}

void Instance::Draw(const Surface& surface) {
    DrawVisible(surface);
    RenderAhead();
}

void Instance::RenderAhead() {
    if (!document_) return;
    Prefetch();
    ReportProblems();
}

void Instance::DrawVisible(const Surface& surface) {
    if (!document_) {
        view_.Draw(surface, cache_);
        return;
    }
    CollectRenderings();
    if (renderer_) renderer_->Keep(generation_, WantedKeys());
    // Each visible page is rendered right before it is drawn and held while
    // it is, so a small cache never loses a page between the two.
    // A page whose rendering at this zoom is on its way shows a rendering
    // at another zoom meanwhile, so zooming never flashes grey.
    view_.Draw(
        surface,
        [this](const RenderKey& key) {
            if (auto image = cache_.Find(key)) return image;
            Render(key);
            return cache_.Find(key);
        },
        nullptr, [this](const RenderKey& key) { return cache_.FindOtherScale(key); });
    DrawMarks(surface, view_, pages_, settings_.rotation, Marks());
}

std::optional<djvu::RgbImage> Instance::RenderCurrentPage() {
    if (!document_ || PageCount() == 0) return std::nullopt;
    const int current = settings_.page;
    const RenderKey key = KeyFor(current);
    Render(key, true);
    ReportProblems();
    auto image = cache_.Find(key);
    if (!image) return std::nullopt;
    return *image;
}

void Instance::ReportProblems() {
    if (!document_) return;
    for (const std::string& text : document_->TakeProblems()) Error(text);
}

void Instance::Notify() {
    const int page = PageCount() > 0 ? settings_.page : -1;
    if (page >= 0 && page != reported_.page) {
        reported_.page = page;
        Event("PageChange", "", page + 1, 0);
    }
    if (const std::string zoom = ZoomText(settings_.zoom); zoom != reported_.zoom) {
        reported_.zoom = zoom;
        Event("ZoomChange", zoom, 0, 0);
    }
    if (const int mode = ModeCode(settings_.mode); mode != reported_.mode) {
        reported_.mode = mode;
        Event("DisplayModeChange", ModeText(settings_.mode), 0, mode);
    }
    if (const std::string layout = LayoutText(settings_.layout); layout != reported_.layout) {
        reported_.layout = layout;
        Event("LayoutChange", layout, 0, 0);
    }
    if (view_.ScrollX() != reported_.scrollX || view_.ScrollY() != reported_.scrollY) {
        const bool first = reported_.scrollX < 0;
        reported_.scrollX = view_.ScrollX();
        reported_.scrollY = view_.ScrollY();
        if (!first)
            Event("ScrollEvent", std::to_string(reported_.scrollX) + "," + std::to_string(reported_.scrollY),
                  reported_.scrollX, reported_.scrollY);
    }
}

void Instance::Error(const std::string& text) {
    if (callbacks_.error) callbacks_.error(record_, text.c_str());
}

void Instance::Event(const char* name, const std::string& text, std::int32_t value1, std::int32_t value2) {
    if (callbacks_.event) callbacks_.event(record_, name, text.c_str(), 0, 0, value1, value2);
}

}  // namespace npdjvu
