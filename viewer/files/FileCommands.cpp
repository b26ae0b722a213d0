// The commands of the "Файл" menu and the two buttons under the folder
// list that act on the selected file: new file, rename, save a copy,
// delete, file information, open with the shell, copy the path. Each step
// runs on its own; a failing step is skipped without a word unless a
// message is named for it.

#include "viewer/shell/Form1.h"

#include "kernel/WindowsPathRules.h"
#include "viewer/shell/SizeText.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr std::string_view kNoFileSelected = "Вы не выбрали файл!";
constexpr std::string_view kDeleteTitle = "Вы уверены?";
// Two spaces before the name, as the question has always shown it.
constexpr std::string_view kDeleteQuestion = "Вы действительно хотите БЕЗ перемещения в корзину удалить файл  ";
constexpr std::string_view kRenamePrompt = "Переименовать в ";
constexpr std::string_view kRenameTitle = "Rename...";
constexpr int kPlayerShownHeight = 10;

using platform::ui::MessageBoxRequest;
using platform::ui::MsgBoxButtons;
using platform::ui::MsgBoxResult;

}  // namespace

// New file: an empty file where the Save As dialog says. A cancelled dialog
// creates and empties nothing, whatever name the dialog still holds.
void Form1::failik2_Click() {
    bool chosen = false;
    Step([&] {
        if (CD1.Object() == nullptr) return false;
        CD1.Object()->SetInitDir(Dir1.Path());
        chosen = CD1.Object()->ShowSave();
        return chosen;
    });
    if (chosen) Step([&] { return bool(services_.fs.WriteAll(CD1.Object()->FileName(), "")); });
    Step([&] {
        File1.Refresh();
        return true;
    });
}

void Form1::failik1_Click() { RenameFile(); }

void Form1::Command7_Click() { RenameFile(); }

// Rename: the file at the path label goes to the folder list's folder under
// the typed name. The path label keeps the old name.
void Form1::RenameFile() {
    if (File1.FileName().empty()) {
        Tell(std::string(kNoFileSelected));
        return;
    }
    std::string answer;
    Step([&] {
        answer = services_.dialogs
                     .InputBox({std::string(kRenamePrompt), std::string(kRenameTitle), File1.FileName()})
                     .value_or(std::string());
        return true;
    });
    // An empty answer names the folder itself: nothing to rename to.
    if (!answer.empty()) {
        Step([&] {
            return bool(services_.fs.Move(Label1.Caption(), kernel::JoinWindowsPath(Dir1.Path(), answer)));
        });
    }
    Step([&] {
        File1.Refresh();
        return true;
    });
}

// Save a copy: the file at the path label copied where the Save As dialog
// says, over an existing file. A cancelled dialog copies nothing.
void Form1::failik4_Click() {
    if (File1.FileName().empty()) {
        Tell(std::string(kNoFileSelected));
        return;
    }
    bool chosen = false;
    Step([&] {
        if (CD1.Object() == nullptr) return false;
        CD1.Object()->SetFileName(Label1.Caption());
        chosen = CD1.Object()->ShowSave();
        return chosen;
    });
    if (chosen) {
        Step([&] {
            const std::string source = Label1.Caption();
            const std::string target = CD1.Object()->FileName();
            // A file copied onto itself would only risk its bytes.
            const std::optional<std::string> from = services_.fs.Canonical(source);
            if (from && from == services_.fs.Canonical(target)) return false;
            return bool(services_.fs.CopyFile(source, target, false));
        });
    }
    Step([&] {
        File1.Refresh();
        return true;
    });
}

void Form1::failikDel_Click() { DeleteFile(); }

void Form1::Command3_Click() { DeleteFile(); }

// Delete: asks about the file at the path label, which is the file that
// goes, and deletes it for good after the player let go of it.
void Form1::DeleteFile() {
    if (File1.FileName().empty()) {
        Tell(std::string(kNoFileSelected));
        return;
    }
    const std::string path = Label1.Caption();
    const std::string name(kernel::SplitWindowsPath(path).name);
    const MsgBoxResult answer = services_.dialogs.MessageBox(
        {std::string(kDeleteQuestion) + name + "?", std::string(kDeleteTitle), MsgBoxButtons::OkCancel,
         platform::ui::MsgBoxIcon::None});
    if (answer != MsgBoxResult::Ok) return;
    // The reduced program deletes without asking the player to let go.
    if (traits_.edition == Edition::Full)
        Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(""); });
    Step([&] { return bool(services_.fs.DeleteFile(path)); });
    Step([&] {
        File1.Refresh();
        return true;
    });
}

// File information: path, size and the resolution text (or the player's bit
// rate while the player shows).
void Form1::failikInfo_Click() {
    Step([&] {
        if (!MM1.Visible() || MM1.Height() <= kPlayerShownHeight || MM1.Object() == nullptr) return true;
        std::optional<std::int32_t> bitRate = MM1.Object()->BitRate();
        if (!bitRate) return false;
        resolutionText_ = std::to_string(*bitRate / 1000) + " кбит/с";
        return true;
    });
    if (File1.FileName().empty()) {
        Tell("Путь: " + Dir1.Path());
        return;
    }
    Step([&] {
        std::optional<std::uint64_t> length = services_.fs.FileLength(Label1.Caption());
        if (!length) return false;
        std::optional<std::string> size = SizeText(*length, services_.regional.DecimalSeparator());
        if (!size) return false;
        Tell("Файл: " + Label1.Caption() + "\r\nРазмер файла: " + *size + "\r\n" + resolutionText_);
        return true;
    });
}

bool Form1::OpenInShell(const std::string& path) {
    const std::string windir = services_.env.Get("windir").value_or(std::string());
    return bool(services_.starter.Start(windir + "\\explorer.exe " + path, platform::WindowStyle::NormalFocus));
}

void Form1::failikExplorer_Click() {
    if (File1.FileName().empty()) {
        Tell(std::string(kNoFileSelected));
        return;
    }
    Step([&] { return OpenInShell(Label1.Caption()); });
}

void Form1::failikCopyPath_Click() {
    Step([&] {
        services_.clipboard.SetText(Label1.Caption());
        return true;
    });
}

}  // namespace viewer
