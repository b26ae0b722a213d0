#include "viewer/qt/QtPdfControl.h"

#include "viewer/qt/PdfPagesView.h"

#include <QPdfDocument>
#include <QVBoxLayout>

namespace viewer::qt {

QtPdfControl::QtPdfControl(const platform::IFileSystem& fs, QWidget* frame) : fs_(fs), frame_(frame) {}

QtPdfControl::~QtPdfControl() {
    delete view_.data();
    delete document_.data();
}

PdfPagesView* QtPdfControl::View() const { return view_; }

QPdfDocument* QtPdfControl::Document() const { return document_; }

void QtPdfControl::Create() {
    view_ = new PdfPagesView(frame_);
    // The view may be rendering the document on its worker: the document
    // goes with the view, after it.
    document_ = new QPdfDocument(view_);
    if (frame_->layout() == nullptr) new QVBoxLayout(frame_);
    frame_->layout()->setContentsMargins(0, 0, 0, 0);
    frame_->layout()->addWidget(view_);
    // Shown and laid out now rather than from the next event, so that the
    // first document already starts rendering at the size it shows at.
    if (frame_->isVisible()) {
        frame_->layout()->activate();
        view_->show();
    }
}

bool QtPdfControl::LoadFile(const std::string& path) {
    if (!frame_) return false;
    if (!document_) Create();
    view_->SetDocument(nullptr);
    document_->close();
    std::optional<std::filesystem::path> host = fs_.ToHost(path);
    if (!host || !fs_.FileExists(path)) return false;
    const QPdfDocument::Error error = document_->load(QString::fromStdString(host->string()));
    if (error != QPdfDocument::Error::None || document_->pageCount() <= 0) {
        // Damaged, encrypted or not a PDF: the pane shows nothing.
        document_->close();
        return false;
    }
    view_->SetDocument(document_);
    return true;
}

}  // namespace viewer::qt
