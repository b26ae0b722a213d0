// The reduced program's file selection. No pane is hidden in advance and
// the title and setting.ini stay as they are, so a file of no kind leaves
// the previous pane on view. Every step runs on its own.

#include "kernel/WindowsPathRules.h"
#include "viewer/reduced/ReducedKinds.h"
#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"

namespace viewer {
// Works in three phases. First it clears the resolution text and resets the path label, Command5
// and the Flash pane. Then it shows the pane of every kind whose endings match. Last it places the
// size and resolution labels under the path label.
void Form1::ReducedFileSelection() {
    const std::string fileName = File1.FileName();
    const std::string& folder = Dir1.Path();
    // The path each kind sets: folder, "\" unless the folder ends in one,
    // and the name, all in their own letter case.
    const std::string path = kernel::JoinWindowsPath(folder, fileName);

    Step([&] {
        resolutionText_.clear();
        Label7.SetCaption("");
        return true;
    });
    Step([&] {
        return KeepOrStopMusic();
    });
    Step([&] {
        Command5.SetWidth(kOverlaySize);
        Command5.SetHeight(kOverlaySize);
        Label1.SetCaption("");
        // The step's result is whether the Flash control exists and accepted the movie.
        return Flash1.Object() != nullptr && Flash1.Object()->SetMovie("0");
    });

    // The loop does not stop at a match. Every matching row shows its kind, and later set() calls
    // override earlier visibility.
    for (const ReducedKindRow& row : ReducedKinds()) {
        if (row.kind == ReducedKind::WebPage) {
            // From here on the path label holds the folder, "\" and the
            // name, even where the folder already ends in "\".
            Step([&] {
                // With folder "C:\" this gives "C:\\a.mp3", unlike path. ReducedShowKind puts path
                // back for any kind that matches after this point.
                Label1.SetCaption(folder + "\\" + fileName);
                return true;
            });
        }
        // Copied by value. Name rows test the bare file name, and PathLabel rows test whatever
        // Label1 holds at this point in the loop.
        const std::string tested = row.tested == ReducedTested::Name ? fileName : Label1.Caption();
        if (Matches(row, tested)) ReducedShowKind(row.kind, path);
    }

    Step([&] {
        Label6.SetLeft(Label1.Left());
        Label6.SetTop(Label1.Top() + Label1.Height() + 2);
        // Label1 holds the path of the last kind shown, or folder+"\"+name when no later kind
        // matched. For a name of no kind, such as "a.xyz", the size is still shown. An unknown
        // length fails the step, and Label6 keeps its old caption even though it has already
        // moved.
        std::optional<std::uint64_t> length = services_.fs.FileLength(Label1.Caption());
        if (!length) return false;
        Label6.SetCaption("Размер файла: " + std::to_string(*length) + " байт");
        return true;
    });
    Step([&] {
        // Runs after every ReducedShowKind call, so Label7's left ends at 750 for every kind, the
        // animated picture included.
        Label7.SetLeft(750);
        Label7.SetTop(Label6.Top());
        return true;
    });
}

// Sets Label1 to path first. Then it changes the controls' visibility and finally loads the file
// into the pane it shows. label refers to Label1's caption, so the loading steps read the path set
// here.
void Form1::ReducedShowKind(ReducedKind kind, const std::string& path) {
    // Gives each control its own Step, so the visibility changes run one by one in list order.
    const auto set = [](std::initializer_list<forms::Control*> controls, bool visible) {
        for (forms::Control* c : controls) {
            Step([&] {
                c->SetVisible(visible);
                return true;
            });
        }
    };
    // Not wrapped in a Step: the caption and visibility of FULL are set directly.
    const auto fullButton = [this](std::string_view caption) {
        FULL.SetCaption(std::string(caption));
        FULL.SetVisible(true);
    };
    Step([&] {
        Label1.SetCaption(path);
        return true;
    });
    const std::string& label = Label1.Caption();

    switch (kind) {
    case ReducedKind::AnimatedPicture:
        set({&FULL, &Command2, &Image1, &RTF1, &MM1, &Flash1, &Web1}, false);
        pic.SetEnabled(false);
        set({&Gif}, true);
        Step([&] { return Gif.Object() != nullptr && Gif.Object()->SetFileName(label); });
        Step([&] {
            Label7.SetLeft(Label1.Left() + Label1.Width());
            Label7.SetTop(Label6.Top());
            Label7.SetCaption(resolutionText_);
            return true;
        });
        break;
    case ReducedKind::BatchFile:
        fullButton("Запустить");
        pic.SetEnabled(false);
        set({&Command4, &Command2, &Image1, &Flash1, &MM1, &Gif, &Web1}, false);
        set({&RTF1}, true);
        Step([&] { return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(label); });
        break;
    case ReducedKind::Program:
        fullButton("Запустить");
        pic.SetEnabled(false);
        set({&Command4, &Command2, &Image1, &RTF1, &Flash1, &MM1, &Gif, &Web1}, false);
        break;
    case ReducedKind::WebPage:
        set({&FULL}, false);
        pic.SetEnabled(false);
        set({&Command4}, true);
        set({&Command2, &Flash1, &Image1, &RTF1, &Gif, &MM1}, false);
        set({&Web1}, true);
        Step([&] { return Web1.Object() != nullptr && Web1.Object()->Navigate(label); });
        break;
    case ReducedKind::Picture:
        pic.SetEnabled(true);
        fullButton("На весь экран");
        set({&Command4, &Flash1, &Command2, &Gif, &RTF1, &MM1, &Web1}, false);
        // Image1 is not in the hide list above. PicturePresentation receives the path and does the
        // showing itself.
        PicturePresentation(label);
        break;
    case ReducedKind::AudioVideo:
        set({&FULL}, true);
        pic.SetEnabled(false);
        set({&Command4, &Command2, &Image1, &RTF1, &Flash1, &Gif, &Web1}, false);
        set({&MM1}, true);
        // The player is resized before the URL is set. The step fails when the control is missing
        // or rejects the URL.
        Step([&] {
            MM1.SetWidth(kPlayerSize);
            MM1.SetHeight(kPlayerSize);
            return MM1.Object() != nullptr && MM1.Object()->SetURL(label);
        });
        break;
    case ReducedKind::Text:
        set({&FULL}, false);
        pic.SetEnabled(false);
        set({&Command4}, false);
        set({&Command2}, true);
        set({&Image1, &MM1, &Gif, &Web1, &Flash1}, false);
        set({&RTF1}, true);
        Step([&] { return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(label); });
        break;
    case ReducedKind::FlashMovie:
        fullButton("На весь экран");
        pic.SetEnabled(false);
        set({&Command4}, false);
        set({&Command2}, true);
        set({&Image1, &MM1, &Gif, &Web1, &RTF1}, false);
        set({&Flash1}, true);
        // Unlike Batch and Program, Flash shows Command2 and hides Command4, as the Text kind
        // does.
        Step([&] { return Flash1.Object() != nullptr && Flash1.Object()->SetMovie(label); });
        break;
    }
}

}  // namespace viewer
