// The control's window: its class, its messages and what it paints itself.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "control/object/CDjVuCtl.h"
#include "platform/gdi/Gdi.h"

using namespace platform;

namespace vellora {

namespace {

// Messages a container reflects back to the control that sent them, at
// this offset from their own numbers.
constexpr UINT kReflectedBase = 0x2000;
constexpr UINT kReflected[] = {WM_DRAWITEM,        WM_MEASUREITEM,      WM_DELETEITEM,       WM_VKEYTOITEM,
                               WM_CHARTOITEM,      WM_COMPAREITEM,      WM_NOTIFY,           WM_COMMAND,
                               WM_HSCROLL,         WM_VSCROLL,          WM_CTLCOLORMSGBOX,   WM_CTLCOLOREDIT,
                               WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN,      WM_CTLCOLORDLG,      WM_CTLCOLORSCROLLBAR,
                               WM_CTLCOLORSTATIC,  WM_PARENTNOTIFY};

// Which control owns which window. Kept here rather than in the window's
// user data, which the plug-in is free to use for its own purposes.
std::mutex g_ownersLock;
std::map<HWND, CDjVuCtl*> g_owners;

CDjVuCtl* OwnerOf(HWND window) {
    std::lock_guard lock(g_ownersLock);
    auto it = g_owners.find(window);
    return it == g_owners.end() ? nullptr : it->second;
}

void SetOwner(HWND window, CDjVuCtl* control) {
    std::lock_guard lock(g_ownersLock);
    if (control)
        g_owners[window] = control;
    else
        g_owners.erase(window);
}

}  // namespace

void CDjVuCtl::OnWindowCreated(HWND window) {
    SetOwner(window, this);
    window_ = window;
    // A window created again after an in-place deactivation gets a fresh
    // instance: the one made for the previous window goes first, so that no
    // instance is left behind without its NPP_Destroy.
    if (instance_.Exists()) instance_.Destroy(library_);
    instance_.window = NPWindow{};
    instance_.window.window = window;
    instance_.record.ndata = static_cast<IPluginHost*>(this);
    frameHooks_.Hook(window);
    instance_.mimeType = "image/vnd.djvu";
    CreatePluginInstance();
}

LRESULT CDjVuCtl::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        DrawLoadError(dc, client);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETFOCUS:
        TellSiteOfFocus(true);
        UIActivate();
        break;
    case WM_KILLFOCUS:
        TellSiteOfFocus(false);
        break;
    case WM_MOUSEACTIVATE:
        UIActivate();
        break;
    default:
        if (message >= kReflectedBase) {
            UINT plain = message - kReflectedBase;
            for (UINT reflected : kReflected)
                if (plain == reflected) return DefWindowProcA(window, plain, wParam, lParam);
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CDjVuCtl::DrawLoadError(HDC dc, const RECT& bounds) const {
    const char* text = library_.LoadErrorText();
    if (!text || !*text) return;
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutA(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, text,
             static_cast<INT>(strnlen(text, PluginLibrary::kErrorTextBytes)));
}

LRESULT CDjVuCtl::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* control = create ? static_cast<CDjVuCtl*>(create->lpCreateParams) : nullptr;
        if (!control) return -1;
        control->OnWindowCreated(window);
        return 0;
    }
    CDjVuCtl* control = OwnerOf(window);
    if (message == WM_NCDESTROY) {
        SetOwner(window, nullptr);
        if (control && control->window_ == window) control->window_ = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return control ? control->OnMessage(window, message, wParam, lParam)
                   : DefWindowProcA(window, message, wParam, lParam);
}

HWND CDjVuCtl::CreateControlWindow(HWND parent, const RECT& rect) {
    // One class per process, named after the procedure's address as class
    // libraries of this kind name theirs.
    static std::once_flag registered;
    static std::string className;
    std::call_once(registered, [] {
        char name[32];
        std::snprintf(name, sizeof name, "ATL:%0*" PRIXPTR, static_cast<int>(sizeof(void*) * 2),
                      reinterpret_cast<std::uintptr_t>(&CDjVuCtl::WindowProcedure));
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = &CDjVuCtl::WindowProcedure;
        windowClass.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        className = name;
        windowClass.lpszClassName = className.c_str();
        if (!RegisterClassA(&windowClass)) {
            className = GenerateClassName("ATL:");
            windowClass.lpszClassName = className.c_str();
            RegisterClassA(&windowClass);
        }
    });
    return CreateWindowExA(0, className.c_str(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                           nullptr, this);
}

}  // namespace vellora
