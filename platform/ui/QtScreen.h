#pragma once
// The real screen through Qt: the size and resolution of the screen a
// window stands on (the primary screen until a window is named), and a copy
// of its pixels. Needs a QGuiApplication.

#include "platform/ui/Screen.h"

#include <QPointer>
#include <QWidget>

namespace platform::ui {

class QtScreen final : public IScreen {
public:
    // The window whose screen counts; null: the primary screen.
    void SetWindow(QWidget* window) { window_ = window; }
    ScreenMetrics Metrics() const override;
    std::optional<Bitmap> Grab() override;

private:
    QPointer<QWidget> window_;
};

}  // namespace platform::ui
