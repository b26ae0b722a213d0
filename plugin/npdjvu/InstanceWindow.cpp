#include "plugin/npdjvu/InstanceWindow.h"

#include <map>
#include <mutex>

#include "platform/gdi/Gdi.h"

using namespace platform;

namespace npdjvu {

namespace {

// Every window taken over, with the procedure it had before and the
// instance window showing in it now (null between two instances, when
// another procedure was put over ours meanwhile and ours must stay to
// pass messages on).
struct Taken {
    InstanceWindow* owner = nullptr;
    WNDPROC previous = nullptr;
};

std::mutex g_lock;
std::map<HWND, Taken>& TakenWindows() {
    static std::map<HWND, Taken> windows;
    return windows;
}

bool ControlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

std::unique_ptr<InstanceWindow> InstanceWindow::Attach(void* handle, IWindowClient& client) {
    auto window = static_cast<HWND>(handle);
    if (!window || !IsWindow(window)) return nullptr;
    std::unique_ptr<InstanceWindow> attached(new InstanceWindow(window, client));
    const auto ours = reinterpret_cast<LONG_PTR>(&InstanceWindow::Procedure);
    std::lock_guard hold(g_lock);
    Taken& taken = TakenWindows()[window];
    if (taken.owner) taken.owner->Forget();   // one instance shows in a window at a time
    taken.owner = attached.get();
    if (!taken.previous) {
        // The procedure is read and replaced in one step so that the
        // previous one is never lost.
        const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, ours);
        if (previous == ours) {
            // Ours already, from an instance that left it in place.
            taken.previous = nullptr;
        } else {
            taken.previous = reinterpret_cast<WNDPROC>(previous);
        }
    }
    return attached;
}

// The picture of the last instance window to end, kept for the next one:
// a new document shown in a window of the same size paints at once, without
// the system handing out and clearing fresh memory for its picture first.
// One window's picture at most; the lock guards it.
InstanceWindow::Picture& InstanceWindow::Spare() {
    static Picture spare;
    return spare;
}

InstanceWindow::~InstanceWindow() {
    if (picture_.bytes) {
        std::lock_guard hold(g_lock);
        Spare() = std::move(picture_);
    }
    if (!window_) return;
    const auto ours = reinterpret_cast<LONG_PTR>(&InstanceWindow::Procedure);
    std::lock_guard hold(g_lock);
    auto it = TakenWindows().find(window_);
    if (it == TakenWindows().end() || it->second.owner != this) return;
    it->second.owner = nullptr;
    // Ours is put back only while it is still the window's procedure;
    // otherwise someone subclassed after us and calls ours as their
    // previous one, so ours stays and passes everything on.
    if (IsWindow(window_) && GetWindowLongPtrA(window_, GWLP_WNDPROC) == ours && it->second.previous) {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        TakenWindows().erase(it);
    }
}

int InstanceWindow::Width() const {
    RECT client{};
    return window_ && GetClientRect(window_, &client) ? static_cast<int>(client.right - client.left) : 0;
}

int InstanceWindow::Height() const {
    RECT client{};
    return window_ && GetClientRect(window_, &client) ? static_cast<int>(client.bottom - client.top) : 0;
}

void InstanceWindow::Invalidate() const {
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void InstanceWindow::PostRenderingDone(HWND window) {
    // A window gone meanwhile refuses the message; nothing else to do.
    if (window) PostMessageA(window, kRenderingDone, 0, 0);
}

LRESULT InstanceWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InstanceWindow* owner = nullptr;
    WNDPROC previous = nullptr;
    {
        std::lock_guard hold(g_lock);
        auto it = TakenWindows().find(window);
        if (it == TakenWindows().end()) return DefWindowProcA(window, message, wParam, lParam);
        owner = it->second.owner;
        previous = it->second.previous;
        if (message == WM_NCDESTROY) {
            if (owner) owner->Forget();
            TakenWindows().erase(it);
            owner = nullptr;
        }
    }
    if (owner) {
        LRESULT result = 0;
        if (owner->Handle(message, wParam, lParam, result)) return result;
    }
    return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                    : DefWindowProcA(window, message, wParam, lParam);
}

bool InstanceWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The client may end the instance while it handles a message (its
    // notifications reach the container, which may replace the document),
    // so nothing of this object is touched after a call into the client.
    IWindowClient* client = client_;
    const HWND window = window_;
    switch (message) {
        case WM_PAINT:
            Paint();
            result = 0;
            return true;
        case WM_ERASEBKGND:
            // The view paints every pixel; erasing first would only flicker.
            result = 1;
            return true;
        case WM_SIZE:
            client->ViewResized(LOWORD(static_cast<UINT_PTR>(lParam)), HIWORD(static_cast<UINT_PTR>(lParam)));
            return false;   // the control keeps its own size handling
        case kRenderAhead:
            aheadPosted_ = false;
            client->ViewPainted();
            result = 0;
            return true;
        case kRenderingDone:
            if (client->TakeRenderings()) InvalidateRect(window, nullptr, FALSE);
            result = 0;
            return true;
        case WM_MOUSEWHEEL: {
            const int delta = static_cast<std::int16_t>(HIWORD(static_cast<UINT_PTR>(wParam)));
            const bool zoom = (LOWORD(static_cast<UINT_PTR>(wParam)) & MK_CONTROL) != 0 || ControlHeld();
            result = 0;
            return client->Wheel(delta, zoom);
        }
        case WM_KEYDOWN:
            result = 0;
            return client->Key(static_cast<unsigned>(wParam), ControlHeld());
        case WM_CHAR:
            result = 0;
            return client->Character(static_cast<unsigned>(wParam), ControlHeld());
        case WM_LBUTTONDOWN:
            result = 0;
            return client->Press(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        case WM_MOUSEMOVE:
            if (!(wParam & MK_LBUTTON)) {
                // Passed on as well: the pointer's moves are the window's too.
                client->Hover(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                return false;
            }
            result = 0;
            return client->Drag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        case WM_MOUSELEAVE:
            client->Left();
            return false;
        case WM_LBUTTONUP:
            result = 0;
            return client->Release(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        default:
            return false;
    }
}

void InstanceWindow::Paint() {
    const HWND window = window_;
    IWindowClient* client = client_;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT area{};
    GetClientRect(window, &area);
    const int width = static_cast<int>(area.right - area.left), height = static_cast<int>(area.bottom - area.top);
    if (width > 0 && height > 0) {
        // The picture is taken out of the object while it is drawn, so it
        // survives the object if the client ends it meanwhile.
        Picture picture = std::move(picture_);
        const std::int64_t stride = static_cast<std::int64_t>(width) * 4;
        const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
        if (picture.size != size) {
            std::lock_guard hold(g_lock);
            if (Spare().size == size) picture = std::move(Spare());
        }
        if (picture.size != size) picture = Picture{std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
        client->PaintView(picture.bytes.get(), width, height, stride);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;   // top-down, as the view draws
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), picture.bytes.get(), &info, DIB_RGB_COLORS);
        EndPaint(window, &paint);
        {
            std::lock_guard hold(g_lock);
            auto it = TakenWindows().find(window);
            if (it == TakenWindows().end() || it->second.owner != this) return;   // the client ended meanwhile
            picture_ = std::move(picture);
        }
        // What can wait starts once the thread is back in its loop, so that
        // waking the rendering thread never holds up the picture.
        if (!aheadPosted_) aheadPosted_ = PostMessageA(window, kRenderAhead, 0, 0) != FALSE;
        return;
    }
    EndPaint(window, &paint);
}

}  // namespace npdjvu
