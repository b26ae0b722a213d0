// The commands the reduced program does its own way: the full-screen
// button, view as text, file information, stopping the music and a key
// pressed on the window itself.

#include "viewer/shell/Application.h"
#include "viewer/shell/FileKinds.h"
#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"

namespace viewer {

void Form1::ReducedFullScreen_Click() {
    const std::string& path = Label1.Caption();
    Step([&] { return !MM1.Visible() || (MM1.Object() != nullptr && MM1.Object()->SetFullScreen(true)); });
    Step([&] {
        if (!Flash1.Visible()) return true;
        // The full-screen windows take the file's path from the clipboard.
        services_.clipboard.SetText(path);
        if (Flash1.Object() != nullptr) Flash1.Object()->SetMovie("0");
        return LoadAndShow("FullFLASH");
    });
    Step([&] {
        if (!Image1.Visible()) return true;
        services_.clipboard.SetText(path);
        return LoadAndShow("FullImage");
    });
    const std::string name = File1.FileName();
    for (std::string_view ending : {"exe", "EXE", "bat", "BAT"}) {
        if (HasEnding(name, ending, EndingMode::Exact)) {
            Step([&] { return bool(services_.starter.Start(path, platform::WindowStyle::NormalFocus)); });
            break;
        }
    }
}

bool Form1::LoadAndShow(std::string_view name) {
    forms::Form* window = app_.Load(name);
    if (window == nullptr) return false;
    window->SetVisible(true);
    return true;
}

void Form1::ReducedViewAsText_Click() {
    if (File1.FileName().empty()) {
        Message("Вы не выбрали файл!");
        return;
    }
    Step([&] {
        RTF1.SetVisible(true);
        return RTF1.Object() != nullptr && RTF1.Object()->LoadFile(Label1.Caption());
    });
}

void Form1::ReducedFileInfo_Click() {
    if (File1.FileName().empty()) {
        Message("Путь: " + Dir1.Path());
        return;
    }
    std::optional<std::uint64_t> length = services_.fs.FileLength(Label1.Caption());
    const std::string size = length ? std::to_string(*length) + " байт" : "неизвестен";
    Message("Файл: " + Label1.Caption() + "\r\nРазмер файла: " + size + "\r\n" + resolutionText_);
}

void Form1::ReducedStopMusic_Click() {
    // The player stays on view.
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(""); });
}

// Only keys that no control of the window takes reach the window itself.
void Form1::ReducedForm_KeyDown() {
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->Pause(); });
}

}  // namespace viewer
