#include "platform/ui/QtScreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

QScreen* ScreenOf(const QWidget* window) {
    return window != nullptr && window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
}

}  // namespace

ScreenMetrics QtScreen::Metrics() const {
    QScreen* screen = ScreenOf(window_);
    if (screen == nullptr) return {};
    const QSize size = screen->geometry().size();
    // 1440 twips an inch; a screen that reports no resolution counts as 96
    // pixels an inch, as Windows does by default.
    const auto perPixel = [](double dpi) {
        return dpi > 0 ? std::max(1, static_cast<int>(std::lround(1440.0 / dpi))) : 15;
    };
    return {size.width(), size.height(), perPixel(screen->logicalDotsPerInchX()),
            perPixel(screen->logicalDotsPerInchY())};
}

std::optional<Bitmap> QtScreen::Grab() {
    QScreen* screen = ScreenOf(window_);
    if (screen == nullptr) return std::nullopt;
    // Window 0 is the whole desktop; the grab is scaled back to the
    // screen's size in pixels as the program counts them.
    const ScreenMetrics size = Metrics();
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
