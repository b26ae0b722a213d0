#pragma once
// What the main window needs of the platform, handed in by whoever builds
// it: the front end with real services, a test or a script with fakes.

#include "platform/fs/FileSystem.h"
#include "platform/panes/PaneSet.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureLoader.h"
#include "platform/ui/Regional.h"

#include <functional>

namespace viewer {

struct ShellServices {
    platform::IFileSystem& fs;
    platform::ui::IDialogs& dialogs;
    platform::ui::IClipboard& clipboard;
    platform::ui::IRegional& regional;
    platform::ui::IPictureLoader& pictures;
    // An environment variable ("windir"); empty when unset.
    std::function<std::optional<std::string>(std::string_view name)> getEnv;
    // The program's own folder as a Windows path ("C:\Program Files\Viewer").
    std::function<std::string()> programFolder;
    // ShowCursor: true shows the mouse pointer again.
    std::function<void(bool show)> showCursor;
    // Ends the program at once.
    std::function<void()> endProgram;
    // Lets the front end handle pending window events; may be empty.
    std::function<void()> doEvents;
    platform::panes::PaneSet panes;
};

}  // namespace viewer
