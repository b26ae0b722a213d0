#pragma once
// The viewer program assembled: the platform's real services, the pane
// components, the main window's model and its Qt window, bound together.
// main() runs one; tests run one in-process with a file system and dialogs
// of their own.

#include "platform/fs/FileSystem.h"
#include "platform/system/Cursor.h"
#include "platform/system/Environment.h"
#include "platform/system/ProgramStarter.h"
#include "platform/ui/QtPictureLoader.h"
#include "platform/ui/Regional.h"
#include "viewer/qt/FormBinder.h"
#include "viewer/qt/QtClipboard.h"
#include "viewer/qt/QtDialogs.h"
#include "viewer/qt/QtPanes.h"
#include "viewer/shell/Form1.h"

#include <QMainWindow>

#include <memory>

namespace viewer::qt {

struct ViewerOptions {
    // Null: the process's file system (the drive map of the environment).
    platform::IFileSystem* fs = nullptr;
    // Null: real modal message and input boxes.
    platform::ui::IDialogs* dialogs = nullptr;
    // The program's own folder as a Windows path; empty: the folder of the
    // running executable as the file system names it.
    std::string programFolder;
    // Ends the program; empty: closes the window and leaves the event loop.
    std::function<void()> endProgram;
};

class ViewerApp {
public:
    // Needs a QApplication.
    explicit ViewerApp(ViewerOptions options = {});
    ~ViewerApp();
    ViewerApp(const ViewerApp&) = delete;
    ViewerApp& operator=(const ViewerApp&) = delete;

    // The window's start-up sequence, then the window appears (maximized,
    // as the design wants) unless the start-up ended the program.
    void Start();

    Form1& Form() { return *form_; }
    QMainWindow& Window() { return *window_; }
    FormBinder& Binder() { return *binder_; }
    QtPanes& Panes() { return *panes_; }
    bool Ended() const { return ended_; }
    // Whether the mouse pointer is shown, as the program's show/hide calls left it.
    bool CursorVisible() const { return cursor_.Visible(); }

private:
    ShellServices MakeServices();
    void EndProgram();

    ViewerOptions options_;
    platform::IFileSystem& fs_;
    QtDialogs qtDialogs_;
    QtClipboard clipboard_;
    platform::ui::HostRegional regional_;
    platform::ui::QtPictureLoader pictures_{fs_};
    platform::HostEnvironment env_;
    platform::DisplayCursor cursor_;
    platform::HostProgramStarter starter_;
    std::unique_ptr<QtPanes> panes_;
    std::unique_ptr<Form1> form_;
    std::unique_ptr<QMainWindow> window_;
    std::unique_ptr<FormBinder> binder_;
    bool ended_ = false;
};

}  // namespace viewer::qt
