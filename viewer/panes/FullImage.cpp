#include "viewer/panes/FullImage.h"

#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr int kOutOfSight = -20000;  // twips
constexpr int kSlideInterval = 2000;  // ms

}  // namespace

FullImage::FullImage(Application& app) : forms::Form("FullImage"), app_(app) {
    borderless = true;
    showInTaskbar = false;
    scaleMode = 1;
    backColor = forms::kSystemWindowFrame;
    SetState(forms::WindowState::Maximized);
    Add(Image1);
    Add(List1);
    Timer1.SetInterval(kSlideInterval);
    Timer1.SetEnabled(false);
    Add(Timer1);
    OnLoad = [this] { Form_Load(); };
}

void FullImage::Form_Load() {
    Step([&] {
        List1.SetLeft(kOutOfSight);
        return true;
    });
    Step([&] {
        const std::string& path = app_.Main().CurrentPicturePath();
        const ShellServices& services = app_.Services();
        std::optional<platform::ui::PictureProbe> probe = services.pictures.Probe(path);
        if (!probe) return false;
        Image1.SetPicture({path, probe->format, probe->width, probe->height});
        return true;
    });
}

}  // namespace viewer
