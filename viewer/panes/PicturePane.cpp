// The picture pane: a picture presented in Image1, fitted to the pane, and
// the full-screen button that lies over it while the mouse is on it.

#include "viewer/shell/Form1.h"
#include "viewer/shell/OverlayButton.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr int kPaneWidth = 1000;
constexpr int kPaneHeight = 897;

}  // namespace

bool Form1::PicturePresentation(const std::string& path) {
    Step([&] {
        Image1.SetStretch(false);
        FULL.SetVisible(true);
        Image1.SetVisible(true);
        return true;
    });
    const bool loaded = Step([&] {
        if (!services_.fs.FileExists(path)) return false;
        std::optional<platform::ui::PictureProbe> probe = services_.pictures.Probe(path);
        if (!probe) return false;
        Image1.SetPicture({path, probe->format, probe->width, probe->height});
        return true;
    });
    Step([&] {
        currentPicturePath_ = path;
        return true;
    });
    Step([&] {
        pictureWidthText_ = std::to_string(Image1.Width());
        pictureHeightText_ = std::to_string(Image1.Height());
        resolutionText_ = std::string(kResolutionPrefix) + pictureWidthText_ + " x " + pictureHeightText_;
        return true;
    });
    Step([&] {
        // Each dimension on its own; the aspect ratio is not kept.
        if (Image1.Width() > kPaneWidth) {
            Image1.SetWidth(kPaneWidth);
            Image1.SetStretch(true);
        }
        if (Image1.Height() > kPaneHeight) {
            Image1.SetHeight(kPaneHeight);
            Image1.SetStretch(true);
        }
        return true;
    });
    Step([&] {
        // A small picture gets a smaller overlay button.
        if (std::optional<int> side = OverlayButtonSide(Image1.Width(), Image1.Height())) {
            Command5.SetWidth(*side);
            Command5.SetHeight(*side);
        }
        return true;
    });
    Step([&] {
        Label7.SetCaption(resolutionText_);
        return true;
    });
    return loaded;
}

// The full-screen overlay button

void Form1::Image1_MouseMove() { Command5.SetVisible(true); }

void Form1::Form_MouseMove() { HideFullScreenOverlay(); }

void Form1::HideFullScreenOverlay() { Command5.SetVisible(false); }

void Form1::Command5_Click() { FULL.RaiseClick(); }

}  // namespace viewer
