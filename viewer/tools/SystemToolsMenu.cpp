// The handlers of the "Дополнительно" and "Информация" menus: screenshots,
// shut-down and restart, the system's version and the about box.

#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"
#include "viewer/tools/SystemTools.h"

namespace viewer {

namespace {

constexpr int kWaitWithWindow = 300;      // ms, for the menu to close
constexpr int kWaitWithoutWindow = 1000;  // ms, for the hidden window to leave the screen

}  // namespace

void Form1::Wait(int milliseconds) {
    if (services_.wait) services_.wait(milliseconds);
}

void Form1::Message(std::string_view text) {
    services_.dialogs.MessageBox(
        {std::string(text), "", platform::ui::MsgBoxButtons::Ok, platform::ui::MsgBoxIcon::None});
}

void Form1::AnotherScreenShotWith_Click() {
    Wait(kWaitWithWindow);
    TakeScreenShot();
}

void Form1::AnotherScreenShotWithOut_Click() {
    SetVisible(false);
    Wait(kWaitWithoutWindow);
    TakeScreenShot();
    SetVisible(true);
}

void Form1::TakeScreenShot() {
    // Every failing step says so and the next one runs: a picture that
    // cannot be saved still reaches the clipboard.
    auto step = [&](auto&& action) {
        if (!Step(action)) Message(kPathNotFound);
    };
    step([&] {
        screenShotPicture_.reset();
        return true;
    });
    step([&] {
        if (services_.screen == nullptr) return false;
        const platform::ui::ScreenMetrics size = services_.screen->Metrics();
        ScreenShot.SetWidth(size.width);
        ScreenShot.SetHeight(size.height);
        return size.width > 0 && size.height > 0;
    });
    step([&] {
        if (services_.fs.FolderExists(kScreenshotFolder)) return true;
        return bool(services_.fs.CreateFolder(kScreenshotFolder));
    });
    step([&] {
        if (services_.screen == nullptr) return false;
        screenShotPicture_ = services_.screen->Grab();
        return screenShotPicture_.has_value();
    });
    std::optional<std::string> answer = services_.dialogs.InputBox(
        {std::string(kScreenshotPrompt), std::string(kScreenshotTitle), DefaultScreenshotName(services_.regional)});
    // An empty answer, a cancel too, takes the default name as the clock
    // gives it now.
    const std::string file =
        answer && !answer->empty() ? *answer : DefaultScreenshotName(services_.regional);
    step([&] {
        if (!screenShotPicture_) return false;
        const std::string bytes = platform::ui::EncodeBmp(*screenShotPicture_);
        return !bytes.empty() && bool(services_.fs.WriteAll(file, bytes));
    });
    step([&] { return screenShotPicture_ && services_.clipboard.SetBitmap(*screenShotPicture_); });
}

void Form1::AnotherShutDown_Click() { ShutDownComputer(); }

void Form1::ShutDownComputer() {
    // No question and no message: a refusal leaves the program running.
    Step([&] { return services_.power != nullptr && services_.power->Request(platform::PowerAction::PowerOff); });
}

void Form1::AnotherReBoot_Click() {
    if (!Step([&] { return services_.power != nullptr && services_.power->Request(platform::PowerAction::Reboot); }))
        Message(kRebootRefused);
}

void Form1::InfoSys_Click() {
    platform::SystemVersion version;
    if (services_.systemVersion != nullptr) version = services_.systemVersion->Version();
    Message(VersionMessage(version));
}

void Form1::infoAbout_Click() {
    if (platform::forms::Form* about = app_.Load("About")) about->SetVisible(true);
}

}  // namespace viewer
