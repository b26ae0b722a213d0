/*
 * Makes the PDF and Flash panes for the Qt front end and remembers each pane's widget under the
 * pane's address. Callers holding only the abstract pane can then look up the widget to put it in
 * a layout.
 */
#include "viewer/qt/QtPaneMaker.h"

#include "viewer/qt/QtFlashPlayer.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace viewer::qt {

std::unique_ptr<platform::panes::IPdfControl> QtPaneMaker::MakePdfControl() {
    auto pdf = std::make_unique<LazyPdfControl>(fs_);
    // Recorded before the pointer is moved out, since the pane's address is the key.
    widgets_[pdf.get()] = pdf->Widget();
    return pdf;
}

std::unique_ptr<platform::panes::IFlashPlayer> QtPaneMaker::MakeFlashPlayer() {
    auto flash = std::make_unique<QtFlashPlayer>(fs_);
    widgets_[flash.get()] = flash->Widget();
    return flash;
}

// Returns null for any address this maker did not record.
QWidget* QtPaneMaker::WidgetOf(const void* component) const {
    auto it = widgets_.find(component);
    return it == widgets_.end() ? nullptr : it->second.data();
}

}  // namespace viewer::qt
