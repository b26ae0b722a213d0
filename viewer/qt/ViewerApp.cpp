#include "viewer/qt/ViewerApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QScreen>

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
    panes_ = std::make_unique<QtPanes>(fs_);
    root_ = std::make_unique<Application>(MakeServices());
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
                         &paneMaker_};
}

void ViewerApp::Bind(platform::forms::Form& form) {
    Bound bound{&form, std::make_unique<QMainWindow>(), nullptr};
    bound.window->setObjectName(QString::fromStdString(form.Name() + "Window"));
    // Only the main window embeds the pane components.
    FormBinder::PaneWidgets paneWidgets;
    if (&form == &root_->Main()) {
        paneWidgets = [this](std::string_view name) { return panes_->WidgetFor(name); };
    } else {
        // The full-screen windows' own components.
        paneWidgets = [this, &form](std::string_view name) -> QWidget* {
            platform::forms::Control* control = form.Find(name);
            if (auto* pdf = dynamic_cast<platform::forms::OleControl<platform::panes::IPdfControl>*>(control))
                return paneMaker_.WidgetOf(pdf->Object());
            if (auto* flash = dynamic_cast<platform::forms::OleControl<platform::panes::IFlashPlayer>*>(control))
                return paneMaker_.WidgetOf(flash->Object());
            return nullptr;
        };
    }
    bound.binder = std::make_unique<FormBinder>(form, *bound.window, fs_, std::move(paneWidgets));
    if (&form != &root_->Main()) {
        // A secondary window shows and hides with its form.
        QMainWindow* window = bound.window.get();
        if (form.borderless) window->setWindowFlag(Qt::FramelessWindowHint);
        bound.visibility = form.Subscribe([window, &form](platform::forms::Control& c,
                                                          platform::forms::Property property) {
            if (property != platform::forms::Property::Visible) return;
            // A full-screen window takes the whole screen itself, as no window
            // manager may be there to maximize it.
            if (c.Visible() && form.borderless && form.State() == platform::forms::WindowState::Maximized) {
                if (QScreen* screen = window->screen()) window->setGeometry(screen->geometry());
            }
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
