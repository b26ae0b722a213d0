#include "viewer/qt/QtPaneMaker.h"

#include "viewer/qt/QtFlashPlayer.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace viewer::qt {

std::unique_ptr<platform::panes::IPdfControl> QtPaneMaker::MakePdfControl() {
    auto pdf = std::make_unique<LazyPdfControl>(fs_);
    widgets_[pdf.get()] = pdf->Widget();
    return pdf;
}

std::unique_ptr<platform::panes::IFlashPlayer> QtPaneMaker::MakeFlashPlayer() {
    auto flash = std::make_unique<QtFlashPlayer>(fs_);
    widgets_[flash.get()] = flash->Widget();
    return flash;
}

QWidget* QtPaneMaker::WidgetOf(const void* component) const {
    auto it = widgets_.find(component);
    return it == widgets_.end() ? nullptr : it->second.data();
}

platform::ui::ScreenTwips QtScreen::Twips() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QSize size = screen->size();
    const double dpi = screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    return {static_cast<int>(size.width() * 1440 / dpi), static_cast<int>(size.height() * 1440 / dpi)};
}

}  // namespace viewer::qt
