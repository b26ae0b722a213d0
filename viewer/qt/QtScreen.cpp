#include "viewer/qt/QtScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace viewer::qt {

platform::ui::ScreenMetrics QtScreen::Metrics() const {
    QScreen* screen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QSize size = screen->geometry().size();
    // 1440 twips an inch; a screen that reports no resolution counts as 96
    // pixels an inch, as Windows does by default.
    const auto perPixel = [](double dpi) { return dpi > 0 ? std::max(1, static_cast<int>(std::lround(1440.0 / dpi))) : 15; };
    return {size.width(), size.height(), perPixel(screen->logicalDotsPerInchX()), perPixel(screen->logicalDotsPerInchY())};
}

}  // namespace viewer::qt
