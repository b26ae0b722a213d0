// The tools of the "Картинка" menu and "Просмотреть как... Картинку": open
// any file as a picture, picture information, full screen, and the resize
// tool, which draws the picture at a typed size and saves the drawing as a
// Windows bitmap.

#include "viewer/shell/Form1.h"

#include "kernel/LetterCase.h"
#include "kernel/WindowsPathRules.h"
#include "viewer/panes/FullImage.h"
#include "viewer/panes/LeadingNumber.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

constexpr std::string_view kNotAPicture = "Это или не картинка, или же программа данный формат файла не распознает!";
constexpr std::string_view kNotSaved = "Ошибка! Файл скорее всего не сохранен...";

}  // namespace

// Open as picture: the file selected in the file list shown in the picture
// pane, whatever its name says. A file no loader reads is reported once and the
// pane keeps its previous picture.
void Form1::failikOpenAsPict_Click() {
    if (Label1.Caption().empty()) return;
    const auto step = [this](auto&& body) {
        if (!Step(body)) Tell(std::string(kNotAPicture));
    };
    step([&] {
        SetCaption("-" + File1.FileName() + "-    ");
        return true;
    });
    step([&] {
        for (forms::Control* c : std::initializer_list<forms::Control*>{&FULL, &List1, &Command4, &Command2, &Flash1,
                                                                         &Image1, &RTF1, &Gif, &MM1, &Web1, &PDF1})
            c->SetVisible(false);
        pic.SetEnabled(false);
        cmdRead.SetVisible(true);
        return true;
    });
    step([&] {
        Label1.SetCaption(kernel::ToUpper(kernel::JoinWindowsPath(Dir1.Path(), File1.FileName())));
        resolutionText_.clear();
        Label7.SetCaption("");
        return true;
    });
    step([&] {
        return KeepOrStopMusic();
    });
    step([&] {
        Timer2.SetEnabled(false);
        return Flash1.Object() != nullptr && Flash1.Object()->SetMovie("0");
    });
    step([&] {
        Command5.SetWidth(kOverlaySize);
        Command5.SetHeight(kOverlaySize);
        cmdRead.SetVisible(false);
        pic.SetEnabled(true);
        FULL.SetCaption("На весь экран");
        return true;
    });
    step([&] { return PicturePresentation(Label1.Caption()); });
}

void Form1::picInfo_Click() { failikInfo_Click(); }

void Form1::picSlydeShow_Click() { picSlydeShow.SetChecked(!picSlydeShow.Checked()); }

// Full screen: the path label's text goes to the clipboard and the current
// picture is shown alone.
void Form1::pic_full_Click() {
    if (Image1.Visible()) ShowFullImage();
}

void Form1::Image1_DblClick() { ShowFullImage(); }

void Form1::ShowFullImage() {
    Step([&] {
        services_.clipboard.SetText(Label1.Caption());
        return true;
    });
    Step([&] {
        auto* window = dynamic_cast<FullImage*>(app_.Load("FullImage"));
        if (window == nullptr) return false;
        window->Show();
        return true;
    });
}

void Form1::OpenPictureSlideShow() {
    Step([&] {
        auto* window = dynamic_cast<FullImage*>(app_.Load("FullImage"));
        if (window == nullptr) return false;
        window->OpenWithSlideShow(picSlydeShow.Checked(), Dir1.Path(), File1);
        return true;
    });
}

// The resize tool

void Form1::pic_size_Click() {
    Step([&] {
        for (forms::Control* c : std::initializer_list<forms::Control*>{&Label4, &Label5, &Text1, &Text2, &Command1,
                                                                         &Command6})
            c->SetVisible(true);
        Label1.SetVisible(false);
        Label6.SetVisible(false);
        return true;
    });
    Step([&] {
        resizeWidth_ = LeadingNumber(Text1.Text());
        resizeHeight_ = LeadingNumber(Text2.Text());
        return true;
    });
    Step([&] {
        Text1.SetText(pictureWidthText_);
        Text2.SetText(pictureHeightText_);
        return true;
    });
}

// Apply the size: the picture drawn scaled into Picture1 at the typed size.
void Form1::Command1_Click() {
    Step([&] {
        resizeWidth_ = LeadingNumber(Text1.Text());
        resizeHeight_ = LeadingNumber(Text2.Text());
        return true;
    });
    Step([&] {
        Image1.SetVisible(false);
        Picture1.SetVisible(true);
        Picture1.SetWidth(PixelSize(resizeWidth_, platform::ui::kLargestCanvasSide));
        Picture1.SetHeight(PixelSize(resizeHeight_, platform::ui::kLargestCanvasSide));
        return true;
    });
    Step([&] {
        if (!Image1.Picture()) return false;
        Picture1.PaintPicture(*Image1.Picture(), 0, 0, Picture1.Width(), Picture1.Height());
        return true;
    });
    Step([&] {
        Command8.SetVisible(true);
        return true;
    });
    Step([&] {
        Label7.SetCaption(std::string(kResolutionPrefix) + std::to_string(Picture1.Width()) + " x " +
                          std::to_string(Picture1.Height()));
        return true;
    });
}

// Save: Picture1's drawing as a BMP in the folder list's folder under the
// typed name, whatever its ending; then the tool closes on the saved file.
void Form1::Command8_Click() {
    const auto step = [this](auto&& body) {
        if (!Step(body)) Tell(std::string(kNotSaved));
    };
    std::string name;
    step([&] {
        name = services_.dialogs.InputBox({"Сохранить картинку как:", "Сохранение", File1.FileName()})
                   .value_or(std::string());
        return true;
    });
    const std::string target = kernel::JoinWindowsPath(Dir1.Path(), name);
    if (!name.empty()) {
        step([&] {
            if (services_.drawing == nullptr) return false;
            platform::ui::PaintedPicture painted;
            if (const std::optional<forms::Painting>& drawing = Picture1.Drawing()) {
                painted = {drawing->picture.path, drawing->left, drawing->top, drawing->width, drawing->height};
            }
            return bool(services_.drawing->SaveBmp(painted, Picture1.Width(), Picture1.Height(), target));
        });
        step([&] {
            File1.Refresh();
            return true;
        });
    }
    step([&] {
        Picture1.SetVisible(false);
        Label1.SetVisible(true);
        Label1.SetCaption(target);
        return true;
    });
    step([&] {
        Label6.SetVisible(true);
        std::optional<std::uint64_t> length = services_.fs.FileLength(target);
        if (!length) return false;
        Label6.SetCaption(std::to_string(*length));
        return true;
    });
    LeaveResizeTool();
    step([&] {
        Image1.SetVisible(true);
        Text1.SetText("");
        Text2.SetText("");
        return true;
    });
}

void Form1::Command6_Click() { LeaveResizeTool(); }

void Form1::LeaveResizeTool() {
    Step([&] {
        Picture1.SetVisible(false);
        Label1.SetVisible(true);
        Label6.SetVisible(true);
        for (forms::Control* c : std::initializer_list<forms::Control*>{&Label4, &Label5, &Text1, &Text2, &Command1,
                                                                         &Command6, &Command8})
            c->SetVisible(false);
        Image1.SetVisible(true);
        return true;
    });
    Step([&] {
        std::optional<platform::ui::PictureProbe> probe = services_.pictures.Probe(Label1.Caption());
        if (!probe) return false;
        Image1.SetPicture({Label1.Caption(), probe->format, probe->width, probe->height});
        return true;
    });
    Step([&] {
        Text1.SetText("");
        Text2.SetText("");
        Label7.SetCaption(resolutionText_);
        return true;
    });
}

}  // namespace viewer
