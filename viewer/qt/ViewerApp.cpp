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
    form_ = std::make_unique<Form1>(MakeServices());
    window_ = std::make_unique<QMainWindow>();
    window_->setObjectName("Form1Window");
    binder_ = std::make_unique<FormBinder>(*form_, *window_, fs_,
                                           [this](std::string_view name) { return panes_->WidgetFor(name); });
    qtDialogs_.SetParent(window_.get());
    panes_->CD1.SetParent(window_.get());
}

ViewerApp::~ViewerApp() {
    binder_.reset();
    window_.reset();
    form_.reset();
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
                         panes_->Set()};
}

void ViewerApp::EndProgram() {
    if (ended_) return;
    ended_ = true;
    if (options_.endProgram) {
        options_.endProgram();
        return;
    }
    if (window_) window_->hide();
    QCoreApplication::exit(0);
}

void ViewerApp::Start() {
    form_->Load();
    if (ended_) return;
    form_->SetVisible(true);
    switch (form_->State()) {
    case platform::forms::WindowState::Maximized:
        // Without a window manager nobody maximizes: take the screen ourselves.
        if (QScreen* screen = window_->screen()) window_->setGeometry(screen->availableGeometry());
        window_->showMaximized();
        break;
    case platform::forms::WindowState::Minimized: window_->showMinimized(); break;
    case platform::forms::WindowState::Normal: window_->show(); break;
    }
}

}  // namespace viewer::qt
