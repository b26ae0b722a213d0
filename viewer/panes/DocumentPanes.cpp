// The commands of the document panes: view any file as text, view a web
// page's source, save the text pane as rich text, and the full-screen
// button, which opens the full-screen window that suits the pane on show or
// starts a program. Every step runs on its own; a failing one is skipped.

#include "viewer/shell/Form1.h"

#include "kernel/WindowsPathRules.h"
#include "viewer/panes/FullDocument.h"
#include "viewer/panes/FullImage.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr std::string_view kNoFileChosen = "Вы не выбрали файл!";

}  // namespace

void Form1::cmdRead_Click() { ViewAsText(); }

void Form1::failik3_Click() { ViewAsText(); }

void Form1::ViewAsText() {
    Step([&] {
        FULL.SetVisible(false);
        Command4.SetVisible(false);
        Command2.SetVisible(true);
        pic.SetEnabled(false);
        return true;
    });
    Step([&] {
        // The DjVu pane keeps what it shows.
        for (forms::Control* pane :
             std::initializer_list<forms::Control*>{&Flash1, &Image1, &RTF1, &Gif, &MM1, &Web1, &PDF1})
            pane->SetVisible(false);
        return true;
    });
    if (File1.FileName().empty()) {
        services_.dialogs.MessageBox(
            {std::string(kNoFileChosen), "", platform::ui::MsgBoxButtons::Ok, platform::ui::MsgBoxIcon::None});
        return;
    }
    Step([&] {
        RTF1.SetVisible(true);
        return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(Label1.Caption());
    });
}

void Form1::Command4_Click() {
    Step([&] {
        Label1.SetCaption(kernel::JoinWindowsPath(Dir1.Path(), File1.FileName()));
        return true;
    });
    Step([&] {
        Command4.SetVisible(false);
        Command2.SetVisible(true);
        for (forms::Control* pane : std::initializer_list<forms::Control*>{&Image1, &MM1, &PDF1, &Web1})
            pane->SetVisible(false);
        RTF1.SetVisible(true);
        return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(Label1.Caption());
    });
}

void Form1::Command2_Click() {
    // A cancelled dialog saves nothing: saving under the name it was given
    // would overwrite the shown file with the text pane's content.
    const bool chosen = Step([&] {
        if (CD1.Object() == nullptr) return false;
        CD1.Object()->SetFileName(Label1.Caption());
        return CD1.Object()->ShowSave();
    });
    if (!chosen) return;
    const bool saved = Step([&] {
        return RTF1.Object() != nullptr &&
               RTF1.Object()->SaveFile(CD1.Object()->FileName(), panes::RichTextFormat::Rtf);
    });
    if (!saved) return;
    Step([&] {
        File1.Refresh();
        return true;
    });
}

void Form1::FULL_Click() {
    Step([&] { return MM1.Visible() && MM1.Object() != nullptr && MM1.Object()->SetFullScreen(true); });
    Step([&] {
        if (!PDF1.Visible()) return false;
        auto* window = dynamic_cast<FULLPDF*>(app_.Load("FULLPDF"));
        if (window == nullptr) return false;
        if (window->AcroPDF1.Object() == nullptr || !window->AcroPDF1.Object()->LoadFile(Label1.Caption()))
            window->AcroPDF1_OnError();
        window->SetVisible(true);
        return true;
    });
    Step([&] {
        if (!Flash1.Visible()) return false;
        auto* window = dynamic_cast<FullFLASH*>(app_.Load("FullFLASH"));
        if (window == nullptr) return false;
        Step([&] {
            return window->ShockwaveFlash1.Object() != nullptr &&
                   window->ShockwaveFlash1.Object()->SetMovie(Label1.Caption());
        });
        Step([&] { return SizeToScreen(services_, window->ShockwaveFlash1); });
        Step([&] { return Flash1.Object() != nullptr && Flash1.Object()->SetMovie("0"); });
        window->SetVisible(true);
        return true;
    });
    Step([&] {
        if (!Image1.Visible()) return false;
        // The full-screen picture window with the folder's pictures.
        OpenPictureSlideShow();
        return true;
    });
    Step([&] {
        const std::string fileName = File1.FileName();
        if (!IsKind(fileName, FileKind::Program) && !IsKind(fileName, FileKind::BatchFile)) return false;
        // Quoted, so that a path with blanks names the file and not a
        // program with arguments.
        return bool(services_.starter.Start("\"" + Label1.Caption() + "\"", platform::WindowStyle::NormalFocus));
    });
}

}  // namespace viewer
