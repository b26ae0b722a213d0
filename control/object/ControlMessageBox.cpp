#include "control/object/ControlMessageBox.h"

#include <atomic>

namespace vellora {

namespace {
std::atomic<platform::ui::IDialogs*> g_dialogs{nullptr};
}

void ShowControlMessageBox(platform::HWND, const std::string& text, const std::string& caption) {
    platform::ui::IDialogs* dialogs = g_dialogs.load();
    if (!dialogs) return;
    platform::ui::MessageBoxRequest request;
    request.text = text;
    // An empty caption stays empty: the box is the control's, not the program's.
    request.title = caption;
    request.buttons = platform::ui::MsgBoxButtons::Ok;
    dialogs->MessageBox(request);
}

void SetControlDialogs(platform::ui::IDialogs* dialogs) { g_dialogs.store(dialogs); }

}  // namespace vellora
