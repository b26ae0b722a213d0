#pragma once
// The screen the main window stands on, as Qt reports it: its size in
// pixels and its twips per pixel from the screen's logical resolution.

#include "platform/ui/Screen.h"

#include <QPointer>
#include <QWidget>

namespace viewer::qt {

class QtScreen final : public platform::ui::IScreen {
public:
    // The window whose screen counts; null: the primary screen.
    void SetWindow(QWidget* window) { window_ = window; }
    platform::ui::ScreenMetrics Metrics() const override;

private:
    QPointer<QWidget> window_;
};

}  // namespace viewer::qt
