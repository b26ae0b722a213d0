#pragma once
// Windows as far as the control needs them: classes registered by name,
// window handles with a parent, class names, window procedures and the
// creation and destruction messages. This implementation is headless: it
// keeps the records and delivers the messages, and draws nothing.

#include <string>

#include "platform/types/WinTypes.h"
#include "platform/PlatformApi.h"
#include "platform/modules/ModuleLoader.h"

PLATFORM_API_BEGIN
namespace platform {

struct WindowRecord;
using HWND = WindowRecord*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    void* hIcon;
    void* hCursor;
    void* hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    INT cy;
    INT cx;
    INT y;
    INT x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_COMMAND = 0x0111;
constexpr INT GWLP_WNDPROC = -4;
constexpr INT GWLP_USERDATA = -21;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

// Registers a class; 0 with ERROR_CLASS_ALREADY_EXISTS for a name in use.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
// A class name not yet registered, starting with prefix.
std::string GenerateClassName(const char* prefix);

// Sends WM_CREATE with the CREATESTRUCTA; a procedure answering -1 makes
// the creation fail (the window is destroyed again and null returned).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, INT x, INT y,
                     INT width, INT height, HWND parent, void* menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY, children first.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
// Copies the class name, cut to fit with a zero byte; returns its length.
INT GetClassNameA(HWND window, char* buffer, INT size);
LONG_PTR GetWindowLongPtrA(HWND window, INT index);
LONG_PTR SetWindowLongPtrA(HWND window, INT index, LONG_PTR value);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);   // in the parent's coordinates
// Moves and sizes; a size change sends WM_SIZE with the client size.
BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint);

}  // namespace platform
PLATFORM_API_END
