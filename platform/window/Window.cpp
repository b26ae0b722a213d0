/*
 * Emulates Win32 window management in process: classes, windows, per-thread message queues,
 * painting state, focus, key state and timers. One recursive mutex guards all tables. Most
 * functions read or change state under it, then release it before calling window procedures, timer
 * procedures or the backend, which may call back in. Window records are never freed, so handles to
 * destroyed windows can still be tested. Timers run on a headless clock per thread that
 * ElapseTimers advances, and they arrive as posted WM_TIMER messages.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/AsciiCase.h"
#include "platform/gdi/Gdi.h"
#include "platform/modules/LastError.h"
#include "platform/window/WindowBackend.h"

namespace platform {

// The elapse is the period in milliseconds; due is when it next fires on the owning thread's
// clock.
struct TimerRecord {
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC procedure = nullptr;
    std::uint64_t due = 0;   // on the headless clock
};

// A window's handle is this record's address. alive turns false at destruction, but the record
// stays in g_windows.
struct WindowRecord {
    std::string className;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    void* background = nullptr;
    HWND parent = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    bool alive = true;
    std::thread::id thread;
    bool needsPaint = false;
    bool needsErase = false;
    RECT update{};
    Bitmap surface;
    std::vector<TimerRecord> timers;
    void* backendData = nullptr;
    bool messageOnly = false;   // created under HWND_MESSAGE: no backend, no picture
};

namespace {

// Copied into each window when it is created, so a later unregister leaves existing windows
// working.
struct ClassRecord {
    WNDPROC procedure = nullptr;
    ATOM atom = 0;
    UINT style = 0;
    void* background = nullptr;
};

// The waker is called after each post to this queue, letting an outside event loop wake up.
struct ThreadQueue {
    std::deque<MSG> messages;
    std::function<void()> waker;
    std::uint64_t clock = 0;   // the headless timer clock, in milliseconds
};

// Recursive, so a callback run under the lock, such as WithWindowSurface's, may call other
// functions here. condition_variable_any is what lets g_posted wait on it.
std::recursive_mutex g_mutex;
std::map<std::string, ClassRecord> g_classes;
std::vector<std::unique_ptr<WindowRecord>> g_windows;   // kept so that stale handles stay safe to test
std::map<std::thread::id, ThreadQueue> g_queues;
std::condition_variable_any g_posted;   // a message landed in some thread's queue
ATOM g_nextAtom = 0xC000;
// Counter behind GenerateClassName; it only grows.
unsigned g_generated = 0;
// One focus for the whole process, not one per thread.
HWND g_focus = nullptr;
IWindowBackend* g_backend = nullptr;

// Class names match regardless of ASCII case; a null name is the empty name.
std::string Key(const char* name) { return kernel::AsciiUpper(name ? name : ""); }

// The caller holds the lock. Pointers are compared against records before any is read, so any
// value, even a stale or made-up one, can be tested.
bool Alive(HWND window) {
    if (!window) return false;
    for (const auto& w : g_windows)
        if (w.get() == window) return w->alive;
    return false;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Returns an all-zero rectangle when the two do not overlap.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{} : r;
}

// The bounding box of both; an empty side is ignored rather than stretching the result to the
// origin.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Client coordinates start at 0, 0 and have the window's size.
RECT ClientOf(HWND window) { return RECT{0, 0, Width(window->rect), Height(window->rect)}; }

// The backend as it stands; called outside the lock.
IWindowBackend* Backend() {
    std::lock_guard lock(g_mutex);
    return g_backend;
}

// The backend to tell of a window's showing, placing and painting: none for
// a message-only window, which nothing shows. Called outside the lock.
IWindowBackend* ShowingBackend(HWND window) {
    std::lock_guard lock(g_mutex);
    return window && window->messageOnly ? nullptr : g_backend;
}

// Marks part of the client area for painting; true when the backend should hear of it.
bool AddUpdate(HWND window, const RECT* rect, bool erase) {
    // The caller holds the lock. The part is clipped to the client: client 100×50 and rect
    // {90,40,200,80} give {90,40,100,50}.
    RECT part = rect ? Intersect(*rect, ClientOf(window)) : ClientOf(window);
    if (Empty(part)) return false;
    window->update = window->needsPaint ? Union(window->update, part) : part;
    window->needsPaint = true;
    // Once set, the erase request stays until TakeEraseFlag or a full validation clears it.
    window->needsErase = window->needsErase || erase;
    return true;
}

// Searches every thread's queue, since any thread may have posted to the window.
void DropMessagesFor(HWND window) {
    for (auto& [thread, queue] : g_queues) {
        auto& messages = queue.messages;
        messages.erase(std::remove_if(messages.begin(), messages.end(), [&](const MSG& m) { return m.hwnd == window; }),
                       messages.end());
    }
}

bool Matches(const MSG& m, HWND window, UINT first, UINT last) {
    if (window && m.hwnd != window) return false;
    // A 0, 0 range takes every message; a null window takes messages for all windows and for the
    // thread.
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// Each key's state: down, and the toggle its presses flip.
constexpr std::uint8_t kKeyDown = 1;
constexpr std::uint8_t kKeyToggled = 2;
// Atomics without the lock, so key state can be read and set from any thread.
std::array<std::atomic<std::uint8_t>, 256> g_keys{};

// The key messages sent to any window move the keyboard's state, so a
// procedure reading GetKeyState learns the modifiers held with a key.
void NoteKeyMessage(UINT message, WPARAM wParam) {
    // Only virtual keys up to 0xFF have state, and only key-down and key-up messages move it.
    if ((message != WM_KEYDOWN && message != WM_KEYUP) || wParam > 0xFF) return;
    SetKeyDown(static_cast<INT>(wParam), message == WM_KEYDOWN);
}

}  // namespace

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(g_mutex);
    auto key = Key(windowClass->lpszClassName);
    // Case-insensitive, so "Edit" and "EDIT" clash.
    if (g_classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Each registration takes the next atom, even after earlier classes are unregistered.
    ClassRecord record{windowClass->lpfnWndProc, g_nextAtom++, windowClass->style, windowClass->hbrBackground};
    g_classes[key] = record;
    return record.atom;
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    std::lock_guard lock(g_mutex);
    if (g_classes.erase(Key(className)) == 0) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    return TRUE;
}

std::string GenerateClassName(const char* prefix) {
    std::lock_guard lock(g_mutex);
    while (true) {
        char buf[32];
        // Eight hex digits follow the prefix: "Foo" and counter 1 give "Foo00000001". Names
        // already taken are skipped.
        std::snprintf(buf, sizeof buf, "%08X", ++g_generated);
        std::string name = std::string(prefix ? prefix : "") + buf;
        if (!g_classes.count(Key(name.c_str()))) return name;
    }
}

// ---- creation and destruction ----

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, INT x, INT y,
                     INT width, INT height, HWND parent, void* menu, HINSTANCE instance, void* param) {
    HWND window = nullptr;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_classes.find(Key(className));
        if (it == g_classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A message-only window ends up with no parent.
        const bool messageOnly = parent == HWND_MESSAGE;
        if (messageOnly) parent = nullptr;
        if (parent && !Alive(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto record = std::make_unique<WindowRecord>();
        record->messageOnly = messageOnly;
        record->className = className;
        record->procedure = it->second.procedure;
        record->classStyle = it->second.style;
        record->background = it->second.background;
        record->parent = parent;
        record->style = style;
        record->exStyle = exStyle;
        // Negative sizes become zero, so the rectangle is never inverted.
        record->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        record->thread = std::this_thread::get_id();
        if (!messageOnly) {
            // Only shown windows get a surface and a pending full repaint with erase.
            record->surface = Bitmap(Width(record->rect), Height(record->rect));
            AddUpdate(record.get(), nullptr, true);
        }
        window = record.get();
        g_windows.push_back(std::move(record));
    }
    // The backend is told outside the lock, after the record is listed and findable by handle.
    auto* backend = ShowingBackend(window);
    if (backend) backend->Created(window);
    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                         className, exStyle};
    // WM_CREATE returning -1 destroys the window, and the caller gets null. The backend hears of
    // invalidation only on success.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (backend) backend->Invalidated(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    std::vector<HWND> children;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        for (const auto& w : g_windows)
            if (w->alive && w->parent == window) children.push_back(w.get());
    }
    for (HWND child : children) DestroyWindow(child);
    // Both messages go while the window is still alive, so its procedure can still use it.
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    std::vector<TimerRecord> timers;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return TRUE;   // destroyed again from its own messages
        window->alive = false;
        // Timers are moved out so the backend can be told of each kill after the lock is released.
        timers = std::move(window->timers);
        window->timers.clear();
        window->surface = Bitmap();
        if (g_focus == window) g_focus = nullptr;
        // Queued messages are dropped, so none is later dispatched to the dead handle.
        DropMessagesFor(window);
    }
    if (auto* backend = Backend()) {
        for (const TimerRecord& t : timers) backend->TimerKilled(window, t.id);
        if (ShowingBackend(window)) backend->Destroyed(window);
    }
    return TRUE;
}

BOOL IsWindow(HWND window) {
    std::lock_guard lock(g_mutex);
    return Alive(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    std::lock_guard lock(g_mutex);
    return Alive(window) ? window->parent : nullptr;
}

HWND SetParent(HWND window, HWND parent) {
    HWND old = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window) || (parent && !Alive(parent))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Walking up from the new parent finds the window itself if the move would make a cycle.
        for (HWND p = parent; p; p = p->parent)
            if (p == window) {   // a window cannot become its own descendant
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        old = window->parent;
        window->parent = parent;
    }
    if (auto* backend = ShowingBackend(window)) backend->Placed(window);
    return old;
}

LONG_PTR GetClassLongPtrA(HWND window, INT index) {
    std::lock_guard lock(g_mutex);
    // GCL_STYLE is the only index answered; any other gives 0.
    if (!Alive(window) || index != GCL_STYLE) return 0;
    return window->classStyle;
}

std::vector<HWND> ChildWindows(HWND window) {
    std::lock_guard lock(g_mutex);
    std::vector<HWND> children;
    if (!Alive(window)) return children;
    for (const auto& w : g_windows)
        if (w->alive && w->parent == window) children.push_back(w.get());
    return children;
}

std::thread::id WindowThread(HWND window) {
    std::lock_guard lock(g_mutex);
    return Alive(window) ? window->thread : std::thread::id();
}

INT GetClassNameA(HWND window, char* buffer, INT size) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window) || !buffer || size <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Truncates to fit with its terminator and returns the copied length: size 4 and "BUTTON" give
    // "BUT" and 3.
    size_t length = std::min(window->className.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, window->className.data(), length);
    buffer[length] = '\0';
    return static_cast<INT>(length);
}

LONG_PTR GetWindowLongPtrA(HWND window, INT index) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_USERDATA: return window->userData;
    case GWL_STYLE: return window->style;
    case GWL_EXSTYLE: return window->exStyle;
    default: return 0;
    }
}

// An unknown index changes nothing and returns 0.
LONG_PTR SetWindowLongPtrA(HWND window, INT index, LONG_PTR value) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        old = window->userData;
        window->userData = value;
        break;
    case GWL_STYLE:
        old = window->style;
        window->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        old = window->exStyle;
        window->exStyle = static_cast<DWORD>(value);
        break;
    default: break;
    }
    return old;
}

// ---- messages ----

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The key state moves even when the target is dead, since this runs before the liveness check.
    NoteKeyMessage(message, wParam);
    WNDPROC procedure = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return 0;
        procedure = window->procedure;
    }
    // The procedure runs without the lock, so it may call back into any function here; with none,
    // default handling applies.
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_ERASEBKGND: {
        void* background = nullptr;
        RECT client{};
        {
            std::lock_guard lock(g_mutex);
            if (!Alive(window)) return 0;
            background = window->background;
            client = ClientOf(window);
        }
        // wParam carries the device context. Without one, or without a class background, nothing
        // is erased and 0 returns.
        if (!background || !wParam) return 0;
        FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(background));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    default: return 0;
    }
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::function<void()> waker;
    {
        std::lock_guard lock(g_mutex);
        // A null window posts a thread message to the caller's own queue.
        std::thread::id thread = std::this_thread::get_id();
        if (window) {
            if (!Alive(window)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            thread = window->thread;
        }
        // The queue is created on first use.
        ThreadQueue& queue = g_queues[thread];
        // Stamped with the target thread's timer clock.
        queue.messages.push_back(MSG{window, message, wParam, lParam, static_cast<DWORD>(queue.clock), POINT{}});
        waker = queue.waker;
    }
    // Both kinds of waiting are woken outside the lock: WaitForPostedMessage callers and the
    // thread's waker.
    g_posted.notify_all();
    if (waker) waker();
    return TRUE;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    if (!message) return FALSE;
    std::lock_guard lock(g_mutex);
    auto it = g_queues.find(std::this_thread::get_id());
    if (it == g_queues.end()) return FALSE;
    auto& messages = it->second.messages;
    // The oldest matching message wins; without PM_REMOVE it stays queued.
    auto found = std::find_if(messages.begin(), messages.end(), [&](const MSG& m) { return Matches(m, window, first, last); });
    if (found == messages.end()) return FALSE;
    *message = *found;
    if (remove & PM_REMOVE) messages.erase(found);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message) return 0;
    // A timer message with a procedure in lParam calls it directly with the message time, skipping
    // the window procedure; a dead window's tick is dropped.
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        if (message->hwnd && !IsWindow(message->hwnd)) return 0;
        procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    if (!message->hwnd) return 0;   // thread messages have no procedure
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

// Only as many messages as were waiting at the start are dispatched, so messages posted during
// dispatch wait for the next call. Returns how many were dispatched.
std::size_t DrainPostedMessages() {
    std::size_t waiting = 0;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_queues.find(std::this_thread::get_id());
        if (it == g_queues.end()) return 0;
        waiting = it->second.messages.size();
    }
    std::size_t dispatched = 0;
    for (std::size_t i = 0; i < waiting; ++i) {
        MSG message{};
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) break;
        DispatchMessageA(&message);
        ++dispatched;
    }
    return dispatched;
}

BOOL WaitForPostedMessage(DWORD milliseconds) {
    std::unique_lock lock(g_mutex);
    const std::thread::id me = std::this_thread::get_id();
    auto waiting = [&] {
        auto it = g_queues.find(me);
        return it != g_queues.end() && !it->second.messages.empty();
    };
    // The predicate is checked again after each wake, so the result is TRUE only when this thread
    // has a message waiting.
    return g_posted.wait_for(lock, std::chrono::milliseconds(milliseconds), waiting) ? TRUE : FALSE;
}

// One waker per thread; setting another replaces it.
void SetPostedMessageWaker(std::function<void()> waker) {
    std::lock_guard lock(g_mutex);
    g_queues[std::this_thread::get_id()].waker = std::move(waker);
}

// ---- places ----

BOOL GetClientRect(HWND window, RECT* rect) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window) || !rect) return FALSE;
    *rect = ClientOf(window);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window) || !rect) return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint) {
    bool resized = false;
    bool invalidated = false;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return FALSE;
        width = std::max(width, 0);
        height = std::max(height, 0);
        RECT old = window->rect;
        resized = Width(old) != width || Height(old) != height;
        window->rect = RECT{x, y, x + width, y + height};
        if (resized) {
            window->surface.Resize(width, height);
            // A shrink clips the pending update; one clipped to nothing leaves the window needing
            // no paint.
            window->update = Intersect(window->update, ClientOf(window));
            if (window->needsPaint && Empty(window->update)) window->needsPaint = false;
            // Classes that redraw on a size change repaint all; others only what the new size uncovered.
            bool grew = width > Width(old) || height > Height(old);
            if ((window->classStyle & (CS_HREDRAW | CS_VREDRAW)) || grew) invalidated = AddUpdate(window, nullptr, true);
        }
        // A resize already decided the repaint above; here repaint only forces a full update at
        // the same size.
        if (repaint && !resized) invalidated = AddUpdate(window, nullptr, true);
    }
    auto* backend = ShowingBackend(window);
    if (backend) backend->Placed(window);
    // WM_SIZE goes after the backend hears of the move, with width in the low word and height in
    // the high word.
    if (resized) SendMessageA(window, WM_SIZE, 0, MAKELPARAM(width, height));
    if (backend && invalidated) backend->Invalidated(window);
    return TRUE;
}

BOOL ShowWindow(HWND window, INT command) {
    bool wasVisible = false;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return FALSE;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        // Only SW_HIDE hides; any other command shows.
        if (command == SW_HIDE)
            window->style &= ~WS_VISIBLE;
        else
            window->style |= WS_VISIBLE;
        // Becoming visible queues a full repaint with erase.
        if (!wasVisible && command != SW_HIDE) AddUpdate(window, nullptr, true);
    }
    bool visible = command != SW_HIDE;
    if (visible != wasVisible) SendMessageA(window, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (auto* backend = ShowingBackend(window)) {
        backend->Placed(window);
        if (visible) backend->Invalidated(window);
    }
    // Returns whether the window was visible before, not its new state.
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return FALSE;
    // Visible only if it and every ancestor have WS_VISIBLE.
    for (HWND w = window; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

// ---- focus ----

HWND SetFocus(HWND window) {
    HWND previous = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (window && !Alive(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = g_focus;
        // Focusing the window that already has focus sends nothing.
        if (previous == window) return previous;
        g_focus = window;
    }
    // The old window hears first, with the new one in wParam; then the new one hears, with the old
    // in wParam.
    if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    if (auto* backend = ShowingBackend(window); backend && window) backend->FocusSet(window);
    return previous;
}

HWND GetFocus() {
    std::lock_guard lock(g_mutex);
    return Alive(g_focus) ? g_focus : nullptr;
}

SHORT GetKeyState(INT virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<INT>(g_keys.size())) return 0;
    const std::uint8_t state = g_keys[static_cast<std::size_t>(virtualKey)].load(std::memory_order_relaxed);
    // Bit 15 means down and bit 0 toggled: state 3 gives 0x8001, which is negative as a SHORT.
    return static_cast<SHORT>(((state & kKeyDown) ? 0x8000 : 0) | ((state & kKeyToggled) ? 1 : 0));
}

void SetKeyDown(INT virtualKey, BOOL down) {
    if (virtualKey < 0 || virtualKey >= static_cast<INT>(g_keys.size())) return;
    std::atomic<std::uint8_t>& key = g_keys[static_cast<std::size_t>(virtualKey)];
    std::uint8_t state = key.load(std::memory_order_relaxed);
    std::uint8_t next = 0;
    // The retry loop keeps concurrent updates from being lost. From up and untoggled (0), a press
    // gives 3, a repeat keeps 3, a release gives 2 and the next press gives 1.
    do {
        // A press of a key that was up flips its toggle; a repeat does not.
        next = down ? static_cast<std::uint8_t>(kKeyDown | ((state & kKeyDown) ? (state & kKeyToggled)
                                                                                  : ((state & kKeyToggled) ^ kKeyToggled)))
                    : static_cast<std::uint8_t>(state & kKeyToggled);
    } while (!key.compare_exchange_weak(state, next, std::memory_order_relaxed));
}

// ---- painting ----

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    bool added = false;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return FALSE;
        added = AddUpdate(window, rect, erase != FALSE);
    }
    // The backend is told only when a non-empty part was added.
    if (auto* backend = ShowingBackend(window); backend && added) backend->Invalidated(window);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return FALSE;
    // The update region is kept as one rectangle: validating part of it
    // keeps the whole, which repaints a little more than needed.
    if (!rect || (rect->left <= window->update.left && rect->top <= window->update.top &&
                  rect->right >= window->update.right && rect->bottom >= window->update.bottom)) {
        window->needsPaint = false;
        window->needsErase = false;
        window->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return FALSE;
    // An empty rectangle when nothing is pending; the erase argument is ignored.
    if (rect) *rect = window->needsPaint ? window->update : RECT{};
    return window->needsPaint ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    bool needs = false;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return FALSE;
        needs = window->needsPaint;
    }
    // WM_PAINT is sent directly, not queued, and only when an update is pending.
    if (needs) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

void PaintPendingWindows() {
    std::vector<HWND> pending;
    {
        std::lock_guard lock(g_mutex);
        auto me = std::this_thread::get_id();
        // Records are kept in creation order, so parents come before their children.
        for (const auto& w : g_windows)
            if (w->alive && w->thread == me && w->needsPaint) pending.push_back(w.get());
    }
    for (HWND window : pending) UpdateWindow(window);
}

bool TakeEraseFlag(HWND window) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return false;
    // Reads and clears in one locked step, so a pending erase is reported once.
    bool erase = window->needsErase;
    window->needsErase = false;
    return erase;
}

// ---- timers ----

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    {
        std::lock_guard lock(g_mutex);
        // A null window is rejected; timers always belong to a window here.
        if (!window || !Alive(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        elapse = std::max<UINT>(elapse, 10);   // the shortest period Windows keeps too
        // Due time counts from the owning thread's clock: at clock 500, elapse 3 becomes 10 and is
        // due at 510.
        std::uint64_t now = g_queues[window->thread].clock;
        auto it = std::find_if(window->timers.begin(), window->timers.end(), [&](const TimerRecord& t) { return t.id == id; });
        TimerRecord record{id, elapse, procedure, now + elapse};
        // Setting an existing id replaces its period and procedure and restarts its count.
        if (it != window->timers.end())
            *it = record;
        else
            window->timers.push_back(record);
    }
    if (auto* backend = Backend()) backend->TimerSet(window, id, elapse);
    // Id 0 is reported as 1, though the timer stays stored under 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return FALSE;
        auto it = std::find_if(window->timers.begin(), window->timers.end(), [&](const TimerRecord& t) { return t.id == id; });
        if (it == window->timers.end()) return FALSE;
        window->timers.erase(it);
        // Pending ticks for this id are removed, so none arrives after the kill.
        for (auto& [thread, queue] : g_queues) {
            auto& messages = queue.messages;
            messages.erase(std::remove_if(messages.begin(), messages.end(),
                                          [&](const MSG& m) { return m.hwnd == window && m.message == WM_TIMER && m.wParam == id; }),
                           messages.end());
        }
    }
    if (auto* backend = Backend()) backend->TimerKilled(window, id);
    return TRUE;
}

void FireTimer(HWND window, UINT_PTR id) {
    TIMERPROC procedure = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return;
        auto it = std::find_if(window->timers.begin(), window->timers.end(), [&](const TimerRecord& t) { return t.id == id; });
        if (it == window->timers.end()) return;
        procedure = it->procedure;
        auto& messages = g_queues[window->thread].messages;
        bool pending = std::any_of(messages.begin(), messages.end(),
                                   [&](const MSG& m) { return m.hwnd == window && m.message == WM_TIMER && m.wParam == id; });
        // Already holding the lock, PostMessageA would not find the pending check stale; the
        // procedure rides in lParam for DispatchMessageA.
        if (pending) return;   // coalesced with the tick still waiting
    }
    PostMessageA(window, WM_TIMER, id, reinterpret_cast<LPARAM>(procedure));
}

void ElapseTimers(UINT milliseconds) {
    std::vector<std::pair<HWND, UINT_PTR>> due;
    {
        std::lock_guard lock(g_mutex);
        auto me = std::this_thread::get_id();
        // Advances only this thread's clock, creating its queue if needed.
        std::uint64_t now = g_queues[me].clock += milliseconds;
        for (const auto& w : g_windows) {
            if (!w->alive || w->thread != me) continue;
            for (TimerRecord& t : w->timers) {
                if (t.due > now) continue;
                due.emplace_back(w.get(), t.id);
                while (t.due <= now) t.due += t.elapse;
            }
        }
    }
    // Fired outside the lock; FireTimer checks each timer again, since it may have been killed
    // meanwhile.
    for (auto [window, id] : due) FireTimer(window, id);
}

// ---- backend ----

void SetWindowBackend(IWindowBackend* backend) {
    std::lock_guard lock(g_mutex);
    g_backend = backend;
}

BOOL WithWindowSurface(HWND window, const std::function<void(Bitmap& surface)>& f) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return FALSE;
    // f runs with the lock held, so every other thread touching windows waits until it returns.
    f(window->surface);
    return TRUE;
}

namespace {

// The caller holds the lock. The window's surface is drawn first, then its visible children at
// their offsets, recursively in creation order. A hidden child drops its whole subtree.
void Compose(HWND window, Bitmap& out, int x0, int y0) {
    const Bitmap& surface = window->surface;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) out.Set(x0 + x, y0 + y, surface.At(x, y));
    for (const auto& w : g_windows)
        if (w->alive && w->parent == window && (w->style & WS_VISIBLE))
            Compose(w.get(), out, x0 + w->rect.left, y0 + w->rect.top);
}

}  // namespace

Bitmap CaptureWindow(HWND window) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return Bitmap();
    // The capture has the top window's surface size; children reaching past it depend on
    // Bitmap::Set.
    Bitmap out(window->surface.width, window->surface.height);
    Compose(window, out, 0, 0);
    return out;
}

void SetBackendData(HWND window, void* data) {
    std::lock_guard lock(g_mutex);
    if (Alive(window)) window->backendData = data;
}

void* BackendData(HWND window) {
    std::lock_guard lock(g_mutex);
    // Still answered for a window being destroyed, so that the backend can free its data.
    for (const auto& w : g_windows)
        if (w.get() == window) return w->backendData;
    return nullptr;
}

}  // namespace platform
