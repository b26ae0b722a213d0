#include "viewer/qt/PdfPagesView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace viewer::qt {
namespace {

constexpr int kGap = 6;  // pixels around and between pages
constexpr double kZoomStep = 1.25;
constexpr double kSmallestZoom = 0.1;
constexpr double kLargestZoom = 8.0;
// A page larger than this many pixels is rendered only where it is in view.
constexpr qint64 kWholePageLimit = 4096 * 4096;
constexpr std::size_t kCachedParts = 8;
// A guess to lay out pages before the first page's size is known.
const QSizeF kA4Points(595, 842);

// One pixel of straight (not premultiplied) ARGB laid on white: each colour
// becomes 255 - (255 - c) * a / 255, rounded, and the pixel opaque.
inline std::uint32_t OverWhite(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 255) return pixel;
    if (alpha == 0) return 0xFFFFFFFFu;
    const std::uint32_t ink = ~pixel;
    std::uint32_t redBlue = (ink & 0xFF00FFu) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    std::uint32_t green = ((ink >> 8) & 0xFFu) * alpha;
    green = (green + (green >> 8) + 0x80u) & 0xFF00u;
    return ~(redBlue | green) | 0xFF000000u;
}

// The library leaves the paper transparent and its colours straight: this
// lays rows `top` to `bottom` of its rendering on white paper in place, in
// one pass over their pixels, so that every paint copies them as they are
// (the image is taken as opaque from the start; only laid rows are ever
// painted). Most pixels are paper or solid ink, so runs of either are
// settled four at a time.
void LayOnWhite(QImage& image, int top, int bottom) {
    const int width = image.width();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        int x = 0;
#if defined(__SSE2__)
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i white = _mm_set1_epi32(-1);
        for (; x + 4 <= width; x += 4) {
            auto* four = reinterpret_cast<__m128i*>(line + x);
            const __m128i alpha = _mm_and_si128(_mm_loadu_si128(four), alphaMask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) continue;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(four, white);
                continue;
            }
            for (int i = 0; i < 4; ++i) line[x + i] = OverWhite(line[x + i]);
        }
#endif
        for (; x < width; ++x) line[x] = OverWhite(line[x]);
    }
}

// The rows of a page's rendering from `top` to `bottom` in image pixels
// that a view showing `visible` (in contents pixels) of the page lying at
// `pageRect` shows.
std::pair<int, int> RowsShown(QRect pageRect, QPoint partAt, QRect visible, qreal ratio, int height) {
    const QRect shown = visible.intersected(pageRect).translated(-pageRect.topLeft() - partAt);
    const int top = std::clamp(static_cast<int>(std::floor(shown.top() * ratio)), 0, height);
    const int bottom = std::clamp(static_cast<int>(std::ceil((shown.bottom() + 1) * ratio)), top, height);
    return {top, bottom};
}

// Makes the library's rendering opaque: in its usual straight ARGB it is
// taken as opaque at once and only rows `top` to `bottom` are laid on white
// now (the others when first shown); any other format is composed on white
// whole. A null image (a page the library cannot render) stays null.
void MakeOpaque(QImage& image, int top, int bottom, int& laidTop, int& laidBottom) {
    laidTop = laidBottom = 0;
    if (image.format() == QImage::Format_ARGB32) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
        if (bottom > top) {
            LayOnWhite(image, top, bottom);
            laidTop = top;
            laidBottom = bottom;
        }
    } else if (!image.isNull()) {
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(paper);
        laidBottom = image.height();
    }
}

}  // namespace

PdfPagesView::PdfPagesView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("PDF.view");
    setFrameShape(QFrame::NoFrame);
    // The view paints every pixel of its viewport (pages and the desk
    // around them), so nothing beneath it is painted first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Always there, so the pages' width does not change when a document
    // longer than the view follows a short one (which would render the
    // first page twice, before and after the bar appears).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    // The viewport paints after the scroll bars, so that they are painted
    // while the first page of a new document is still rendering on the
    // worker. They do not overlap, so the order shows nowhere else.
    viewport()->raise();
    worker_.setMaxThreadCount(1);
}

PdfPagesView::~PdfPagesView() { FinishWorker(); }

void PdfPagesView::SetDocument(QPdfDocument* document) {
    FinishWorker();
    // The new document's first frame brings its page (or the empty desk);
    // the scroll bars follow in the next one.
    if (isVisible()) HoldScrollBars(true);
    document_ = document;
    cache_.clear();
    pageCount_ = document ? std::max(0, document->pageCount()) : 0;
    points_.assign(static_cast<std::size_t>(pageCount_), QSizeF());
    first_ = kA4Points;
    if (pageCount_ > 0) {
        const QSizeF size = document->pagePointSize(0);
        if (size.width() > 0 && size.height() > 0) first_ = size;
        points_[0] = first_;
    }
    zoom_ = 1.0;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    StartFirstPage();
}

QSizeF PdfPagesView::PagePoints(int page) const {
    const QSizeF& known = points_[static_cast<std::size_t>(page)];
    return known.isEmpty() ? first_ : known;
}

double PdfPagesView::Scale() const {
    const double width = std::max(1, viewport()->width() - 2 * kGap);
    return width / first_.width() * zoom_;
}

QRect PdfPagesView::PageRect(int page) const {
    if (page < 0 || page >= pageCount_) return {};
    const double scale = Scale();
    int y = kGap;
    for (int i = 0; i < page; ++i) y += static_cast<int>(std::lround(PagePoints(i).height() * scale)) + kGap;
    const QSizeF points = PagePoints(page);
    const int width = std::max(1, static_cast<int>(std::lround(points.width() * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(points.height() * scale)));
    const int x = std::max(kGap, (ContentsWidth() - width) / 2);
    return {x, y, width, height};
}

int PdfPagesView::ContentsHeight() const {
    if (pageCount_ == 0) return 0;
    const QRect last = PageRect(pageCount_ - 1);
    return last.bottom() + 1 + kGap;
}

int PdfPagesView::ContentsWidth() const {
    if (pageCount_ == 0) return 0;
    double widest = first_.width();
    for (const QSizeF& known : points_) widest = std::max(widest, known.width());
    return std::max(viewport()->width(), static_cast<int>(std::lround(widest * Scale())) + 2 * kGap);
}

void PdfPagesView::UpdateScrollBars() {
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setRange(0, std::max(0, ContentsHeight() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setRange(0, std::max(0, ContentsWidth() - view.width()));
}

bool PdfPagesView::LearnSizesInView() {
    if (!document_) return false;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    bool changed = false;
    const double scale = Scale();
    int y = kGap;
    for (int page = 0; page < pageCount_ && y < bottom; ++page) {
        QSizeF& known = points_[static_cast<std::size_t>(page)];
        if (known.isEmpty()) {
            FinishWorker();
            const QSizeF asked = document_->pagePointSize(page);
            known = asked.width() > 0 && asked.height() > 0 ? asked : first_;
            changed = changed || std::abs(known.width() - first_.width()) > 0.5 ||
                      std::abs(known.height() - first_.height()) > 0.5;
        }
        y += static_cast<int>(std::lround(known.height() * scale)) + kGap;
    }
    return changed;
}

PdfPagesView::Rendered& PdfPagesView::Render(int page, QRect pageRect, QRect visible) {
    FinishWorker();
    // The part of the page to render, in page pixels: all of it, or for a
    // very large page the part in view.
    QRect part(QPoint(0, 0), pageRect.size());
    if (qint64(pageRect.width()) * pageRect.height() > kWholePageLimit)
        part = visible.translated(-pageRect.topLeft()).intersected(part);
    for (Rendered& r : cache_)
        if (r.page == page && r.scaled == pageRect.size() && r.part.contains(part)) return r;
    const qreal ratio = devicePixelRatioF();
    QPdfDocumentRenderOptions options;
    if (part.size() != pageRect.size()) {
        options.setScaledSize(pageRect.size() * ratio);
        options.setScaledClipRect(QRect(part.topLeft() * ratio, part.size() * ratio));
    }
    // A page the library cannot render stays null and is painted white.
    Rendered rendered{page, pageRect.size(), part, document_->render(page, part.size() * ratio, options)};
    // Rows are laid on white as the paint shows them.
    MakeOpaque(rendered.image, 0, 0, rendered.laidTop, rendered.laidBottom);
    rendered.image.setDevicePixelRatio(ratio);
    ++rendered_;
    cache_.push_front(std::move(rendered));
    if (cache_.size() > kCachedParts) cache_.pop_back();
    return cache_.front();
}

void PdfPagesView::StartFirstPage() {
    if (!document_ || pageCount_ == 0 || !isVisible() || pending_.valid()) return;
    const QRect rect = PageRect(0);
    if (qint64(rect.width()) * rect.height() > kWholePageLimit) return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = rect.size() * ratio;
    const QRect visible(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    const auto [top, bottom] = RowsShown(rect, QPoint(), visible, ratio, pixels.height());
    QPdfDocument* document = document_;
    auto task = std::make_shared<std::packaged_task<Rendered()>>([document, rect, pixels, ratio, top, bottom] {
        Rendered rendered{0, rect.size(), QRect(QPoint(), rect.size()), document->render(0, pixels)};
        MakeOpaque(rendered.image, top, bottom, rendered.laidTop, rendered.laidBottom);
        rendered.image.setDevicePixelRatio(ratio);
        return rendered;
    });
    pending_ = task->get_future();
    worker_.start([task] { (*task)(); });
}

void PdfPagesView::FinishWorker() {
    if (!pending_.valid()) return;
    Rendered rendered = pending_.get();
    ++rendered_;
    cache_.push_front(std::move(rendered));
    if (cache_.size() > kCachedParts) cache_.pop_back();
}

void PdfPagesView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!document_ || pageCount_ == 0) {
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        ReleaseScrollBarsLater();
        return;
    }
    if (LearnSizesInView()) UpdateScrollBars();
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(offset, viewport()->size());
    // The pages are opaque: the background only around them.
    QRegion around(viewport()->rect());
    for (int page = 0; page < pageCount_; ++page) {
        const QRect rect = PageRect(page);
        if (rect.top() > visible.bottom()) break;
        if (!rect.intersects(visible)) continue;
        const QRect part = qint64(rect.width()) * rect.height() > kWholePageLimit
                               ? visible.intersected(rect)
                               : rect;
        Rendered& r = Render(page, rect, visible);
        if (r.image.isNull()) {
            painter.fillRect(part.translated(-offset), Qt::white);
        } else {
            // The image's rows in view, laid on white if not yet.
            const qreal ratio = r.image.devicePixelRatio();
            const auto [top, bottom] = RowsShown(rect, r.part.topLeft(), visible, ratio, r.image.height());
            if (r.laidBottom <= r.laidTop) {
                LayOnWhite(r.image, top, bottom);
                r.laidTop = top;
                r.laidBottom = bottom;
            } else {
                // Laid rows stay one run: the gap between it and the rows
                // shown is laid too.
                if (top < r.laidTop) LayOnWhite(r.image, top, r.laidTop);
                if (bottom > r.laidBottom) LayOnWhite(r.image, r.laidBottom, bottom);
                r.laidTop = std::min(r.laidTop, top);
                r.laidBottom = std::max(r.laidBottom, bottom);
            }
            const QPointF at = rect.topLeft() + r.part.topLeft() - offset + QPointF(0, top / ratio);
            painter.drawImage(at, r.image, QRectF(0, top, r.image.width(), bottom - top));
        }
        around -= part.translated(-offset);
    }
    for (const QRect& r : around) painter.fillRect(r, palette().color(QPalette::Dark));
    ReleaseScrollBarsLater();
}

void PdfPagesView::ReleaseScrollBarsLater() {
    if (barsHeld_) QMetaObject::invokeMethod(this, [this] { HoldScrollBars(false); }, Qt::QueuedConnection);
}

void PdfPagesView::HoldScrollBars(bool hold) {
    if (hold == barsHeld_) return;
    barsHeld_ = hold;
    verticalScrollBar()->setUpdatesEnabled(!hold);
    horizontalScrollBar()->setUpdatesEnabled(!hold);
}

void PdfPagesView::hideEvent(QHideEvent* event) {
    HoldScrollBars(false);
    QAbstractScrollArea::hideEvent(event);
}

void PdfPagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void PdfPagesView::scrollContentsBy(int, int) { viewport()->update(); }

void PdfPagesView::Zoom(int steps) {
    if (steps == 0) return;
    const double height = std::max(1, ContentsHeight());
    const double at = verticalScrollBar()->value() / height;
    zoom_ = std::clamp(zoom_ * std::pow(kZoomStep, steps), kSmallestZoom, kLargestZoom);
    UpdateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(std::lround(at * ContentsHeight())));
    viewport()->update();
}

void PdfPagesView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    if (event->angleDelta().y() != 0) Zoom(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

void PdfPagesView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            Zoom(1);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            Zoom(-1);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace viewer::qt
