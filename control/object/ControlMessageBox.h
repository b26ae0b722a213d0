#pragma once
// The message boxes the control shows itself ("Failed to open", "Printer
// Name == NULL"): one function, so that the box can be routed to whatever
// dialog service the process has. Without one the box is answered at once
// with OK, as an unattended headless run expects.

#include <string>

#include "platform/ui/Dialogs.h"
#include "platform/window/Window.h"

namespace vellora {

// A box with an OK button, owned by owner (may be null). Texts are UTF-8.
void ShowControlMessageBox(platform::HWND owner, const std::string& text, const std::string& caption);

// The service the boxes go to; null for none. The caller keeps it alive.
void SetControlDialogs(platform::ui::IDialogs* dialogs);

}  // namespace vellora
