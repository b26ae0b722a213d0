// The main window's start-up (the clock, the background picture, the
// support components, the last opened file) and the end of the program.

#include "viewer/shell/Form1.h"

#include "kernel/WindowsPathRules.h"
#include "platform/forms/FolderReading.h"
#include "viewer/shell/Step.h"
#include "viewer/shell/TextRules.h"

namespace viewer {

using platform::FsError;

// Start-up and shut-down

void Form1::Form_Load() {
    pic.SetEnabled(false);
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetVolume(100); });
    Step([&] {
        std::string background = kernel::JoinWindowsPath(services_.env.ProgramFolder(), kBackgroundFileName);
        if (!services_.fs.FileExists(background) || !services_.pictures.Probe(background)) return false;
        SetPicture(background);
        return true;
    });
    Step([&] {
        platform::ui::LocalDateTime now = services_.regional.Now();
        Label2.SetCaption(services_.regional.FormatDate(now));
        Label3.SetCaption(services_.regional.FormatTime(now));
        return true;
    });
    if (!CopyComponents()) return;
    if (!traits_.remembersLastFile) return;
    auto restore = [this] {
        RestoreLastFile();
        Drive1_Change();
    };
    if (services_.restoreAfterFirstPaint) services_.restoreAfterFirstPaint(std::move(restore));
    else restore();
}

bool Form1::CopyComponents() {
    const std::string windir = services_.env.Get("windir").value_or(std::string());
    const std::string programFolder = services_.env.ProgramFolder();
    for (std::string_view component : traits_.components) {
        const std::string target = windir + "\\system32\\" + std::string(component);
        if (services_.fs.FileExists(target)) continue;
        const std::string source = kernel::JoinWindowsPath(programFolder, component);
        const bool copied = Step([&] { return bool(services_.fs.CopyFile(source, target, false)); });
        if (!copied) {
            services_.dialogs.MessageBox({std::string(component), "", platform::ui::MsgBoxButtons::Ok,
                                          platform::ui::MsgBoxIcon::None});
            return false;
        }
    }
    return true;
}

void Form1::EndProgram() {
    if (ended_) return;
    ended_ = true;
    if (services_.endProgram) services_.endProgram();
}

void Form1::Form_Unload() { EndProgram(); }

void Form1::Form_Terminate() {
    Step([&] {
        services_.cursor.ShowCursor(true);
        return true;
    });
    Unload();
    EndProgram();
}

// The last opened file

void Form1::SettingsError() {
    services_.dialogs.MessageBox({std::string(kSettingsError), "", platform::ui::MsgBoxButtons::Ok,
                                  platform::ui::MsgBoxIcon::Critical});
}

void Form1::RestoreLastFile() {
    // The folder, the remembered file and then every file come from one
    // reading of the folder.
    forms::FolderReadingScope oneReading;
    // Each failing step tells the user and the next step runs.
    std::optional<std::string> content;
    // Three lines are all that is read: a huge or endless file costs no more.
    if (!Step([&] { return (content = services_.fs.ReadHead(SettingsPath(), 4 * kMaxSettingsLine)).has_value(); }))
        SettingsError();
    SettingsLines lines;
    if (!Step([&] {
            if (!content) return false;
            lines = ParseSettings(*content);
            return lines.complete;
        }))
        SettingsError();
    if (!Step([&] { return Drive1.SetDrive(lines.drive) == FsError::None; })) SettingsError();
    if (!Step([&] { return Dir1.SetPath(lines.folder) == FsError::None; })) SettingsError();
    if (!Step([&] { return !lines.file.empty() && File1.SetFileName(lines.file) == FsError::None; })) SettingsError();
    if (!Step([&] { return File1.SetListIndex(0); })) SettingsError();
    FileSelection();
    Dir1_Click();
}

}  // namespace viewer
