/*
 * Places the DjVu control inside a Qt widget. HostDjVuControl installs the Qt window backend,
 * routes the control's message boxes to the given dialogs, registers the control from the
 * program's folder, then creates it in the pane's native window. A small event filter on the pane
 * keeps the control sized to it afterwards.
 */
#include "viewer/qt/QtDjVuPane.h"

#include <QEvent>

#include <filesystem>

#include "platform/qtwindow/QtWindowBackend.h"
#include "platform/window/MessageBox.h"
#include "viewer/panes/ControlRegistration.h"

namespace viewer::qt {

namespace {

// Keeps the control as large as its pane.
class PaneSizeFollower final : public QObject {
public:
    PaneSizeFollower(DjVuControlHost* host, QObject* parent) : QObject(parent), host_(host) {}
    // Returns false, so the resize still reaches the pane. A pane resized to 800 by 600 places the
    // control at RECT{0, 0, 800, 600}.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* widget = static_cast<QWidget*>(watched);
            host_->Place(platform::RECT{0, 0, widget->width(), widget->height()});
        }
        return false;
    }

private:
    DjVuControlHost* host_;
};

}  // namespace

std::unique_ptr<DjVuControlHost> HostDjVuControl(QWidget* pane, platform::ui::IDialogs& dialogs) {
    if (!pane) return nullptr;
    // The backend is installed before WindowForWidget is used below, and the message box service
    // before the control exists.
    platform::qtwindow::InstallQtWindowBackend();
    platform::SetMessageBoxService(&dialogs);
    std::error_code ec;
    // On failure ec is set and the path is empty, so an empty folder string is passed on.
    std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (platform::FAILED(EnsureControlRegistered(programFolder.string()))) return nullptr;
    platform::HWND parent = platform::qtwindow::WindowForWidget(pane);
    std::unique_ptr<DjVuControlHost> host =
        DjVuControlHost::Create(parent, platform::RECT{0, 0, pane->width(), pane->height()});
    // The filter is parented to the pane and is deleted with it; it holds the host only as a raw
    // pointer.
    if (host) pane->installEventFilter(new PaneSizeFollower(host.get(), pane));
    return host;
}

}  // namespace viewer::qt
