#include "viewer/qt/PdfPagesView.h"

#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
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

// Lays `width` pixels of the library's rendering (straight ARGB, the paper
// transparent) on white paper, from `from` to `to` (which may be the same
// pixels). Most pixels are paper or solid ink, so runs of either are
// settled four at a time.
void ComposeRow(const std::uint32_t* from, std::uint32_t* to, int width) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i white = _mm_set1_epi32(-1);
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i alpha = _mm_and_si128(four, alphaMask);
        auto* out = reinterpret_cast<__m128i*>(to + x);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            if (from != to) _mm_storeu_si128(out, four);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(out, white);
            continue;
        }
        for (int i = 0; i < 4; ++i) to[x + i] = OverWhite(from[x + i]);
    }
#endif
    for (; x < width; ++x) to[x] = OverWhite(from[x]);
}

// Lays rows `top` to `bottom` of the library's rendering on white paper in
// place, so that later paints copy them as they are (the image is taken as
// opaque from the start; only laid rows are ever painted this way).
void LayOnWhite(QImage& image, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        ComposeRow(line, line, image.width());
    }
}

// Lays `rows` of a rendering on white straight into the pixels the painter
// paints on, at `at` in its coordinates and within its system clip: one
// pass that reads the library's pixels and writes opaque ones. False when
// the painter's target is not an image of 32-bit pixels in pixels of the
// rendering's own size (the caller then lays and draws the rows).
bool ComposeInto(QPainter& painter, const QImage& image, QRect rows, QPointF at) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.hasClipping()) return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (image.depth() != 32) return false;
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = image.devicePixelRatio();
    if (transform.type() > QTransform::TxScale || std::abs(transform.m11() - ratio) > 1e-9 ||
        std::abs(transform.m22() - ratio) > 1e-9)
        return false;
    const QPointF origin = transform.map(at);
    const QPoint corner(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y())));
    if (std::abs(origin.x() - corner.x()) > 1e-6 || std::abs(origin.y() - corner.y()) > 1e-6) return false;
    const QRect placed(corner, rows.size());
    QRegion clip = engine->systemClip();
    if (clip.isEmpty()) clip = target->rect();
    clip &= placed.intersected(target->rect());
    uchar* bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (const QRect& r : clip) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(rows.top() + y - corner.y())) +
                               rows.left() + r.left() - corner.x();
            auto* to = reinterpret_cast<std::uint32_t*>(bits + y * stride) + r.left();
            ComposeRow(from, to, r.width());
        }
    }
    return true;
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

// Makes the library's rendering ready to paint: in its usual straight ARGB
// it is taken as opaque at once, and its pixels are laid on white as they
// are painted; any other format is composed on white whole now. A null
// image (a page the library cannot render) stays null. Gives the rows laid.
void MakeOpaque(QImage& image, int& laidTop, int& laidBottom) {
    laidTop = laidBottom = 0;
    if (image.format() == QImage::Format_ARGB32) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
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

PdfPagesView::~PdfPagesView() { FinishWorker(false); }

void PdfPagesView::SetDocument(QPdfDocument* document) {
    FinishWorker(false);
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
            FinishWorker(true);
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
    FinishWorker(true);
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
    MakeOpaque(rendered.image, rendered.laidTop, rendered.laidBottom);
    rendered.image.setDevicePixelRatio(ratio);
    ++rendered_;
    cache_.push_front(std::move(rendered));
    if (cache_.size() > kCachedParts) cache_.pop_back();
    return cache_.front();
}

struct PdfPagesView::FirstPageJob {
    // Set by the thread that makes the rendering.
    std::atomic<bool> taken{false};
    std::function<Rendered()> render;
    std::promise<Rendered> made;
};

void PdfPagesView::StartFirstPage() {
    if (!document_ || pageCount_ == 0 || !isVisible() || pending_) return;
    const QRect rect = PageRect(0);
    if (qint64(rect.width()) * rect.height() > kWholePageLimit) return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = rect.size() * ratio;
    QPdfDocument* document = document_;
    auto job = std::make_shared<FirstPageJob>();
    job->render = [document, rect, pixels, ratio] {
        Rendered rendered{0, rect.size(), QRect(QPoint(), rect.size()), document->render(0, pixels)};
        MakeOpaque(rendered.image, rendered.laidTop, rendered.laidBottom);
        rendered.image.setDevicePixelRatio(ratio);
        return rendered;
    };
    pending_ = job;
    worker_.start([job] {
        if (!job->taken.exchange(true)) job->made.set_value(job->render());
    });
}

void PdfPagesView::FinishWorker(bool keep) {
    if (!pending_) return;
    const std::shared_ptr<FirstPageJob> job = std::move(pending_);
    pending_.reset();
    // On a busy machine the worker may not have started yet: then this
    // thread renders (or drops) the page rather than wait for it.
    std::optional<Rendered> rendered;
    if (!job->taken.exchange(true)) {
        if (keep) rendered = job->render();
    } else {
        rendered = job->made.get_future().get();
    }
    if (!rendered) return;
    ++rendered_;
    if (!keep) return;
    cache_.push_front(std::move(*rendered));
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
            // The image's rows in view, laid on white as they are copied,
            // or laid in place first if not yet and then drawn.
            const qreal ratio = r.image.devicePixelRatio();
            const auto [top, bottom] = RowsShown(rect, r.part.topLeft(), visible, ratio, r.image.height());
            const QPointF at = rect.topLeft() + r.part.topLeft() - offset + QPointF(0, top / ratio);
            const QRect rows(0, top, r.image.width(), bottom - top);
            if (!ComposeInto(painter, r.image, rows, at)) {
                if (r.laidBottom <= r.laidTop) {
                    LayOnWhite(r.image, top, bottom);
                    r.laidTop = top;
                    r.laidBottom = bottom;
                } else {
                    // Laid rows stay one run: the gap between it and the
                    // rows shown is laid too.
                    if (top < r.laidTop) LayOnWhite(r.image, top, r.laidTop);
                    if (bottom > r.laidBottom) LayOnWhite(r.image, r.laidBottom, bottom);
                    r.laidTop = std::min(r.laidTop, top);
                    r.laidBottom = std::max(r.laidBottom, bottom);
                }
                painter.drawImage(at, r.image, rows);
            }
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
