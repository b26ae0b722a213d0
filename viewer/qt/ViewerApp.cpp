#include "viewer/qt/ViewerApp.h"

#include "viewer/qt/QtDjVuPane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>

#include <utility>

#include "kernel/WindowsPathRules.h"
#include "platform/media/MpvPlayer.h"
#include "platform/system/LogindPower.h"
#include "viewer/shell/TextRules.h"
#include "platform/ui/ClipboardService.h"

namespace viewer::qt {

namespace {

// The DjVu pane's control, made the first time a document is shown: the
// control library and its plug-in load then rather than at start, for a
// pane most sessions never show. Until then, and for good when the control
// cannot be had, the pane keeps the address it is given and shows nothing.
class LazyDjVuControl final : public platform::panes::IDjVuControl {
public:
    using Make = std::function<std::unique_ptr<DjVuControlHost>()>;
    explicit LazyDjVuControl(Make make) : make_(std::move(make)) {}

    std::optional<std::string> SRC() const override { return host_ ? host_->SRC() : src_; }
    bool SetSRC(const std::string& src) override {
        if (make_) std::exchange(make_, nullptr)().swap(host_);
        if (host_) return host_->SetSRC(src);
        src_ = src;
        return true;
    }

private:
    Make make_;  // empty once used
    std::unique_ptr<DjVuControlHost> host_;
    std::string src_;
};

}  // namespace

ViewerApp::ViewerApp(ViewerOptions options)
    : options_(std::move(options)),
      fs_(options_.fs != nullptr ? *options_.fs : platform::FileSystem()),
      env_(fs_),
      starter_(fs_) {
    if (!options_.programFolder.empty()) env_.SetProgramFolder(options_.programFolder);
    if (options_.readFoldersAhead) rememberedFolder_ = ReadRememberedFolder();
    // Plug-ins of the DjVu control copy their text to the same clipboard.
    platform::ui::SetSystemClipboard(&clipboard_);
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
    panes_ = std::make_unique<QtPanes>(fs_, options_.silent ? "null" : "");
    SetDocumentSound(!options_.silent);
    djvu_ = std::make_unique<LazyDjVuControl>([this] {
        return HostDjVuControl(panes_->WidgetFor("DjVu1"), options_.dialogs != nullptr
                                                               ? *options_.dialogs
                                                               : static_cast<platform::ui::IDialogs&>(qtDialogs_));
    });
    root_ = std::make_unique<Application>(MakeServices(), options_.edition);
    Bind(root_->Main());
    root_->onWindowCreated = [this](platform::forms::Form& form) { Bind(form); };
    root_->onWindowClosing = [this](platform::forms::Form& form) { Forget(form); };
    qtDialogs_.SetParent(&Window());
    screen_.SetWindow(&Window());
    if (options_.reportMessageBoxes) qtDialogs_.ReportTo(stderr);
    panes_->CD1.SetParent(&Window());
}

ViewerApp::~ViewerApp() {
    if (mediaPreload_.joinable()) mediaPreload_.join();
    root_.reset();
    djvu_.reset();
    // The windows closed above are deleted now, not by an event loop that
    // may never run again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panes_.reset();
    while (!cursor_.Visible()) cursor_.ShowCursor(true);
    platform::forms::SetTextMeasurer({});
    if (platform::ui::SystemClipboard() == &clipboard_) platform::ui::SetSystemClipboard(nullptr);
}

ShellServices ViewerApp::MakeServices() {
    platform::ui::IDialogs& dialogs = options_.dialogs != nullptr ? *options_.dialogs : qtDialogs_;
    ShellServices services{fs_,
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
                           PaneComponents(),
                           &screen_,
                           &drawing_,
                           &paneMaker_,
                           options_.power != nullptr ? options_.power : power_.get(),
                           &systemVersion_,
                           // Waits with the windows repainting, so that a hidden
                           // window has left the screen before it is grabbed.
                           [](int milliseconds) {
                               QEventLoop loop;
                               QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
                               loop.exec(QEventLoop::ExcludeUserInputEvents);
                           }};
    services.restoreAfterFirstPaint = [this](std::function<void()> restore) { pendingRestore_ = std::move(restore); };
    return services;
}

platform::panes::PaneSet ViewerApp::PaneComponents() {
    platform::panes::PaneSet set = panes_->Set();
    set.DjVu1 = djvu_.get();
    return set;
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
    // A window that measures in twips is drawn at the screen's twips per pixel.
    const int unitsPerPixel = form.scaleMode == 1 ? screen_.Metrics().twipsPerPixelX : 1;
    bound.binder = std::make_unique<FormBinder>(form, *bound.window, fs_, std::move(paneWidgets), unitsPerPixel);
    if (&form != &root_->Main()) {
        QMainWindow* window = bound.window.get();
        if (form.borderless) {
            // No frame, and no entry in the task bar.
            window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        }
        // A secondary window shows and hides with its form; a maximized
        // borderless one covers the whole screen the main window is on.
        bound.visibility = form.Subscribe([this, window](platform::forms::Control& c, platform::forms::Property property) {
            if (property != platform::forms::Property::Visible) return;
            auto& shown = static_cast<platform::forms::Form&>(c);
            if (!shown.Visible()) {
                window->hide();
                return;
            }
            if (shown.borderless && shown.State() == platform::forms::WindowState::Maximized) {
                if (QScreen* screen = Window().screen()) {
                    window->setScreen(screen);
                    window->setGeometry(screen->geometry());
                }
                window->showFullScreen();
                window->activateWindow();
                window->raise();
                if (FormBinder* binder = BinderOf(window)) binder->ClientArea()->setFocus();
            } else {
                window->show();
            }
        });
    } else {
        // The main window shows and hides with its form once it has started.
        QMainWindow* window = bound.window.get();
        bound.visibility = form.Subscribe([this, window](platform::forms::Control& c,
                                                         platform::forms::Property property) {
            if (property != platform::forms::Property::Visible || !started_) return;
            window->setVisible(c.Visible());
        });
    }
    windows_.push_back(std::move(bound));
}

FormBinder* ViewerApp::BinderOf(const QMainWindow* window) const {
    for (const Bound& bound : windows_) {
        if (bound.window.get() == window) return bound.binder.get();
    }
    return nullptr;
}

void ViewerApp::Forget(platform::forms::Form& form) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->form != &form) continue;
        if (it->visibility != 0) form.Unsubscribe(it->visibility);
        // A window may close from inside one of its own events (a click on
        // the full-screen picture): it lets go of the form at once and is
        // deleted once the event is over.
        it->binder->Detach();
        it->window->hide();
        it->binder.release()->deleteLater();
        it->window.release()->deleteLater();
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
    // A start-up still waiting for its first paint gives up its restore.
    if (startWait_ != nullptr) startWait_->quit();
    if (options_.endProgram) {
        options_.endProgram();
        return;
    }
    if (!windows_.empty()) Window().hide();
    QCoreApplication::exit(0);
}

std::unique_ptr<BackgroundFolderReading> ViewerApp::ReadRememberedFolder() {
    if (!TraitsOf(options_.edition).remembersLastFile) return nullptr;
    // The restore reads these lines again; here they only say which folder
    // it will go to.
    const std::string settings = kernel::JoinWindowsPath(env_.ProgramFolder(), kSettingsFileName);
    const std::optional<std::string> content = fs_.ReadHead(settings, 4 * kMaxSettingsLine);
    if (!content) return nullptr;
    const SettingsLines lines = ParseSettings(*content);
    if (!lines.complete) return nullptr;
    const platform::forms::DirListBox probe("Dir1", fs_);
    const std::optional<std::string> folder = probe.FolderFor(lines.folder);
    if (!folder) return nullptr;
    return std::make_unique<BackgroundFolderReading>(fs_, *folder);
}

void ViewerApp::Start() {
    Form1& form = Form();
    {
        // The start-up's steps share their readings.
        platform::forms::FolderReadingScope startUp;
        form.Load();
    }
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
    if (pendingRestore_) Restore();
    if (options_.preloadMedia && !ended_) {
        // At the normal priority: the loading holds the dynamic loader's
        // lock, which the window's thread may wait for.
        mediaPreload_ = std::thread([] { platform::media::PreloadMpv(); });
    }
}

namespace {

// Notes the first paint of any widget of a window.
class PaintWatch final : public QObject {
public:
    PaintWatch(const QWidget& window, std::function<void()> painted)
        : window_(window), painted_(std::move(painted)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && painted_) {
            if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->window() == &window_) {
                // Told once the paint is over and on the screen.
                QMetaObject::invokeMethod(this, std::exchange(painted_, nullptr), Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    const QWidget& window_;
    std::function<void()> painted_;
};

// The longest the restore waits for a window that never paints (one
// shown minimized, or a screen that never exposes it).
constexpr int kLongestWaitForPaintMs = 1000;

}  // namespace

bool ViewerApp::WaitForFirstPaint() {
    QMainWindow& window = Window();
    bool painted = !window.isVisible() || window.isMinimized();
    bool read = !rememberedFolder_ || rememberedFolder_->Finished();
    if (painted && read) return true;
    QEventLoop loop;
    const auto check = [&] {
        if (painted && read) loop.quit();
    };
    PaintWatch watch(window, [&] {
        painted = true;
        check();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, [&] {
        painted = true;
        check();
    });
    giveUp.start(kLongestWaitForPaintMs);
    if (rememberedFolder_) {
        rememberedFolder_->WhenRead(&loop, [&] {
            read = true;
            check();
        });
    }
    startWait_ = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    startWait_ = nullptr;
    if (rememberedFolder_) rememberedFolder_->WhenRead(nullptr, {});
    return painted && read && !ended_;
}

void ViewerApp::Restore() {
    std::function<void()> restore = std::exchange(pendingRestore_, nullptr);
    if (!WaitForFirstPaint()) return;
    // The restore's steps share their readings, the remembered folder's
    // made ahead among them.
    platform::forms::FolderReadingScope restoring;
    if (rememberedFolder_) {
        platform::forms::AdoptReading(fs_, rememberedFolder_->Folder(), rememberedFolder_->Take());
        rememberedFolder_.reset();
    }
    restore();
}

}  // namespace viewer::qt
