// The drive, folder and file lists of the left-hand column.

#include "viewer/shell/Form1.h"

#include "kernel/LetterCase.h"
#include "viewer/shell/Step.h"
#include "viewer/shell/TextRules.h"

namespace viewer {

using forms::MouseButton;
using platform::FsError;

// The lists

void Form1::Drive1_Change() {
    const std::string entry = Drive1.Drive();
    // The reduced program keeps the entry's letter case and has no
    // drive-type line.
    const bool reduced = traits_.edition == Edition::Reduced;
    if (Dir1.SetPath(reduced ? entry : kernel::ToUpper(entry)) != FsError::None) {
        // A drive that cannot be opened: back to the folder list's drive.
        Step([&] { return Drive1.SetDrive(Dir1.Path()) == FsError::None; });
        return;
    }
    Refresh();
    if (reduced) return;
    Step([&] {
        // The type of the drive the entry names, asked for at its root.
        const char letter = forms::DriveLetterOf(entry);
        if (letter == 0) return false;
        switch (services_.fs.GetDriveType(std::string(1, letter) + ":\\")) {
        case platform::DriveType::NoRootDir: Label8.SetCaption("Не существует"); break;
        case platform::DriveType::Removable: Label8.SetCaption("Сменный диск"); break;
        case platform::DriveType::Fixed: Label8.SetCaption("Локальный диск"); break;
        case platform::DriveType::CdRom: Label8.SetCaption("CD-ROM"); break;
        default: break;  // other types keep the previous text
        }
        return true;
    });
}

void Form1::Dir1_Change() {
    Step([&] { return File1.SetPath(Dir1.Path()) == FsError::None; });
    if (traits_.edition == Edition::Reduced) return;  // the drive list stays
    Step([&] { return Drive1.SetDrive(Dir1.Path()) == FsError::None; });
}

void Form1::Dir1_Click() { File1.SetPattern("*"); }

void Form1::Dir1_MouseUp(MouseButton button) {
    if (button == MouseButton::Right && traits_.edition == Edition::Full) PopupMenu(direc);
}

void Form1::File1_Click() {
    if (traits_.edition == Edition::Reduced) ReducedFileSelection();
    else FileSelection();
}

void Form1::File1_MouseUp(MouseButton button) {
    if (button == MouseButton::Right && !File1.FileName().empty() && traits_.edition == Edition::Full)
        PopupMenu(failik);
}

}  // namespace viewer
