#pragma once
// Windows as the control and a plug-in use them: classes registered by name,
// window handles with a parent, window procedures that can be replaced
// (subclassing), user data, sizes, visibility, focus, timers, invalidation
// and painting, and a queue of posted messages per thread.
//
// Every window keeps its picture in an in-memory surface of its client size
// (platform/gdi draws into it). What shows that picture is the window
// backend: the headless one shows nothing, and tests read the surfaces back
// with CaptureWindow; the Qt one gives every window a native widget and
// turns the widget's events into the messages below.
//
// Threads: a window belongs to the thread that created it. SendMessageA
// calls the procedure on the calling thread; PostMessageA may be called from
// any thread and queues the message for the window's thread, whose loop
// dispatches it (DrainPostedMessages, or PeekMessageA and DispatchMessageA).

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/types/WinTypes.h"

PLATFORM_API_BEGIN
namespace platform {

struct WindowRecord;
using HWND = WindowRecord*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);
using COLORREF = DWORD;   // 0x00BBGGRR

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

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
    void* hbrBackground;   // a brush, or a system colour index plus one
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

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;

// Mouse message key states (wParam) and the wheel's unit.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr INT WHEEL_DELTA = 120;
// WM_MOUSEACTIVATE answers.
constexpr LRESULT MA_ACTIVATE = 1;

constexpr INT GWLP_WNDPROC = -4;
constexpr INT GWLP_USERDATA = -21;
constexpr INT GWL_STYLE = -16;
constexpr INT GWL_EXSTYLE = -20;

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOW = 5;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Packing of coordinates and sizes into lParam, as the messages carry them.
constexpr LPARAM MAKELPARAM(INT low, INT high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(high) & 0xFFFF) << 16 |
                                                          (static_cast<std::uint32_t>(low) & 0xFFFF)));
}
constexpr INT GET_X_LPARAM(LPARAM value) { return static_cast<std::int16_t>(value & 0xFFFF); }
constexpr INT GET_Y_LPARAM(LPARAM value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }
constexpr WORD LOWORD(UINT_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(UINT_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }

// The parent that makes a message-only window: it is never shown, painted
// or told to a backend, and serves only to receive posted messages on the
// thread that created it.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

// Registers a class; 0 with ERROR_CLASS_ALREADY_EXISTS for a name in use.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
// A class name not yet registered, starting with prefix.
std::string GenerateClassName(const char* prefix);

// Sends WM_CREATE with the CREATESTRUCTA; a procedure answering -1 makes
// the creation fail (the window is destroyed again and null returned). A
// window without WS_VISIBLE starts hidden; a new window needs painting.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, INT x, INT y,
                     INT width, INT height, HWND parent, void* menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY, children first; messages still queued
// for the window are dropped.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
// Moves the window under a new parent (null for top level); the old parent.
HWND SetParent(HWND window, HWND parent);
// Copies the class name, cut to fit with a zero byte; returns its length.
INT GetClassNameA(HWND window, char* buffer, INT size);
// GWLP_WNDPROC, GWLP_USERDATA, GWL_STYLE, GWL_EXSTYLE. Replacing the
// procedure subclasses the window: the old one is returned, to be called
// with CallWindowProcA for what the new one does not handle.
LONG_PTR GetWindowLongPtrA(HWND window, INT index);
LONG_PTR SetWindowLongPtrA(HWND window, INT index, LONG_PTR value);
constexpr INT GCL_STYLE = -26;
// The class's style (GCL_STYLE) for a window; 0 for a window that is gone.
LONG_PTR GetClassLongPtrA(HWND window, INT index);
// The window's living children, oldest first.
std::vector<HWND> ChildWindows(HWND window);
// The thread a window belongs to.
std::thread::id WindowThread(HWND window);

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_ERASEBKGND fills the client area with the class's background; WM_PAINT
// validates the window; everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message for the window's thread; callable from any thread. A
// null window queues a thread message for the calling thread. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The calling thread's queue: takes (PM_REMOVE) or looks at the oldest
// message for window (null: any) with a number in [first, last] (0, 0: any).
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Calls the message's window procedure (or a timer's procedure).
LRESULT DispatchMessageA(const MSG* message);
// Dispatches the messages queued for the calling thread up to now, oldest
// first; messages posted meanwhile wait for the next drain. Returns how many
// were dispatched. Messages for windows destroyed since are dropped.
std::size_t DrainPostedMessages();
// Waits until the calling thread's queue holds a message or the time is up;
// TRUE when a message is waiting. A message loop without a backend sleeps
// here between drains.
BOOL WaitForPostedMessage(DWORD milliseconds);
// Called, on the posting thread, whenever a message lands in the calling
// thread's queue, so that the thread's event loop can schedule a drain.
// An empty function removes it.
void SetPostedMessageWaker(std::function<void()> waker);

BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);   // in the parent's coordinates
// Moves and sizes; a size change sends WM_SIZE with the client size and,
// for classes with CS_HREDRAW or CS_VREDRAW, invalidates the whole window.
BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint);
BOOL ShowWindow(HWND window, INT command);
BOOL IsWindowVisible(HWND window);   // the window and all its ancestors shown

// Gives the keyboard focus: WM_KILLFOCUS to the window losing it, then
// WM_SETFOCUS to the one gaining it. Returns the previous focus window.
HWND SetFocus(HWND window);
HWND GetFocus();

// The keyboard as the window layer knows it, for the whole process. A key
// is down from the WM_KEYDOWN sent for it until its WM_KEYUP; an input
// backend sets the keys whose messages it does not send (modifiers already
// held when a window got the focus) with SetKeyDown. GetKeyState answers
// with the high bit set (a negative number) while the key is down and the
// low bit flipped at each press, as a toggle key counts.
constexpr INT VK_SHIFT = 0x10;
constexpr INT VK_CONTROL = 0x11;
constexpr INT VK_MENU = 0x12;
SHORT GetKeyState(INT virtualKey);
void SetKeyDown(INT virtualKey, BOOL down);

// Adds rect (null: the whole client area) to the window's update region;
// the window is painted at the next UpdateWindow or backend paint.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT when the update region is not empty.
BOOL UpdateWindow(HWND window);
// Paints every window of the calling thread that needs it, parents first.
void PaintPendingWindows();

// Timers: WM_TIMER with the identifier in wParam (or the timer procedure)
// every elapse milliseconds. Setting an existing identifier restarts it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
// Moves the headless clock on: each timer of the calling thread's windows
// that falls due is posted (once per drain, as Windows coalesces them).
// Backends with a clock of their own call FireTimer instead.
void ElapseTimers(UINT milliseconds);
void FireTimer(HWND window, UINT_PTR id);

}  // namespace platform
PLATFORM_API_END
