// The file selection: clears the right-hand area, shows the pane that suits
// the selected file's kind and loads the file, fills the path, size and
// resolution lines and records the selection in setting.ini. Every step
// runs on its own; a failing step is skipped without a word to the user.

#include "viewer/shell/Form1.h"
#include "kernel/LetterCase.h"
#include "kernel/WindowsPathRules.h"
#include "viewer/panes/PlainText.h"
#include "viewer/shell/SizeText.h"
#include "viewer/shell/Step.h"
#include "viewer/shell/TextRules.h"

namespace viewer {
namespace {

constexpr std::string_view kSizePrefix = "Размер файла: ";
// A document's text is read from at most this much of the file, so a huge
// file cannot freeze the window; the text pane shows its beginning.
constexpr std::size_t kMaxWordDocumentBytes = 64u << 20;

}  // namespace

void Form1::ResetPanes() {
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &FULL, &List1, &LSTcLear, &LstDel, &LstPrev, &LstNext, &Command4, &Command2, &Flash1, &Image1, &RTF1,
             &Gif, &MM1, &Web1, &PDF1, &DjVu1})
        c->SetVisible(false);
    pic.SetEnabled(false);
}

bool Form1::KeepOrStopMusic() {
    // Music goes on, hidden, or stops, as the option says.
    if (musicAll.Checked()) {
        MM1.SetWidth(0);
        MM1.SetHeight(0);
        return true;
    }
    return MM1.Object() != nullptr && MM1.Object()->SetURL("");
}

void Form1::FileSelection() {
    const std::string fileName = File1.FileName();

    Step([&] {
        if (services_.doEvents) services_.doEvents();
        return true;
    });
    Step([&] {
        SetCaption("-" + fileName + "-    ");
        return true;
    });
    Step([&] {
        ResetPanes();
        return true;
    });
    Step([&] {
        cmdRead.SetVisible(true);
        return true;
    });
    Step([&] { return RTF1.Object() != nullptr && RTF1.Object()->SetText(""); });
    Step([&] {
        Label1.SetCaption(kernel::ToUpper(kernel::JoinWindowsPath(Dir1.Path(), fileName)));
        return true;
    });
    Step([&] {
        resolutionText_.clear();
        Label7.SetCaption("");
        return true;
    });
    Step([&] {
        return KeepOrStopMusic();
    });
    Step([&] {
        Timer2.SetEnabled(false);
        return true;
    });
    Step([&] {
        // The overlay button goes back to its size, and away until the mouse
        // is over a picture again.
        Command5.SetWidth(kOverlaySize);
        Command5.SetHeight(kOverlaySize);
        Command5.SetVisible(false);
        return Flash1.Object() != nullptr && Flash1.Object()->SetMovie("0");
    });

    for (FileKind kind : kAllFileKinds) {
        if (IsKind(fileName, kind)) ShowKind(kind);
    }

    Step([&] {
        Label6.SetLeft(Label1.Left());
        Label6.SetTop(Label1.Top() + Label1.Height() + 2);
        return true;
    });
    Step([&] {
        std::optional<std::uint64_t> length = services_.fs.FileLength(Label1.Caption());
        if (!length) return false;
        std::optional<std::string> text = SizeText(*length, services_.regional.DecimalSeparator());
        if (!text) return false;
        sizeText_ = *text;
        return true;
    });
    Step([&] {
        Label6.SetCaption(std::string(kSizePrefix) + sizeText_);
        Label7.SetLeft(750);
        Label7.SetTop(Label6.Top());
        return true;
    });
    Step([&] {
        return bool(services_.fs.WriteAll(SettingsPath(),
                                          FormatSettings(Label1.Caption(), Dir1.Path(), Drive1.Drive())));
    });
}

void Form1::RewritePathLabel(bool upperInRoot) {
    const std::string& folder = Dir1.Path();
    const std::string fileName = File1.FileName();
    const std::string path = kernel::JoinWindowsPath(folder, fileName);
    if (kernel::EndsWithPathSeparator(folder)) {
        Label1.SetCaption(upperInRoot ? kernel::ToUpper(path) : path);
    } else {
        Label1.SetCaption(path);
    }
}

void Form1::ShowKind(FileKind kind) {
    cmdRead.SetVisible(false);
    const auto show = [](forms::Control& c) {
        return Step([&] {
            c.SetVisible(true);
            return true;
        });
    };
    const auto caption = [this](std::string_view text) { FULL.SetCaption(std::string(text)); };

    switch (kind) {
    case FileKind::AnimatedPicture:
        show(Gif);
        Step([&] {
            if (Gif.Object() == nullptr || !Gif.Object()->SetFileName(Label1.Caption())) return false;
            // The control sizes itself to the animation.
            if (auto extent = Gif.Object()->Extent()) {
                Gif.SetWidth(extent->first);
                Gif.SetHeight(extent->second);
            }
            return true;
        });
        Step([&] {
            resolutionText_ = std::string(kResolutionPrefix) + std::to_string(Gif.Width()) + " x " +
                             std::to_string(Gif.Height());
            Label7.SetCaption(resolutionText_);
            return true;
        });
        break;
    case FileKind::PdfDocument:
        caption("На весь экран");
        show(FULL);
        show(PDF1);
        Step([&] { return PDF1.Object() != nullptr && PDF1.Object()->LoadFile(Label1.Caption()); });
        break;
    case FileKind::BatchFile:
        caption("Запустить");
        show(FULL);
        show(RTF1);
        Step([&] { return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(Label1.Caption()); });
        break;
    case FileKind::Program:
        caption("Запустить");
        show(FULL);
        break;
    case FileKind::WebPage:
        show(Command4);
        show(Web1);
        Step([&] { return Web1.Object() != nullptr && Web1.Object()->Navigate(Label1.Caption()); });
        break;
    case FileKind::Picture:
        pic.SetEnabled(true);
        caption("На весь экран");
        show(FULL);
        PicturePresentation(Label1.Caption());
        break;
    case FileKind::AudioVideo:
        show(FULL);
        for (forms::Control* c : std::initializer_list<forms::Control*>{&MM1, &List1, &LSTcLear, &LstDel, &LstPrev,
                                                                         &LstNext})
            show(*c);
        Step([&] {
            MM1.SetWidth(kPlayerSize);
            MM1.SetHeight(kPlayerSize);
            return MM1.Object() != nullptr && MM1.Object()->Stop();
        });
        if (!musicNot.Checked()) {
            Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(Label1.Caption()); });
            if (musicDontAdd.Checked()) {
                Step([&] {
                    List1.AddItem(Label1.Caption());
                    return List1.SetListIndex(List1.ListCount() - 1);
                });
            }
        } else {
            Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(""); });
        }
        break;
    case FileKind::Text:
        RewritePathLabel(true);
        show(Command2);
        show(RTF1);
        Step([&] { return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(Label1.Caption()); });
        break;
    case FileKind::DiscImage:
        // The disc-image routine of the Windows build has no counterpart
        // here: the text pane shows empty.
        RewritePathLabel(true);
        show(Command2);
        show(RTF1);
        break;
    case FileKind::DjVuDocument:
        RewritePathLabel(true);
        show(Command2);
        RTF1.SetVisible(false);
        show(DjVu1);
        Step([&] { return DjVu1.Object() != nullptr && DjVu1.Object()->SetSRC("file://" + Label1.Caption()); });
        break;
    case FileKind::WordDocument:
        RewritePathLabel(true);
        show(Command2);
        show(RTF1);
        Step([&] {
            if (RTF1.Object() == nullptr) return false;
            // Whatever happens below, no earlier document's text stays.
            std::optional<std::string> bytes = services_.fs.ReadHead(Label1.Caption(), kMaxWordDocumentBytes);
            // Many ".doc" files are rich text: the pane shows those as it
            // shows an ".rtf" file, not through the word-processor rule.
            if (bytes && textpane::LooksLikeRtf(*bytes) && RTF1.Object()->LoadFile(Label1.Caption())) return true;
            return RTF1.Object()->SetText(bytes ? WordDocumentText(*bytes) : std::string()) && bytes.has_value();
        });
        break;
    case FileKind::FlashMovie:
        RewritePathLabel(false);
        caption("На весь экран");
        show(FULL);
        show(Command2);
        show(Flash1);
        Step([&] { return Flash1.Object() != nullptr && Flash1.Object()->SetMovie(Label1.Caption()); });
        break;
    }
}

}  // namespace viewer
