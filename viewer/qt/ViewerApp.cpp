#include "viewer/qt/ViewerApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>

#include <cstdlib>

namespace viewer::qt {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

ViewerApp::ViewerApp(ViewerOptions options)
    : options_(std::move(options)), fs_(options_.fs != nullptr ? *options_.fs : platform::FileSystem()) {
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
    while (cursorCounter_ < 0) ShowCursor(true);
    platform::forms::SetTextMeasurer({});
}

ShellServices ViewerApp::MakeServices() {
    platform::ui::IDialogs& dialogs = options_.dialogs != nullptr ? *options_.dialogs : qtDialogs_;
    return ShellServices{
        fs_,
        dialogs,
        clipboard_,
        regional_,
        pictures_,
        [this](std::string_view name) -> std::optional<std::string> {
            // The Windows folder is the emulated one, whatever the host says.
            if (EqualNoCase(name, "windir") || EqualNoCase(name, "SystemRoot")) return options_.windowsFolder;
            if (name.empty() || name.find('=') != std::string_view::npos) return std::nullopt;
            if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
            return std::nullopt;
        },
        [this] {
            if (!options_.programFolder.empty()) return options_.programFolder;
            const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
            return fs_.ToWindows(folder).value_or(std::string());
        },
        [this](bool show) { ShowCursor(show); },
        [this] { EndProgram(); },
        // Lets the window repaint; user input waits, so no second command
        // starts inside the running one.
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
        panes_->Set()};
}

void ViewerApp::ShowCursor(bool show) {
    const bool wasVisible = cursorCounter_ >= 0;
    cursorCounter_ += show ? 1 : -1;
    const bool visible = cursorCounter_ >= 0;
    if (wasVisible && !visible) QApplication::setOverrideCursor(Qt::BlankCursor);
    if (!wasVisible && visible) QApplication::restoreOverrideCursor();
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
    case platform::forms::WindowState::Maximized: window_->showMaximized(); break;
    case platform::forms::WindowState::Minimized: window_->showMinimized(); break;
    case platform::forms::WindowState::Normal: window_->show(); break;
    }
}

}  // namespace viewer::qt
