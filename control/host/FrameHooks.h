#pragma once
// Ties a control into the Internet Explorer frame it sits in: the frame's
// document view and its tool bar get window procedures of ours in front of
// their own, so that the browser's print command prints the document and
// the commands the plug-in cannot serve are taken off the menus. Outside
// such a frame nothing is hooked.

#include <functional>

#include "platform/window/Window.h"

namespace vellora {

class FrameHooks {
public:
    static constexpr platform::UINT kPrintCommand = 260;
    static constexpr platform::UINT kBlockedCommand = 275;
    // Menu items taken away while the view's menus open, and the one enabled.
    static constexpr platform::UINT kDisabledItems[] = {275, 259, 277};

    // print runs the plug-in's print dialog; it is called from the hooks.
    explicit FrameHooks(std::function<void()> print) : print_(std::move(print)) {}
    ~FrameHooks() { Restore(); }
    FrameHooks(const FrameHooks&) = delete;
    FrameHooks& operator=(const FrameHooks&) = delete;

    // Looks for the frame above controlWindow and hooks its windows; a frame
    // that already holds a "DjVuImageWindow" keeps its own commands (and any
    // hooks of ours are undone).
    void Hook(platform::HWND controlWindow);
    // Puts back the procedures that were replaced; safe to call again.
    void Restore();

    struct Hooked {
        platform::HWND window = nullptr;
        platform::WNDPROC previous = nullptr;
    };
    const Hooked& View() const { return view_; }
    const Hooked& ToolBar() const { return toolBar_; }

private:
    static platform::LRESULT ViewProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                           platform::LPARAM lParam);
    static platform::LRESULT ToolBarProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam);
    void Install(Hooked& slot, platform::HWND window, platform::WNDPROC hook);

    std::function<void()> print_;
    Hooked view_;
    Hooked toolBar_;
};

}  // namespace vellora
