#pragma once
// The message boxes the control shows itself ("Failed to open", "Printer
// Name == NULL"): one function, so that every box the control raises goes
// through the window layer's owned boxes and from there to whatever dialog
// service the process has. Without one the box is answered at once with OK,
// as an unattended headless run expects.

#include <string>

#include "platform/window/Window.h"

namespace vellora {

// A box with an OK button, owned by owner (may be null). Texts are UTF-8.
void ShowControlMessageBox(platform::HWND owner, const std::string& text, const std::string& caption);

}  // namespace vellora
