/*
 * Finds the browser frame window above a control and puts this object's window procedures in front
 * of those of the frame's document view and ReBarWindow32 tool bar, keeping each replaced
 * procedure in a Hooked slot. Install stores the FrameHooks pointer in each hooked window's user
 * data, and the static procedures read it back through HooksOf to reach print_ and the procedure
 * to forward to. Hook can run repeatedly, because a window already carrying our procedure is
 * skipped. Restore, also run by the destructor, must come before the object goes away so that no
 * window keeps a procedure or user data pointing at it.
 */
#include "control/host/FrameHooks.h"

#include <cstring>

#include "platform/window/Menu.h"

using namespace platform;

namespace vellora {

namespace {

bool HasClass(HWND window, const char* name) {
    char buffer[64];
    // A class name longer than 63 characters is cut to fit the buffer, so it can never equal any
    // of the shorter names looked for here.
    return GetClassNameA(window, buffer, sizeof buffer) > 0 && std::strcmp(buffer, name) == 0;
}

// The first descendant of the given class, depth first in creation order.
HWND FindDescendant(HWND root, const char* name) {
    // Recursion depth follows the depth of the window tree below root.
    for (HWND child : ChildWindows(root)) {
        if (HasClass(child, name)) return child;
        if (HWND found = FindDescendant(child, name)) return found;
    }
    return nullptr;
}

FrameHooks* HooksOf(HWND window) { return reinterpret_cast<FrameHooks*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

}  // namespace

void FrameHooks::Hook(HWND controlWindow) {
    HWND frame = nullptr;
    // The nearest "IEFrame" ancestor wins; with none, nothing is hooked and earlier hooks stay as
    // they are.
    for (HWND w = GetParent(controlWindow); w; w = GetParent(w)) {
        if (HasClass(w, "IEFrame")) {
            frame = w;
            break;
        }
    }
    if (!frame) return;
    if (FindDescendant(frame, "DjVuImageWindow")) {
        Restore();
        return;
    }
    // Either window may be missing, in which case its slot keeps whatever it held before.
    if (HWND view = FindDescendant(frame, "Shell DocObject View")) Install(view_, view, &ViewProcedure);
    if (HWND bar = FindDescendant(frame, "ReBarWindow32")) Install(toolBar_, bar, &ToolBarProcedure);
}

void FrameHooks::Install(Hooked& slot, HWND window, WNDPROC hook) {
    // Without this check a second Install would save our own procedure as the previous one, and
    // forwarding would call itself without end.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) == hook) return;
    // Whatever the window kept in its user data is replaced by this pointer.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    slot.window = window;
    slot.previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook)));
}

void FrameHooks::Restore() {
    for (Hooked* slot : {&view_, &toolBar_}) {
        if (slot->window && IsWindow(slot->window)) {
            SetWindowLongPtrA(slot->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(slot->previous));
            // The window's user data pointed at us; leave nothing that could dangle.
            if (HooksOf(slot->window) == this) SetWindowLongPtrA(slot->window, GWLP_USERDATA, 0);
        }
        *slot = Hooked{};
    }
}

LRESULT FrameHooks::ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FrameHooks* hooks = HooksOf(window);
    // A window whose user data or slot does not match gets DefWindowProcA at the bottom instead of
    // a saved procedure.
    WNDPROC previous = hooks && hooks->view_.window == window ? hooks->view_.previous : nullptr;
    // The print command is swallowed even when print_ is empty, so the browser's own handler never
    // sees it.
    if (hooks && message == WM_COMMAND && LOWORD(wParam) == kPrintCommand) {
        if (hooks->print_) hooks->print_();
        return 0;
    }
    // The blocked command is dropped whether or not the hooks are found.
    if (message == WM_COMMAND && LOWORD(wParam) == kBlockedCommand) return 0;
    // The popup notification is answered here and never reaches the previous procedure; the
    // disabled list includes kBlockedCommand's value.
    if (message == WM_INITMENUPOPUP) {
        auto menu = reinterpret_cast<HMENU>(wParam);
        for (UINT item : kDisabledItems) EnableMenuItem(menu, item, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        // Enabled after the loop, so the print item ends up enabled on every popup menu this
        // window initialises.
        EnableMenuItem(menu, kPrintCommand, MF_BYCOMMAND | MF_ENABLED);
        return 0;
    }
    return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                    : DefWindowProcA(window, message, wParam, lParam);
}

// Only the print command is taken over here; the tool bar's other messages all go to its saved
// procedure.
LRESULT FrameHooks::ToolBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FrameHooks* hooks = HooksOf(window);
    WNDPROC previous = hooks && hooks->toolBar_.window == window ? hooks->toolBar_.previous : nullptr;
    if (hooks && message == WM_COMMAND && LOWORD(wParam) == kPrintCommand) {
        if (hooks->print_) hooks->print_();
        return 0;
    }
    return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                    : DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vellora
