/*
 * Turns A and W message box calls into a UTF-8 request with buttons and icon taken from the type
 * bits. The request goes to the dialog service set by SetMessageBoxService. The owner window is
 * recorded per thread while the service handles the box.
 */
#include "platform/window/MessageBox.h"

#include <atomic>

#include "kernel/Utf16.h"
#include "platform/text/CodePages.h"

namespace platform {

namespace {

// Atomic, so one thread can set the service while others show boxes.
std::atomic<ui::IDialogs*> g_dialogs{nullptr};
// Per thread, so boxes on different threads each report their own owner.
thread_local HWND t_owner = nullptr;

ui::MsgBoxButtons ButtonsOf(UINT type) {
    // The low 4 bits pick the buttons; an unlisted value gets a single OK.
    switch (type & 0xF) {
    case MB_OKCANCEL: return ui::MsgBoxButtons::OkCancel;
    case MB_YESNOCANCEL: return ui::MsgBoxButtons::YesNoCancel;
    case MB_YESNO: return ui::MsgBoxButtons::YesNo;
    default: return ui::MsgBoxButtons::Ok;
    }
}

ui::MsgBoxIcon IconOf(UINT type) {
    // The next 4 bits pick the icon; an unlisted value gets none.
    switch (type & 0xF0) {
    case MB_ICONERROR: return ui::MsgBoxIcon::Critical;
    case MB_ICONQUESTION: return ui::MsgBoxIcon::Question;
    case MB_ICONWARNING: return ui::MsgBoxIcon::Exclamation;
    case MB_ICONINFORMATION: return ui::MsgBoxIcon::Information;
    default: return ui::MsgBoxIcon::None;
    }
}

INT Show(HWND owner, std::string text, std::string caption, UINT type) {
    ui::MessageBoxRequest request{std::move(text), std::move(caption), ButtonsOf(type), IconOf(type)};
    ui::IDialogs* dialogs = g_dialogs.load();
    if (!dialogs) return static_cast<INT>(ui::DefaultButton(request.buttons));
    // The outer owner is restored afterwards, so a box raised while another is open on this thread
    // leaves the first one's owner in place.
    HWND outer = t_owner;
    t_owner = owner;
    INT answer = static_cast<INT>(dialogs->MessageBox(request));
    t_owner = outer;
    return answer;
}

}  // namespace

void SetMessageBoxService(ui::IDialogs* dialogs) { g_dialogs = dialogs; }

HWND MessageBoxOwner() { return t_owner; }

INT MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    auto wideText = ToWide(CP_THREAD_ACP, text ? text : "");
    auto wideCaption = ToWide(CP_THREAD_ACP, caption ? caption : "Error");
    // A conversion failure shows nothing and returns 0.
    if (!wideText || !wideCaption) return 0;
    return MessageBoxW(owner, wideText->c_str(), wideCaption->c_str(), type);
}

INT MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
    // Invalid UTF-16 is replaced instead of failing, so the box is still shown.
    return Show(owner, kernel::Utf16ToUtf8(text ? text : u"", kernel::BadText::Replace).value_or(""),
                kernel::Utf16ToUtf8(caption ? caption : u"Error", kernel::BadText::Replace).value_or(""), type);
}

}  // namespace platform
