#include "viewer/qt/QtPdfControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace viewer::qt {
namespace {

constexpr qreal kZoomStep = 1.25;
constexpr qreal kSmallestZoom = 0.1;
constexpr qreal kLargestZoom = 8.0;

// Ctrl with the wheel or with + and - zooms around the page width.
class ZoomKeys final : public QObject {
public:
    explicit ZoomKeys(QPdfView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        int steps = 0;
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
            steps = wheel->angleDelta().y() > 0 ? 1 : -1;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!(key->modifiers() & Qt::ControlModifier)) return false;
            if (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Equal) steps = 1;
            else if (key->key() == Qt::Key_Minus) steps = -1;
            else return false;
        } else {
            return false;
        }
        // From the width-fitting zoom the view has on screen now.
        qreal zoom = view_->zoomMode() == QPdfView::ZoomMode::Custom ? view_->zoomFactor() : 1.0;
        zoom = std::clamp(steps > 0 ? zoom * kZoomStep : zoom / kZoomStep, kSmallestZoom, kLargestZoom);
        view_->setZoomMode(QPdfView::ZoomMode::Custom);
        view_->setZoomFactor(zoom);
        return true;
    }

private:
    QPdfView* view_;
};

}  // namespace

QtPdfControl::QtPdfControl(const platform::IFileSystem& fs, QWidget* frame) : fs_(fs), frame_(frame) {}

QtPdfControl::~QtPdfControl() {
    delete view_.data();
    delete document_.data();
}

QPdfView* QtPdfControl::View() const { return view_; }

QPdfDocument* QtPdfControl::Document() const { return document_; }

void QtPdfControl::Create() {
    document_ = new QPdfDocument(frame_);
    view_ = new QPdfView(frame_);
    view_->setObjectName("PDF.view");
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->installEventFilter(new ZoomKeys(view_));
    view_->viewport()->installEventFilter(view_->findChild<ZoomKeys*>());
    if (frame_->layout() == nullptr) new QVBoxLayout(frame_);
    frame_->layout()->setContentsMargins(0, 0, 0, 0);
    frame_->layout()->addWidget(view_);
}

bool QtPdfControl::LoadFile(const std::string& path) {
    if (!frame_) return false;
    if (!document_) Create();
    document_->close();
    std::optional<std::filesystem::path> host = fs_.ToHost(path);
    if (!host || !fs_.FileExists(path)) return false;
    const QPdfDocument::Error error = document_->load(QString::fromStdString(host->string()));
    if (error != QPdfDocument::Error::None || document_->pageCount() <= 0) {
        // Damaged, encrypted or not a PDF: the pane shows nothing.
        document_->close();
        return false;
    }
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->pageNavigator()->jump(0, {}, 0);
    return true;
}

}  // namespace viewer::qt
