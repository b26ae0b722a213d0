#pragma once
// The window an instance is given to draw in. The instance takes the
// window over by replacing its window procedure (subclassing): painting,
// size changes, the wheel and the keys come to the instance, everything
// else goes on to the procedure that was there before. When the instance
// ends, that procedure is put back.
//
// Threads: everything runs on the window's thread, except
// PostRenderingDone, which the rendering thread calls; it only posts a
// message, which the window's thread turns into a repaint.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window/Window.h"

namespace npdjvu {

class Instance;

// What the window asks of the instance it shows.
class IWindowClient {
public:
    // Draws the view into a 32-bit top-down BGRA picture of the window's size.
    virtual void PaintView(std::uint8_t* pixels, int width, int height, std::int64_t stride) = 0;
    // The picture is on the window: work that can wait (rendering ahead)
    // starts now, so it does not hold up the picture.
    virtual void ViewPainted() = 0;
    virtual void ViewResized(int width, int height) = 0;
    // Takes in finished renderings; answers whether the picture changed.
    virtual bool TakeRenderings() = 0;
    // Input; each answers whether it was used. `control`: the Ctrl key is
    // held.
    virtual bool Wheel(int delta, bool zoom) = 0;
    virtual bool Key(unsigned virtualKey, bool control) = 0;
    virtual bool Character(unsigned character, bool control) = 0;
    // The left button pressed, moved with it held, and let go, at a point
    // of the window.
    virtual bool Press(int x, int y) = 0;
    virtual bool Drag(int x, int y) = 0;
    virtual bool Release(int x, int y) = 0;
    // The pointer moved over the window with no button held, or left it.
    virtual void Hover(int x, int y) = 0;
    virtual void Left() = 0;

protected:
    ~IWindowClient() = default;
};

class InstanceWindow {
public:
    // Takes the window over for client; null when handle is not a living
    // window of this process (then the caller draws nowhere).
    static std::unique_ptr<InstanceWindow> Attach(void* handle, IWindowClient& client);
    ~InstanceWindow();
    InstanceWindow(const InstanceWindow&) = delete;
    InstanceWindow& operator=(const InstanceWindow&) = delete;

    platform::HWND Handle() const { return window_; }
    // The client area's size; 0 x 0 once the window is gone.
    int Width() const;
    int Height() const;
    // The whole window is painted again at its next paint.
    void Invalidate() const;
    // From any thread: a rendering has finished.
    static void PostRenderingDone(platform::HWND window);

    // The message the rendering thread posts.
    static constexpr platform::UINT kRenderingDone = platform::WM_USER + 0x1D7;
    // The message a paint posts to start the work that can wait.
    static constexpr platform::UINT kRenderAhead = platform::WM_USER + 0x1D8;

private:
    InstanceWindow(platform::HWND window, IWindowClient& client) : window_(window), client_(&client) {}
    static platform::LRESULT Procedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                       platform::LPARAM lParam);
    // Answers whether the message was handled here.
    bool Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam, platform::LRESULT& result);
    void Paint();
    void Forget() { window_ = nullptr; }

    platform::HWND window_;
    IWindowClient* client_;
    // The picture a paint draws, reused from paint to paint. It is not
    // cleared when made: the view draws every one of its pixels.
    struct Picture {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };
    static Picture& Spare();
    Picture picture_;
    bool aheadPosted_ = false;
};

}  // namespace npdjvu
