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
    if (Dir1.SetPath(kernel::ToUpper(entry)) != FsError::None) {
        // A drive that cannot be opened: back to the folder list's drive.
        Step([&] { return Drive1.SetDrive(Dir1.Path()) == FsError::None; });
        return;
    }
    Refresh();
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
    Step([&] { return Drive1.SetDrive(Dir1.Path()) == FsError::None; });
}

void Form1::Dir1_Click() { File1.SetPattern("*"); }

void Form1::Dir1_MouseUp(MouseButton button) {
    if (button == MouseButton::Right) PopupMenu(direc);
}

void Form1::File1_Click() { FileSelection(); }

void Form1::File1_MouseUp(MouseButton button) {
    if (button == MouseButton::Right && !File1.FileName().empty()) PopupMenu(failik);
}

}  // namespace viewer
