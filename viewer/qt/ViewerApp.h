#pragma once
// The viewer program assembled: the platform's real services and the pane
// components, handed to the application, whose every window gets a Qt
// window bound to it while it is open. main() runs one; tests run one
// in-process with a file system and dialogs of their own.

#include "platform/fs/FileSystem.h"
#include "platform/system/Cursor.h"
#include "platform/system/Environment.h"
#include "platform/system/Power.h"
#include "platform/system/ProgramStarter.h"
#include "platform/system/SystemVersion.h"
#include "platform/ui/QtPictureDrawing.h"
#include "platform/ui/QtPictureLoader.h"
#include "platform/ui/QtScreen.h"
#include "platform/ui/Regional.h"
#include "viewer/qt/FolderReadAhead.h"
#include "viewer/qt/FormBinder.h"
#include "viewer/qt/QtClipboard.h"
#include "viewer/qt/QtDialogs.h"
#include "viewer/qt/QtPaneMaker.h"
#include "viewer/qt/QtPanes.h"
#include "viewer/panes/DjVuControlHost.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <QEventLoop>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <thread>

namespace viewer::qt {

struct ViewerOptions {
    // Null: the process's file system (the drive map of the environment).
    platform::IFileSystem* fs = nullptr;
    // Null: real modal message and input boxes.
    platform::ui::IDialogs* dialogs = nullptr;
    // The program's own folder as a Windows path; empty: the folder of the
    // running executable as the file system names it.
    std::string programFolder;
    // Plays media without sound (no audio device is opened).
    bool silent = false;
    // Reports every real message box on standard error.
    bool reportMessageBoxes = false;
    // Ends the program; empty: closes the window and leaves the event loop.
    std::function<void()> endProgram;
    // Null: the session manager's power service where a real run allows it
    // (see RealPowerAllowed), otherwise one that refuses every request.
    platform::IPower* power = nullptr;
    // Which of the two programs runs.
    Edition edition = Edition::Full;
    // Reads the folder setting.ini remembers on a thread of its own while
    // the program gets ready, so that the start-up's restore finds it read
    // and a big folder does not hold up the first paint. The file system
    // must then answer calls from two threads at once (the host one does).
    bool readFoldersAhead = false;
    // Loads the media library on a thread of its own once the start-up is
    // over, so that the first media file does not wait for it.
    bool preloadMedia = false;
};

class ViewerApp {
public:
    // Needs a QApplication.
    explicit ViewerApp(ViewerOptions options = {});
    ~ViewerApp();
    ViewerApp(const ViewerApp&) = delete;
    ViewerApp& operator=(const ViewerApp&) = delete;

    // The window's start-up sequence, then the window appears (maximized,
    // as the design wants) unless the start-up ended the program. The
    // restore of the last opened file runs once the window has painted and
    // the remembered folder is read (the window repaints meanwhile, user
    // input waits); Start returns when it is done.
    void Start();

    Application& Root() { return *root_; }
    Form1& Form() { return root_->Main(); }
    QMainWindow& Window() { return *windows_.front().window; }
    FormBinder& Binder() { return *windows_.front().binder; }
    // The Qt window of an open window of the program, or null.
    QMainWindow* WindowOf(std::string_view name) const;
    QtPanes& Panes() { return *panes_; }
    bool Ended() const { return ended_; }
    // Whether the mouse pointer is shown, as the program's show/hide calls left it.
    bool CursorVisible() const { return cursor_.Visible(); }

private:
    // The Qt side of one open window.
    struct Bound {
        platform::forms::Form* form;
        std::unique_ptr<QMainWindow> window;
        std::unique_ptr<FormBinder> binder;
        int visibility = 0;  // subscription that shows and hides the window
    };

    ShellServices MakeServices();
    // The pane components, the DjVu pane being the real control when it could be made.
    platform::panes::PaneSet PaneComponents();
    void EndProgram();
    void Bind(platform::forms::Form& form);
    void Forget(platform::forms::Form& form);
    FormBinder* BinderOf(const QMainWindow* window) const;
    // The reading of the folder setting.ini remembers, started now; null
    // when the file names no folder that exists.
    std::unique_ptr<BackgroundFolderReading> ReadRememberedFolder();
    // Turns the event loop (user input waiting) until the main window has
    // painted once and the remembered folder is read; false when the
    // program ended or the event loop was told to quit meanwhile.
    bool WaitForFirstPaint();
    // The start-up's restore, run after the first paint.
    void Restore();

    ViewerOptions options_;
    platform::IFileSystem& fs_;
    QtDialogs qtDialogs_;
    QtClipboard clipboard_;
    platform::ui::HostRegional regional_;
    platform::ui::QtPictureLoader pictures_{fs_};
    platform::ui::QtPictureDrawing drawing_{fs_};
    platform::HostEnvironment env_;
    platform::DisplayCursor cursor_;
    platform::HostProgramStarter starter_;
    platform::ui::QtScreen screen_;
    platform::HostSystemVersion systemVersion_;
    std::unique_ptr<platform::IPower> power_;
    std::unique_ptr<QtPanes> panes_;
    // The DjVu pane's control, made when the first document is shown; the program holds it.
    std::unique_ptr<platform::panes::IDjVuControl> djvu_;
    QtPaneMaker paneMaker_{fs_};
    std::unique_ptr<Application> root_;
    std::vector<Bound> windows_;  // the main window first
    bool ended_ = false;
    bool started_ = false;  // the main window has been shown
    std::unique_ptr<BackgroundFolderReading> rememberedFolder_;
    std::function<void()> pendingRestore_;  // the load event's restore, waiting for the first paint
    QEventLoop* startWait_ = nullptr;       // the loop WaitForFirstPaint turns, while it does
    std::thread mediaPreload_;
};

}  // namespace viewer::qt
