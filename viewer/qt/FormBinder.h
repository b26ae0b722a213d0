#pragma once
// Binds a window of the form model to real Qt widgets.
//
// For each control of the form it makes a widget at the control's place and
// size (pixels of the client area), copies every change the control
// announces into the widget, and turns the widget's signals and mouse and
// key events into the control's events, which run the window's handlers.
// Menus become the window's menu bar (with captions, shortcuts, check marks
// and enabled states), timers become QTimers that tick the model, and the
// pop-up menus the window asks for are shown at the mouse. No behaviour of
// the program lives here: every decision is the model's.

#include "platform/forms/Form.h"
#include "platform/fs/FileSystem.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
class QMainWindow;
#include <QMenu>
class QListWidget;
class QScrollArea;
class QTimer;
class QWidget;

namespace platform::forms {
class MenuItem;
struct Font;
}  // namespace platform::forms

namespace viewer::qt {

// The Qt font for a font of the form model.
QFont ToQFont(const platform::forms::Font& font);

// "Ctrl+N", "Shift+Del", "Shift+Ctrl+F2", "F12" as a key sequence.
QKeySequence ToKeySequence(std::string_view shortcut);

class FormBinder final : public QObject {
public:
    // The widget an embedded component shows in, by its design name; null
    // lets the binder show a placeholder.
    using PaneWidgets = std::function<QWidget*(std::string_view name)>;

    // `unitsPerPixel` is how many of the form's units make a pixel: 1 for a
    // form that measures in pixels, the screen's twips per pixel for one
    // that measures in twips.
    FormBinder(platform::forms::Form& form, QMainWindow& window, const platform::IFileSystem& fs,
               PaneWidgets paneWidgets = {}, int unitsPerPixel = 1);
    ~FormBinder() override;
    FormBinder(const FormBinder&) = delete;
    FormBinder& operator=(const FormBinder&) = delete;

    // The widget that shows a control, by the control's name; null for
    // controls without a face (timers, the socket, the common dialog).
    QWidget* WidgetOf(std::string_view name) const;
    QAction* ActionOf(std::string_view menuItem) const;
    QMenu* MenuOf(std::string_view menuItem) const;
    QTimer* TimerOf(std::string_view name) const;
    QWidget* ClientArea() const { return client_; }
    // The menu last popped up at the window's request, or null.
    QMenu* LastPopup() const { return lastPopup_; }
    // Lets go of the form before the binder is deleted later: no more
    // events reach the form and no change of the form reaches the widgets.
    // For a window that closes from inside one of its own events.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding;
    void BindControl(platform::forms::Control& control);
    // The window's size, border and place as the form asks.
    void PlaceWindow();
    void BindMenus();
    void BindMenuItem(platform::forms::MenuItem& item, QMenu* into);
    void SyncMenuItem(platform::forms::MenuItem& item);
    void SyncForm(platform::forms::Property property);
    void Sync(Binding& binding, platform::forms::Property property);
    // A list widget whose line changes select `row` in the model.
    QListWidget* BindLines(Binding& binding, std::function<void(int row)> select);
    void Watch(QObject* object, platform::forms::Control& control);
    void UpdateClientSize();
    // A length of the form in pixels.
    int Pixels(int units) const { return units / unitsPerPixel_; }

    platform::forms::Form& form_;
    QMainWindow& window_;
    const platform::IFileSystem& fs_;
    PaneWidgets paneWidgets_;
    int unitsPerPixel_ = 1;
    bool detached_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* client_ = nullptr;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::map<std::string, Binding*, std::less<>> byName_;
    std::map<QObject*, platform::forms::Control*> watched_;
    std::map<const platform::forms::MenuItem*, QPointer<QAction>> actions_;
    std::map<const platform::forms::MenuItem*, QPointer<QMenu>> menus_;
    std::vector<std::pair<platform::forms::Control*, int>> subscriptions_;
    QPointer<QMenu> lastPopup_;
};

}  // namespace viewer::qt
