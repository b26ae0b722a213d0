/*
 * Shows one picture alone in a borderless, maximised window that starts hidden, and can step
 * through a list of files on a timer. On load it hides the mouse pointer, moves List1 off screen,
 * loads the main form's current picture and places it with pict. OpenWithSlideShow fills List1
 * from a folder's file list, turns on Timer1 if asked, and shows the window. Each tick of Timer1
 * selects the next list entry, and List1_Click loads that entry. Any click or key calls Close, and
 * Form_Unload turns the pointer back on.
 */
#include "viewer/panes/FullImage.h"

#include "kernel/LetterCase.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/FileKinds.h"
#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

// List1 is parked this far left so it stays off screen. It can still take keys there, and any key
// closes the window.
constexpr int kOutOfSight = -20000;  // twips
// Timer1 fires every 2000 ms, that is every two seconds, but only once OpenWithSlideShow has
// enabled it.
constexpr int kSlideInterval = 2000;  // ms

}  // namespace

FullImage::FullImage(Application& app) : forms::Form("FullImage"), app_(app) {
    borderless = true;
    showInTaskbar = false;
    scaleMode = 1;
    backColor = forms::kSystemWindowFrame;
    SetState(forms::WindowState::Maximized);
    // Hidden until shown: loading the window does not show it.
    SetVisible(false);
    // Image1 takes the screen's horizontal twips per pixel so that pict can compare its Width and
    // Height with the screen's twip sizes. Without a screen service this setting is not made.
    if (app_.Services().screen != nullptr) Image1.SetUnitsPerPixel(app_.Services().screen->Metrics().twipsPerPixelX);
    Add(Image1);
    Add(List1);
    Timer1.SetInterval(kSlideInterval);
    // The slide show stays off until OpenWithSlideShow is called with run set.
    Timer1.SetEnabled(false);
    Add(Timer1);
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this] { Form_Unload(); };
    OnClick = [this] { Form_Click(); };
    OnKeyDown = [this](int keyCode, int) { Form_KeyDown(keyCode); };
    Image1.OnClick = [this] { Image1_Click(); };
    // A key pressed while the list or the picture has the focus closes too.
    Image1.OnKeyDown = OnKeyDown;
    List1.OnKeyDown = OnKeyDown;
    List1.OnClick = [this] { List1_Click(); };
    Timer1.OnTimer = [this] { Timer1_Timer(); };
}

void FullImage::Show() { SetVisible(true); }

void FullImage::Form_Load() {
    Step([&] {
        app_.Services().cursor.ShowCursor(false);
        return true;
    });
    Step([&] {
        List1.SetLeft(kOutOfSight);
        return true;
    });
    // If the probe fails, Image1 keeps what it held, and pict below still places it.
    Step([&] { return LoadPicture(app_.Main().CurrentPicturePath()); });
    pict();
}

// However the window goes, the pointer comes back.
void FullImage::Form_Unload() {
    Step([&] {
        app_.Services().cursor.ShowCursor(true);
        return true;
    });
}

void FullImage::Form_Click() { Close(); }

void FullImage::Form_KeyDown(int) { Close(); }

void FullImage::Image1_Click() { Close(); }

// Every way of closing ends here: a click on the form or the picture, and a key on the form, the
// list or the picture.
void FullImage::Close() { app_.Unload(Name()); }

void FullImage::OpenWithSlideShow(bool run, const std::string& folder, const forms::FileListBox& files) {
    Step([&] {
        if (run) Timer1.SetEnabled(true);
        return true;
    });
    Step([&] {
        const std::string prefix = folder + "\\";
        // A single file is added as it is, unfiltered and in its own letter case. For example,
        // C:\Pics with a.jpg gives C:\Pics\a.jpg. With several files, only names that
        // IsSlideShowPicture accepts are added, upper-cased, as in C:\PICS\A.JPG. An empty file
        // list adds nothing.
        if (files.ListCount() == 1) {
            List1.AddItem(prefix + files.List(0).value_or(std::string()));
        } else if (files.ListCount() > 1) {
            for (int i = 0; i < files.ListCount(); ++i) {
                const std::string name = files.List(i).value_or(std::string());
                if (IsSlideShowPicture(name)) List1.AddItem(kernel::ToUpper(prefix + name));
            }
        }
        return true;
    });
    Show();
}

bool FullImage::LoadPicture(const std::string& path) {
    const ShellServices& services = app_.Services();
    std::optional<platform::ui::PictureProbe> probe = services.pictures.Probe(path);
    // A file the probe cannot read returns false and leaves Image1 untouched.
    if (!probe) return false;
    Image1.SetPicture({path, probe->format, probe->width, probe->height});
    return true;
}

void FullImage::Unstretch() {
    Image1.SetStretch(false);
}

void FullImage::pict() {
    Step([&] {
        Image1.SetLeft(0);
        Image1.SetTop(0);
        return true;
    });
    Step([&] {
        // Without a screen service the picture stays at the origin set by the step above.
        if (app_.Services().screen == nullptr) return false;
        const platform::ui::ScreenMetrics screen = app_.Services().screen->Metrics();
        const int sw = screen.WidthTwips(), sh = screen.HeightTwips();
        const int w = Image1.Width(), h = Image1.Height();
        // A picture that is strictly smaller both ways is centred. On a 15360 x 11520 twip screen,
        // a 6000 x 4000 picture gets left 7680 - 3000 = 4680 and top 5760 - 2000 = 3760.
        if (w < sw && h < sh) {
            Image1.SetLeft(sw / 2 - w / 2);
            Image1.SetTop(sh / 2 - h / 2);
        } else {
            Image1.SetStretch(true);
            Image1.SetHeight(sh);
            Image1.SetWidth(sw);
        }
        return true;
    });
}

void FullImage::List1_Click() {
    Step([&] {
        // pict judges fit by Image1's size, so the previous picture's stretch is turned off before
        // the next one loads.
        Unstretch();
        return true;
    });
    Step([&] { return LoadPicture(List1.Text()); });
    pict();
}

void FullImage::Timer1_Timer() {
    Step([&] {
        Unstretch();
        return true;
    });
    Step([&] {
        const int count = List1.ListCount();
        // The index wraps around. With 3 entries, index 2 gives 0 and index 0 gives 1. With no
        // entry selected (-1), it gives 0.
        const int next = List1.ListIndex() == count - 1 || count == 0 ? 0 : List1.ListIndex() + 1;
        // An empty list, or a one-entry list already on that entry, loads nothing.
        if (count == 0 || next == List1.ListIndex()) return true;
        if (!List1.SetListIndex(next)) return false;
        // List1_Click loads and places the new entry, and the pict call below places it once more.
        List1_Click();
        return true;
    });
    pict();
}

}  // namespace viewer
