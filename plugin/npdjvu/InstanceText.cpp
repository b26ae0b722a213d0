// What an instance does with the text layer and the page marks: search,
// highlights, selection and copy, and the information texts of the page and
// the document.
#include <cstdio>
#include <functional>
#include <limits>

#include "kernel/AsciiCase.h"
#include "platform/window/MessageBox.h"
#include "platform/ui/ClipboardService.h"
#include "plugin/npdjvu/Instance.h"

namespace npdjvu {

namespace {

// Highlights one instance keeps, so a caller in a loop cannot exhaust memory.
constexpr std::size_t kMaxHighlights = 100000;

// Divides pixels by dots per inch and prints two decimals, using 300 when the page gives no
// positive dpi; for example 2550 pixels at 300 dpi gives "8.50" and 2550 at 0 dpi gives the same.
std::string Inches(int pixels, int dpi) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(pixels) / (dpi > 0 ? dpi : 300));
    return buffer;
}

}  // namespace

// Gives nothing when there is no document, the page is out of range, its bytes have not arrived,
// or the page or its text cannot be decoded. Search and selection both read pages through it, so
// such pages simply have no text for them.
std::optional<djvu::TextLayer> Instance::PageTextLayer(int page) {
    if (!document_ || page < 0 || page >= PageCount() || !document_->PageReady(page)) return std::nullopt;
    auto decoded = document_->Page(page);
    if (!decoded.ok()) return std::nullopt;
    auto text = (*decoded)->text();
    if (!text.ok()) return std::nullopt;
    return std::move(*text);
}

// The settings take the page before Relayout, so the layout is built around it before the view is
// moved there. Changed then reports the new state to the control and repaints.
void Instance::ShowPage(int page) {
    settings_.page = page;
    Relayout();
    view_.ShowPage(page);
    Changed();
}

// An empty expression, no document or no pages does nothing and keeps the old marks. Otherwise the
// old search marks are dropped before the result is known, so a search that finds nothing also
// clears the previous hits and reports an error. The search starts at the current page and reads
// text through PageTextLayer.
void Instance::SearchText(const char* expression, bool matchCase, bool wholeWord, bool allMatches, std::int32_t colour) {
    if (!expression || !*expression || !document_ || PageCount() == 0) return;
    const auto hits = search_.Find(expression, matchCase, wholeWord, allMatches, settings_.page, PageCount(),
                                   [this](int page) { return PageTextLayer(page); });
    searchMarks_.clear();
    if (hits.empty()) {
        Error(std::string("\"") + expression + "\" is not in the document's text");
        return;
    }
    // Each rectangle of each hit becomes its own mark in the same tint; the view then turns to the
    // first hit's page.
    const PageMark tint = Tint(colour);
    for (const SearchHit& hit : hits)
        for (const djvu::PageRect& r : hit.rects) {
            // The copy keeps the tint's colour parts; only the page and the rectangle are
            // replaced.
            PageMark mark = tint;
            mark.page = hit.page;
            mark.rect = r;
            searchMarks_.push_back(mark);
        }
    ShowPage(hits.front().page);
}

void Instance::AddHighlight(const djvu::PageRect& rect, std::int32_t colour) {
    // Empty or inverted rectangles are ignored without an error, and so is every highlight once
    // kMaxHighlights are kept. A highlight always belongs to the current page.
    if (rect.xmax <= rect.xmin || rect.ymax <= rect.ymin || highlights_.size() >= kMaxHighlights) return;
    PageMark mark = Tint(colour);
    mark.page = settings_.page;
    mark.rect = rect;
    highlights_.push_back(mark);
    Repaint();
}

// Clears search marks as well as added highlights, but leaves the text selection alone.
void Instance::ClearHighlights() {
    highlights_.clear();
    searchMarks_.clear();
    Repaint();
}

// The list holds search marks first, then added highlights, then one mark per selected box in the
// fixed selection tint. It is rebuilt on every call.
std::vector<PageMark> Instance::Marks() const {
    std::vector<PageMark> marks = searchMarks_;
    marks.insert(marks.end(), highlights_.begin(), highlights_.end());
    for (const SelectedBox& box : selection_.Boxes())
        marks.push_back(PageMark{box.page, box.rect, kSelectionTint[0], kSelectionTint[1], kSelectionTint[2]});
    return marks;
}

void Instance::SelectText(PagePoint from, PagePoint to) {
    // Clearing first means that a page without a readable text layer ends with nothing selected.
    // Only the current page is searched for words.
    selection_.Clear();
    if (auto layer = PageTextLayer(settings_.page)) selection_.SelectRange(settings_.page, *layer, from, to);
    Repaint();
}

void Instance::SelectAllText() {
    selection_.Clear();
    if (auto layer = PageTextLayer(settings_.page)) selection_.SelectAll(settings_.page, *layer);
    Repaint();
}

bool Instance::CopySelectedText() {
    if (selection_.Empty()) return false;
    // The window layer's copy callback, when set, takes precedence and its answer is returned as
    // given. An error is reported only when neither it nor a process clipboard exists.
    if (callbacks_.copyText) return callbacks_.copyText(record_, selection_.Text().c_str());
    // Otherwise the text goes to the clipboard the program hosting the
    // control installed for the whole process.
    if (platform::ui::IClipboard* clipboard = platform::ui::SystemClipboard()) {
        clipboard->SetText(selection_.Text());
        return true;
    }
    Error("there is no clipboard to copy the selected text to");
    return false;
}

bool Instance::CopyPageImage() {
    platform::ui::IClipboard* clipboard = platform::ui::SystemClipboard();
    if (!clipboard) {
        Error("there is no clipboard to copy the page to");
        return false;
    }
    // The page is rendered anew as the view shows it, not taken from the cache.
    auto image = RenderCurrentPage();
    if (!image || image->width <= 0 || image->height <= 0) {
        Error("there is no page to copy yet");
        return false;
    }
    platform::ui::Bitmap bitmap;
    bitmap.width = image->width;
    bitmap.height = image->height;
    // The size is multiplied in std::size_t so a large page does not overflow int.
    bitmap.pixels.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const std::uint8_t* p = image->at(x, y);
            // Each pixel's first three bytes are packed high to low, so bytes 0x12, 0x34, 0x56
            // give 0x00123456.
            bitmap.pixels[static_cast<std::size_t>(y) * image->width + x] =
                std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
    if (!clipboard->SetBitmap(bitmap)) {
        Error("the page cannot be put on the clipboard");
        return false;
    }
    return true;
}

std::string Instance::PageInformation() {
    // No document or no pages gives an empty text, which OpenCommand replaces with its own
    // message. Otherwise the text always starts with the 1-based page number, and it stops early
    // with a reason when the page has not arrived or cannot be read.
    if (!document_ || PageCount() == 0) return "";
    const int index = settings_.page;
    std::string out = "Page " + std::to_string(index + 1) + " of " + std::to_string(PageCount()) + "\n";
    if (!document_->PageReady(index)) return out + "Not arrived yet\n";
    auto page = document_->Page(index);
    if (!page.ok()) return out + "Cannot be read: " + page.error().describe() + "\n";
    djvu::Page& p = **page;
    const djvu::PageInfo& info = p.info();
    out += "Size: " + std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels, " +
           std::to_string(info.dpi) + " dpi (" + Inches(info.width, info.dpi) + " x " + Inches(info.height, info.dpi) +
           " in)\n";
    out += "Format version: " + std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor) + "\n";
    // The rotation line appears only for a page that declares a rotation.
    if (info.rotation) out += "Rotation: " + std::to_string(info.rotation) + " degrees\n";
    std::string layers;
    auto add = [&](bool present, const char* name) {
        if (present) layers += (layers.empty() ? "" : ", ") + std::string(name);
    };
    add(p.hasMask(), "text and line art");
    add(p.hasBackground(), "background");
    add(p.hasForeground(), "foreground colours");
    out += "Layers: " + (layers.empty() ? std::string("none") : layers) + "\n";
    auto text = p.text();
    out += std::string("Text layer: ") + (text.ok() && !text->empty() ? "yes" : "no") + "\n";
    std::uint64_t bytes = 0;
    // Each chunk counts its data plus 8 bytes for the IFF identifier and length that precede it.
    for (const djvu::ChunkRef& c : p.chunks()) bytes += c.size() + 8;
    out += "Coded size: " + std::to_string(bytes) + " bytes\n";
    return out;
}

std::string Instance::DocumentInformation() {
    if (!document_) return "";
    const djvu::Document& d = document_->Decoder();
    std::string out = "Kind: " + DocumentKind() + "\n";
    out += "Pages: " + std::to_string(PageCount()) + "\n";
    // The byte count is what has arrived in order; the note says when the document is not yet
    // whole.
    out += "Bytes received: " + std::to_string(document_->BytesInOrder()) + (document_->ArrivedWhole() ? "" : " (still arriving or cut off)") + "\n";
    int shared = 0, thumbnails = 0;
    for (const djvu::ComponentInfo& c : d.components()) {
        // Shared components count both shared data and shared annotations. The components line
        // appears only when the document lists components.
        shared += c.kind == djvu::ComponentInfo::Kind::Shared || c.kind == djvu::ComponentInfo::Kind::SharedAnnotations;
        thumbnails += c.kind == djvu::ComponentInfo::Kind::Thumbnails;
    }
    if (!d.components().empty())
        out += "Components: " + std::to_string(d.components().size()) + " (" + std::to_string(shared) + " shared, " +
               std::to_string(thumbnails) + " of thumbnails)\n";
    // Counts every bookmark at every depth: two top entries, one with three children, give 5.
    std::function<std::size_t(const std::vector<djvu::Bookmark>&)> count = [&](const std::vector<djvu::Bookmark>& list) {
        std::size_t n = list.size();
        for (const auto& b : list) n += count(b.children);
        return n;
    };
    out += "Outline entries: " + std::to_string(count(d.outline())) + "\n";
    // The damage line appears only when the decoder holds an error.
    if (d.error()) out += "Damaged: " + d.error()->describe() + "\n";
    return out;
}

void Instance::OpenCommand(const char* name) {
    // A null name is ignored. Other names are compared ignoring ASCII case, and the boxes have no
    // owner when the instance does not draw into a window.
    if (!name) return;
    auto is = [&](std::string_view command) { return kernel::EqualsIgnoreAsciiCase(name, command); };
    const platform::HWND owner = shown_ ? shown_->Handle() : nullptr;
    // A box runs the window's loop until it is answered, and the document
    // may be replaced meanwhile: nothing of the instance is used after it.
    if (is("CmdPageInfo") || is("CmdDocInfo")) {
        const bool page = is("CmdPageInfo");
        std::string text = page ? PageInformation() : DocumentInformation();
        // The text is built in full before the box opens, so nothing is read from the instance
        // while the box is shown.
        if (text.empty()) text = "No document is open.";
        platform::MessageBoxA(owner, text.c_str(), page ? "Page information" : "Document information",
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    if (is("CmdAboutDjVu")) {
        platform::MessageBoxA(owner, "npdjvu.dll shows DjVu documents in the DjVu control.", "About the DjVu plug-in",
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The other commands need dialogs this plug-in does not have; the
    // control is told rather than left to think the command ran.
    Error(std::string("the command ") + name + " is not available in this plug-in");
}

}  // namespace npdjvu
