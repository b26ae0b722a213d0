#pragma once
// The PDF document control over Qt's PDF library: every page of the
// document one under the other, rendered sharply at the pane's width and
// only while in view (PdfPagesView.h). It lives in the document module,
// loaded with the first document (LazyDocumentPanes.h). A document the
// library cannot open (damaged, encrypted with a password) leaves the pane
// empty and LoadFile fails.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

#include <QPointer>
#include <QWidget>

class QPdfDocument;

namespace viewer::qt {

class PdfPagesView;

class QtPdfControl final : public platform::panes::IPdfControl {
public:
    // Shows in `frame`, which its owner keeps.
    QtPdfControl(const platform::IFileSystem& fs, QWidget* frame);
    ~QtPdfControl() override;

    bool LoadFile(const std::string& path) override;

    // Null until the first document is loaded.
    PdfPagesView* View() const;
    QPdfDocument* Document() const;

private:
    void Create();

    const platform::IFileSystem& fs_;
    QPointer<QWidget> frame_;
    QPointer<PdfPagesView> view_;
    QPointer<QPdfDocument> document_;
};

}  // namespace viewer::qt
