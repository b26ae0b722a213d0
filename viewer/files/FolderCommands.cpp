// The "Папка" menu, popped up over the folder list: open the folder in the
// shell, delete, rename, create a subfolder, copy the folder's path.

#include "viewer/shell/Form1.h"

#include "kernel/WindowsPathRules.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

using platform::FsError;
using platform::ui::MsgBoxButtons;
using platform::ui::MsgBoxIcon;
using platform::ui::MsgBoxResult;

constexpr std::string_view kBadFolderName = "Неверное имя папки!";
constexpr std::string_view kNewFolderFailed = "Ошибка!!!";

}  // namespace

void Form1::direcOpen_Click() {
    Step([&] { return OpenInShell(Dir1.Path()); });
}

// Delete: only an empty folder goes, and for good. The list then shows the
// folder's parent, since the folder it showed is gone.
void Form1::direcDel_Click() {
    const std::string folder = Dir1.Path();
    const MsgBoxResult answer = services_.dialogs.MessageBox(
        {"Вы уверены, что хотите удалит папку " + folder + " без перемещения ее в корзину (тоесть навсегда!)?",
         "Уверены?", MsgBoxButtons::YesNo, MsgBoxIcon::None});
    bool removed = false;
    if (answer == MsgBoxResult::Yes) removed = Step([&] { return bool(services_.fs.RemoveFolder(folder)); });
    Step([&] {
        if (removed) return Dir1.SetPath(std::string(kernel::SplitWindowsPath(folder).folder)) == FsError::None;
        Dir1.Refresh();
        return true;
    });
}

// Rename: the answer is the folder's new full path on the same drive. The
// lists follow the folder to its new name.
void Form1::direcRen_Click() {
    const std::string folder = Dir1.Path();
    const auto fail = [&] {
        services_.dialogs.MessageBox({std::string(kBadFolderName), "", MsgBoxButtons::Ok, MsgBoxIcon::Critical});
    };
    const std::string answer =
        services_.dialogs.InputBox({"Переименовать в ", "Rename...", folder}).value_or(std::string());
    // A path without a drive, or on another drive, would move the folder
    // somewhere the user did not look: refused like any bad name.
    const char drive = kernel::DriveLetterOf(answer);
    if (answer.empty() || drive == 0 || drive != kernel::DriveLetterOf(folder) ||
        !Step([&] { return bool(services_.fs.Move(folder, answer)); })) {
        fail();
        return;
    }
    Step([&] {
        File1.Refresh();
        return true;
    });
    if (!Step([&] { return Dir1.SetPath(answer) == FsError::None; })) fail();
}

// New subfolder of the folder list's folder.
void Form1::direcNew_Click() {
    std::optional<std::string> answer = services_.dialogs.InputBox({"Имя папки", "Новая папка", "Новая папка"});
    const bool created = answer && !answer->empty() && Step([&] {
        return bool(services_.fs.CreateFolder(kernel::JoinWindowsPath(Dir1.Path(), *answer)));
    });
    if (!created) Tell(std::string(kNewFolderFailed));
    Step([&] {
        Dir1.Refresh();
        return true;
    });
}

void Form1::direcCopy_Click() {
    Step([&] {
        services_.clipboard.SetText(Dir1.Path());
        return true;
    });
}

}  // namespace viewer
