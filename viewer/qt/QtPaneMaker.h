#pragma once
// The components of the full-screen document windows, real ones, each with
// the widget it shows in; and the screen those windows fill.

#include "platform/fs/FileSystem.h"
#include "platform/panes/PaneMaker.h"
#include "platform/ui/Screen.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace viewer::qt {

class QtPaneMaker final : public platform::panes::IPaneMaker {
public:
    explicit QtPaneMaker(const platform::IFileSystem& fs) : fs_(fs) {}

    std::unique_ptr<platform::panes::IPdfControl> MakePdfControl() override;
    std::unique_ptr<platform::panes::IFlashPlayer> MakeFlashPlayer() override;
    // The widget of a component this maker made; null once it is gone.
    QWidget* WidgetOf(const void* component) const;

private:
    const platform::IFileSystem& fs_;
    std::map<const void*, QPointer<QWidget>> widgets_;
};

}  // namespace viewer::qt
