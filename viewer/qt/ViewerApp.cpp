#include "viewer/qt/ViewerApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>

#include "platform/system/LogindPower.h"

namespace viewer::qt {

ViewerApp::ViewerApp(ViewerOptions options)
    : options_(std::move(options)),
      fs_(options_.fs != nullptr ? *options_.fs : platform::FileSystem()),
      env_(fs_),
      starter_(fs_) {
    if (!options_.programFolder.empty()) env_.SetProgramFolder(options_.programFolder);
    // The pointer hides while the program's show/hide count is below zero.
    cursor_.SetObserver([](bool visible) {
        if (visible) QApplication::restoreOverrideCursor();
        else QApplication::setOverrideCursor(Qt::BlankCursor);
    });
    // Auto-sized labels measure their text in the real fonts.
    platform::forms::SetTextMeasurer([](const platform::forms::Font& font, std::string_view text) {
        const QFontMetrics metrics(ToQFont(font));
        const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        return platform::forms::TextExtent{metrics.horizontalAdvance(s), metrics.height()};
    });
    if (options_.power == nullptr) {
        if (platform::RealPowerAllowed()) {
            power_ = std::make_unique<platform::LogindPower>();
        } else {
            auto refusing = std::make_unique<platform::FakePower>();
            refusing->refuse = true;
            power_ = std::move(refusing);
        }
    }
    panes_ = std::make_unique<QtPanes>(fs_);
    root_ = std::make_unique<Application>(MakeServices(), options_.edition);
    Bind(root_->Main());
    root_->onWindowCreated = [this](platform::forms::Form& form) { Bind(form); };
    root_->onWindowClosing = [this](platform::forms::Form& form) { Forget(form); };
    qtDialogs_.SetParent(&Window());
    if (options_.reportMessageBoxes) qtDialogs_.ReportTo(stderr);
    panes_->CD1.SetParent(&Window());
}

ViewerApp::~ViewerApp() {
    root_.reset();
    panes_.reset();
    while (!cursor_.Visible()) cursor_.ShowCursor(true);
    platform::forms::SetTextMeasurer({});
}

ShellServices ViewerApp::MakeServices() {
    platform::ui::IDialogs& dialogs = options_.dialogs != nullptr ? *options_.dialogs : qtDialogs_;
    return ShellServices{fs_,
                         dialogs,
                         clipboard_,
                         regional_,
                         pictures_,
                         env_,
                         cursor_,
                         starter_,
                         [this] { EndProgram(); },
                         // Lets the window repaint; user input waits, so no
                         // second command starts inside the running one.
                         [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
                         panes_->Set(),
                         &screen_,
                         options_.power != nullptr ? options_.power : power_.get(),
                         &systemVersion_,
                         // Waits with the windows repainting, so that a hidden
                         // window has left the screen before it is grabbed.
                         [](int milliseconds) {
                             QEventLoop loop;
                             QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
                             loop.exec(QEventLoop::ExcludeUserInputEvents);
                         }};
}

void ViewerApp::Bind(platform::forms::Form& form) {
    Bound bound{&form, std::make_unique<QMainWindow>(), nullptr};
    bound.window->setObjectName(QString::fromStdString(form.Name() + "Window"));
    // Only the main window embeds the pane components.
    FormBinder::PaneWidgets paneWidgets;
    if (&form == &root_->Main()) paneWidgets = [this](std::string_view name) { return panes_->WidgetFor(name); };
    bound.binder = std::make_unique<FormBinder>(form, *bound.window, fs_, std::move(paneWidgets));
    {
        // A window shows and hides with its form; the main window only once
        // it has started.
        QMainWindow* window = bound.window.get();
        const bool main = &form == &root_->Main();
        bound.visibility = form.Subscribe([this, window, main](platform::forms::Control& c,
                                                               platform::forms::Property property) {
            if (property != platform::forms::Property::Visible || (main && !started_)) return;
            window->setVisible(c.Visible());
        });
    }
    windows_.push_back(std::move(bound));
}

void ViewerApp::Forget(platform::forms::Form& form) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->form != &form) continue;
        if (it->visibility != 0) form.Unsubscribe(it->visibility);
        it->binder.reset();
        it->window.reset();
        windows_.erase(it);
        return;
    }
}

QMainWindow* ViewerApp::WindowOf(std::string_view name) const {
    for (const Bound& bound : windows_) {
        if (bound.form->Name() == name) return bound.window.get();
    }
    return nullptr;
}

void ViewerApp::EndProgram() {
    if (ended_) return;
    ended_ = true;
    if (options_.endProgram) {
        options_.endProgram();
        return;
    }
    if (!windows_.empty()) Window().hide();
    QCoreApplication::exit(0);
}

void ViewerApp::Start() {
    Form1& form = Form();
    form.Load();
    if (ended_) return;
    form.SetVisible(true);
    started_ = true;
    QMainWindow* window = &Window();
    switch (form.State()) {
    case platform::forms::WindowState::Maximized:
        // Without a window manager nobody maximizes: take the screen ourselves.
        // move() places the frame, so the title bar of the restored window
        // stays on the screen; a smaller window scrolls its client area.
        if (QScreen* screen = window->screen()) {
            const QRect available = screen->availableGeometry();
            window->move(available.topLeft());
            window->resize(available.size());
        }
        window->showMaximized();
        break;
    case platform::forms::WindowState::Minimized: window->showMinimized(); break;
    case platform::forms::WindowState::Normal: window->show(); break;
    }
}

}  // namespace viewer::qt
