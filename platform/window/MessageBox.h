#pragma once
// Message boxes owned by a window, as a control raises them. The boxes go
// to the process's dialog service (the front end's real boxes, or a
// script's recording fake); without one, a box is answered with its first
// button and shown nowhere. The owner is kept with each box so that a front
// end can place it over that window.

#include "platform/PlatformApi.h"
#include "platform/ui/Dialogs.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform {

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr INT IDOK = 1;
constexpr INT IDCANCEL = 2;
constexpr INT IDYES = 6;
constexpr INT IDNO = 7;

// The service boxes go to; null shows none. It must outlive its use.
void SetMessageBoxService(ui::IDialogs* dialogs);
// The window that owns the box being shown on this thread (null outside one).
HWND MessageBoxOwner();

// Text and caption in the thread's ANSI code page; a null caption is "Error".
INT MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
INT MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);

}  // namespace platform
PLATFORM_API_END
