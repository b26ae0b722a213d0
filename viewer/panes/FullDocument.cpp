#include "viewer/panes/FullDocument.h"

#include "viewer/shell/Application.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr std::string_view kClose = "Закрыть";
constexpr std::string_view kPdfError = "Ошибка!";
// The "Закрыть" button, 89 × 17 pixels at 15 twips a pixel.
constexpr int kCloseWidth = 89 * 15;
constexpr int kCloseHeight = 17 * 15;

// What both windows share: borderless, over the whole screen, not in the
// taskbar, on the window-frame colour, measured in twips.
void MakeFullScreen(forms::Form& form, forms::CommandButton& close, forms::Control& component) {
    form.borderless = true;
    form.showInTaskbar = false;
    form.scaleMode = 1;
    form.backColor = forms::kSystemWindowFrame;
    form.SetState(forms::WindowState::Maximized);
    component.Move(0, 0, 0, 0);
    form.Add(component);
    // Added last, so it lies above the document and stays reachable.
    close.SetCaption(std::string(kClose));
    close.Move(0, 0, kCloseWidth, kCloseHeight);
    form.Add(close);
}

}  // namespace

bool SizeToScreen(const ShellServices& services, forms::Control& component) {
    if (services.screen == nullptr) return false;
    const platform::ui::ScreenMetrics screen = services.screen->Metrics();
    component.SetHeight(screen.HeightTwips());
    component.SetWidth(screen.WidthTwips());
    return true;
}

// FULLPDF

FULLPDF::FULLPDF(Application& app) : forms::Form("FULLPDF"), app_(app) {
    SetCaption(std::string(kClose));
    MakeFullScreen(*this, Command1, AcroPDF1);
    if (app.Services().paneMaker != nullptr) pdf_ = app.Services().paneMaker->MakePdfControl();
    AcroPDF1.SetObject(pdf_.get());
    OnLoad = [this] { Form_Load(); };
    Command1.OnClick = [this] { Command1_Click(); };
}

FULLPDF::~FULLPDF() = default;

void FULLPDF::Form_Load() {
    const ShellServices& services = app_.Services();
    Step([&] {
        // Whatever the clipboard names is offered to the control first; the
        // caller then loads its own document, so a clipboard holding no
        // document's path is not an error to show.
        const std::string text = services.clipboard.GetText();
        if (text.empty() || AcroPDF1.Object() == nullptr) return false;
        return AcroPDF1.Object()->LoadFile(text);
    });
    Step([&] { return SizeToScreen(services, AcroPDF1); });
    Step([&] {
        services.clipboard.Clear();
        return true;
    });
}

void FULLPDF::Command1_Click() { app_.Unload(Name()); }

void FULLPDF::AcroPDF1_OnError() {
    app_.Services().dialogs.MessageBox(
        {std::string(kPdfError), "", platform::ui::MsgBoxButtons::Ok, platform::ui::MsgBoxIcon::None});
}

// FullFLASH

FullFLASH::FullFLASH(Application& app) : forms::Form("FullFLASH"), app_(app) {
    MakeFullScreen(*this, Command1, ShockwaveFlash1);
    if (app.Services().paneMaker != nullptr) flash_ = app.Services().paneMaker->MakeFlashPlayer();
    ShockwaveFlash1.SetObject(flash_.get());
    Command1.OnClick = [this] { Command1_Click(); };
}

FullFLASH::~FullFLASH() = default;

void FullFLASH::Command1_Click() { app_.Unload(Name()); }

}  // namespace viewer
