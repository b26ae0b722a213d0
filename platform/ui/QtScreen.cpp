#include "platform/ui/QtScreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace platform::ui {

ScreenSize QtScreen::Size() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QSize size = screen->geometry().size();
    return {size.width(), size.height()};
}

std::optional<Bitmap> QtScreen::Grab() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    // Window 0 is the whole desktop; the grab is scaled back to the
    // screen's size in pixels as the program counts them.
    const ScreenSize size = Size();
    QImage image = screen->grabWindow(0).toImage();
    if (image.isNull() || size.width <= 0 || size.height <= 0) return std::nullopt;
    if (image.width() != size.width || image.height() != size.height)
        image = image.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB32);
    Bitmap b{image.width(), image.height(), {}};
    b.pixels.reserve(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    for (int y = 0; y < b.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < b.width; ++x) b.pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return b;
}

}  // namespace platform::ui
