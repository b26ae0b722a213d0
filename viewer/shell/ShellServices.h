#pragma once
// What the main window needs of the platform, handed in by whoever builds
// it: the front end with real services, a test or a script with fakes.

#include "platform/fs/FileSystem.h"
#include "platform/panes/PaneMaker.h"
#include "platform/panes/PaneSet.h"
#include "platform/system/Cursor.h"
#include "platform/system/Environment.h"
#include "platform/system/Power.h"
#include "platform/system/ProgramStarter.h"
#include "platform/system/SystemVersion.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureDrawing.h"
#include "platform/ui/PictureLoader.h"
#include "platform/ui/Regional.h"
#include "platform/ui/Screen.h"

#include <functional>

namespace viewer {

struct ShellServices {
    platform::IFileSystem& fs;
    platform::ui::IDialogs& dialogs;
    platform::ui::IClipboard& clipboard;
    platform::ui::IRegional& regional;
    platform::ui::IPictureLoader& pictures;
    // "windir" and the program's own folder.
    platform::IEnvironment& env;
    platform::ICursor& cursor;
    platform::IProgramStarter& starter;
    // Ends the program at once.
    std::function<void()> endProgram;
    // Lets the front end handle pending window events; may be empty.
    std::function<void()> doEvents;
    platform::panes::PaneSet panes;
    // The screen the windows stand on, and the drawing of the resize tool;
    // null where the front end has none, and the steps that need them fail.
    platform::ui::IScreen* screen = nullptr;
    platform::ui::IPictureDrawing* drawing = nullptr;
    // The maker of the full-screen document windows' components; null: they
    // show empty.
    platform::panes::IPaneMaker* paneMaker = nullptr;
    // The session manager's power service and the system's version. A
    // missing one fails the step that needs it, as a refusal would; tests
    // and scripts hand in fakes, so nothing there can shut the machine down.
    platform::IPower* power = nullptr;
    const platform::ISystemVersion* systemVersion = nullptr;
    // Waits so many milliseconds while the windows repaint; may be empty.
    std::function<void(int milliseconds)> wait = nullptr;
    // Takes the start-up's restore of the last opened file (its folder, its
    // file list, the file's selection and pane) to run once the window has
    // first painted, so that a big folder does not hold the window back;
    // empty: the restore runs inside the load event.
    std::function<void(std::function<void()> restore)> restoreAfterFirstPaint = nullptr;
};

}  // namespace viewer
