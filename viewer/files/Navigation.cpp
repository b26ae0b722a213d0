// The "Навигация" menu: go to a typed folder or file (the clipboard's text
// is offered), open a web address in the web pane.

#include "viewer/shell/Form1.h"

#include "kernel/LetterCase.h"
#include "kernel/WindowsPathRules.h"
#include "viewer/shell/Step.h"

namespace viewer {
namespace {

using platform::FsError;

constexpr std::string_view kBadPath = "Неверный путь или доступ запрещен!";
constexpr std::string_view kBadLink = "Неверная ссылка или нет интернета или еще какие-то причины))";
constexpr std::string_view kNoAddress = "Введите адрес!";
// The address offered when opening a web address.
constexpr std::string_view kHomePage = "http://www.yandex.ru/";

}  // namespace

// Each step that fails says so, and the next one still runs.
void Form1::Navigation1_Click() {
    const auto step = [this](auto&& body) {
        if (!Step(body)) Tell(std::string(kBadPath));
    };
    std::string clip;
    std::string answer;
    // The reduced program always offers the folder path.
    if (traits_.edition == Edition::Full) {
        step([&] {
            clip = services_.clipboard.GetText();
            return true;
        });
    }
    step([&] {
        std::optional<std::string> typed =
            services_.dialogs.InputBox({"Укажите папку:", "Перейти:", clip.empty() ? Dir1.Path() : clip});
        answer = typed.value_or(std::string());
        return true;
    });
    step([&] { return !answer.empty() && Dir1.SetPath(answer) == FsError::None; });
    step([&] { return File1.SetPath(Dir1.Path()) == FsError::None; });
    step([&] { return Drive1.SetDrive(Dir1.Path()) == FsError::None; });
}

void Form1::NavigationOpenFile_Click() {
    const auto step = [this](auto&& body) {
        if (!Step(body)) Tell(std::string(kBadPath));
    };
    std::string clip;
    step([&] {
        clip = services_.clipboard.GetText();
        return true;
    });
    std::string answer;
    step([&] {
        answer = services_.dialogs.InputBox({"Введите адрес файла:", "Открыть:", clip.empty() ? Dir1.Path() : clip})
                     .value_or(std::string());
        return true;
    });
    // The answer becomes the file list's folder and name filter, and the
    // file it names becomes the list's selection.
    bool handed = false;
    step([&] {
        if (answer.empty() || File1.SetFileName(answer) != FsError::None) return false;
        const std::string name(kernel::SplitWindowsPath(answer).name);
        for (int i = 0; i < File1.ListCount(); ++i) {
            if (kernel::EqualsIgnoreCase(File1.List(i).value_or(std::string()), name)) {
                handed = File1.SetListIndex(i);
                break;
            }
        }
        return handed;
    });
    if (clip.empty()) return;
    // The folder list goes to the file's folder before the file is shown,
    // so that the path label, which the selection builds from the folder
    // list, names the file that is shown.
    step([&] { return Dir1.SetPath(File1.Path()) == FsError::None; });
    if (handed) FileSelection();
}

void Form1::navigation2_Click() {
    const auto step = [this](auto&& body) {
        if (!Step(body)) Tell(std::string(kBadLink));
    };
    const std::string answer =
        services_.dialogs.InputBox({"Введите адрес в интернете:", "Перейти:", std::string(kHomePage)})
            .value_or(std::string());
    if (answer.empty()) {
        Tell(std::string(kNoAddress));
        return;
    }
    step([&] { return Web1.Object() != nullptr && Web1.Object()->Navigate(answer); });
    step([&] {
        Web1.SetVisible(true);
        return true;
    });
    step([&] {
        Label1.SetCaption(answer);
        return true;
    });
}

}  // namespace viewer
