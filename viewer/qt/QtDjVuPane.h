#pragma once
// The DjVu pane of the Qt front end: the real control, living in a native
// child window inside the pane's widget and following its size.

#include <memory>

#include <QWidget>

#include "platform/ui/Dialogs.h"
#include "viewer/panes/DjVuControlHost.h"

namespace viewer::qt {

// Shows the window layer through Qt, sends the control's message boxes to
// dialogs, registers the control library beside the program when it is not
// registered, and creates the control in pane. Null when the control cannot
// be had; the pane then stays empty and the steps that need it are skipped.
std::unique_ptr<DjVuControlHost> HostDjVuControl(QWidget* pane, platform::ui::IDialogs& dialogs);

}  // namespace viewer::qt
