#pragma once
// What shows the windows. The window layer keeps every window's record and
// picture; a backend is told when windows appear, move, need painting, take
// the focus or start timers, and shows them in a real window system. With
// no backend set the layer is headless: nothing is shown, painting waits
// for UpdateWindow or PaintPendingWindows, timers for ElapseTimers.
//
// Calls come on the window's thread, outside the layer's lock, so a backend
// may call back into the layer.

#include "platform/PlatformApi.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform {

class IWindowBackend {
public:
    virtual void Created(HWND window) = 0;
    virtual void Destroyed(HWND window) = 0;
    // Moved, resized, shown, hidden or given another parent.
    virtual void Placed(HWND window) = 0;
    // The window's update region grew: schedule a paint.
    virtual void Invalidated(HWND window) = 0;
    virtual void FocusSet(HWND window) = 0;
    virtual void TimerSet(HWND window, UINT_PTR id, UINT elapse) = 0;
    virtual void TimerKilled(HWND window, UINT_PTR id) = 0;

protected:
    ~IWindowBackend() = default;
};

// The backend for the whole process; null returns to headless. The object
// must outlive every window created while it is set.
void SetWindowBackend(IWindowBackend* backend);

// Runs f on the window's picture (its client size) under the layer's lock;
// FALSE for a window that is gone.
BOOL WithWindowSurface(HWND window, const std::function<void(Bitmap& surface)>& f);
// The window's picture with its visible children drawn over it at their
// places, as the screen would show it. Empty for a window that is gone.
Bitmap CaptureWindow(HWND window);

// Whether the window's pending paint asked for its background to be
// erased; the flag is cleared. BeginPaint's part.
bool TakeEraseFlag(HWND window);

// A backend's data for a window (its native widget), kept with the record.
void SetBackendData(HWND window, void* data);
void* BackendData(HWND window);

}  // namespace platform
PLATFORM_API_END
