#pragma once
// Runs a scenario against the viewer's model with scriptable fakes: one
// command a line, '#' starts a comment. See README.md beside this file.

#include "platform/fs/DriveMap.h"
#include "platform/gdi/Bitmap.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/panes/FakePanes.h"
#include "platform/system/Cursor.h"
#include "platform/system/Environment.h"
#include "platform/system/Power.h"
#include "platform/system/ProgramStarter.h"
#include "platform/system/SystemVersion.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtPictureDrawing.h"
#include "platform/ui/QtPictureLoader.h"
#include "platform/ui/Regional.h"
#include "platform/window/Window.h"
#include "viewer/panes/DjVuControlHost.h"
#include "platform/ui/Screen.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>

namespace viewer::script {

// The lines of a message box's text, as expect-box and expect-line match
// them: a line ends at CR LF (how the viewer's boxes break their lines), at
// LF or at a lone CR, and the line end is not part of the line.
std::vector<std::string> MessageLines(std::string_view text);

class ScriptRunner {
public:
    struct Options {
        bool reduced = false;
        std::filesystem::path scriptDir;  // $SCRIPTDIR
        std::filesystem::path scratch;    // $SCRATCH, a folder the run may write
        std::filesystem::path defaultProgramFolder;  // where the program lies when no progdir is given
    };

    ScriptRunner(Options options, std::ostream& out);
    ~ScriptRunner();

    // Runs every line; returns the number of failed expectations and errors.
    void RunText(std::string_view text);
    int passed() const { return passed_; }
    // The running program; null before start.
    Application* Root() const { return root_.get(); }
    int failed() const { return failed_; }

private:
    void RunLine(std::string_view line);
    void Fail(const std::string& message);
    void Check(bool ok, const std::string& what);

    // Set-up
    void Drive(std::string_view args);
    void Start();
    // Names
    forms::Form* FindWindow(std::string_view name) const;
    forms::Control* FindControl(std::string_view name) const;
    // Splits "WINDOW.CONTROL.PROPERTY" / "CONTROL.PROPERTY" / "WINDOW.PROPERTY".
    bool Resolve(std::string_view ref, forms::Control** control, std::string* property) const;
    std::optional<std::string> Read(std::string_view ref, std::string* error) const;
    // Actions
    void Click(std::string_view args, bool twice);
    void Set(std::string_view args);
    void Mouse(std::string_view args);
    void Key(std::string_view args, bool release);
    void Tick(std::string_view args);
    void Player(std::string_view args);
    void Expect(std::string_view args);
    void ExpectBox(std::string_view text, bool firstLine);
    void ExpectStarted(std::string_view text);
    void ExpectFile(std::string_view args);
    // The DjVu pane's picture: one pixel, and the box its ink covers inside its border.
    void ExpectPixel(std::string_view args);
    void ExpectInk(std::string_view args);
    // Looks at the DjVu pane until `holds` is true of what it shows, or a
    // few seconds have passed; false when the pane has no window.
    bool LookAtPane(const std::function<bool(const platform::Bitmap&)>& holds);
    // Sets up the real DjVu control in a window of the main form's size.
    void HostDjVuControl();
    void Dump();
    std::string WindowsPathOf(std::string_view hostOrWindows) const;

    Options options_;
    std::ostream& out_;
    int lineNumber_ = 0;
    int passed_ = 0;
    int failed_ = 0;

    // Set-up collected before start.
    std::vector<platform::DriveEntry> drives_;
    std::optional<std::filesystem::path> programFolder_;
    platform::FakeEnvironment env_;
    // Default values of registry keys (full key paths), written into the
    // run's registry at start.
    std::vector<std::pair<std::string, std::string>> registryValues_;

    // The running program.
    std::unique_ptr<platform::IFileSystem> fs_;
    bool processFilesSet_ = false;   // the process's file system is the run's
    platform::ui::FakeDialogs dialogs_;
    platform::ui::FakeClipboard clipboard_;
    platform::panes::FakePaneMaker paneMaker_;
    platform::ui::FakeRegional regional_;
    std::unique_ptr<platform::ui::QtPictureLoader> pictures_;
    std::unique_ptr<platform::ui::QtPictureDrawing> drawing_;
    platform::ui::FakeScreen screen_;
    platform::panes::FakePanes panes_;
    platform::FakeCursor cursor_;
    platform::FakeProgramStarter starter_;
    platform::FakePower power_;  // never the real one: a script must not end the machine
    platform::FakeSystemVersion systemVersion_;
    std::vector<int> waits_;
    bool ended_ = false;
    // The main window's own window and the DjVu control in it; the program
    // holds the control, so it is made before and dropped after the program.
    platform::HWND formWindow_ = nullptr;
    std::unique_ptr<viewer::DjVuControlHost> djvu_;
    std::unique_ptr<Application> root_;

    // Message boxes already matched by expect-box, and the lines of the
    // box being matched.
    std::size_t boxesSeen_ = 0;
    std::vector<std::string> boxLines_;
    std::size_t boxLine_ = 0;
    std::size_t startedSeen_ = 0;
};

}  // namespace viewer::script
