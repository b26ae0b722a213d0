/*
 * Both full-screen windows do their work in Form_Load: they take the path off the clipboard, then
 * hand it to what they show. The picture window probes the file, gives it to its image box and
 * then places the box. The Flash window gives the path to its player object and then sizes the
 * player to the screen. Each step runs inside Step, and each step's lambda returns whether that
 * step succeeded.
 */
#include "viewer/reduced/ReducedWindows.h"

#include "viewer/shell/Application.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

// The path the full-screen button left on the clipboard; the clipboard is
// emptied either way.
std::string TakePathFromClipboard(const ShellServices& services) {
    std::string path;
    // An empty clipboard text makes this step report failure, and the empty path is returned. The
    // second step still runs, so the clipboard is cleared either way.
    Step([&] {
        path = services.clipboard.GetText();
        return !path.empty();
    });
    Step([&] {
        services.clipboard.Clear();
        return true;
    });
    return path;
}

}  // namespace

ReducedFullImage::ReducedFullImage(Application& app) : forms::Form("FullImage"), app_(app) {
    borderless = true;
    showInTaskbar = false;
    scaleMode = 1;
    backColor = forms::kSystemWindowFrame;
    SetState(forms::WindowState::Maximized);
    // The image box measures in twips only when a screen service exists. Without one, the box
    // keeps its own unit.
    if (app_.Services().screen != nullptr) Image1.SetUnitsPerPixel(app_.Services().screen->Metrics().twipsPerPixelX);
    Add(Image1);
    OnLoad = [this] { Form_Load(); };
    OnKeyDown = [this](int keyCode, int) { Form_KeyDown(keyCode); };
    // The picture takes the keyboard when it fills the window.
    Image1.OnKeyDown = OnKeyDown;
}

void ReducedFullImage::Form_Load() {
    const ShellServices& services = app_.Services();
    const std::string path = TakePathFromClipboard(services);
    // A file the picture service cannot probe leaves the image box empty. Place still runs
    // afterwards.
    Step([&] {
        std::optional<platform::ui::PictureProbe> probe = services.pictures.Probe(path);
        if (!probe) return false;
        Image1.SetPicture({path, probe->format, probe->width, probe->height});
        return true;
    });
    Place();
}

void ReducedFullImage::Place() {
    Step([&] {
        if (app_.Services().screen == nullptr) return false;
        const platform::ui::ScreenMetrics screen = app_.Services().screen->Metrics();
        const int sw = screen.WidthTwips(), sh = screen.HeightTwips();
        const int w = Image1.Width(), h = Image1.Height();
        // Centring needs the screen to be larger in only one direction. For example, with
        // sw=19200, sh=14400, w=4000 and h=3000, the box moves to 9600-2000=7600 and
        // 7200-1500=5700. A picture at least as large as the screen both ways is stretched to fill
        // it.
        if (sw > w || sh > h) {
            Image1.Move(sw / 2 - w / 2, sh / 2 - h / 2, w, h);
        } else {
            Image1.SetStretch(true);
            Image1.Move(0, 0, sw, sh);
        }
        return true;
    });
}

// Every key code closes the window: it asks the application to unload the form by its own name.
void ReducedFullImage::Form_KeyDown(int) { app_.Unload(Name()); }

ReducedFullFLASH::ReducedFullFLASH(Application& app) : FullFLASH(app), app_(app) {
    OnLoad = [this] { Form_Load(); };
}

void ReducedFullFLASH::Form_Load() {
    const ShellServices& services = app_.Services();
    const std::string path = TakePathFromClipboard(services);
    // With no player object, the movie step reports failure without calling SetMovie. The sizing
    // step still runs.
    Step([&] { return ShockwaveFlash1.Object() != nullptr && ShockwaveFlash1.Object()->SetMovie(path); });
    Step([&] { return SizeToScreen(services, ShockwaveFlash1); });
}

}  // namespace viewer
