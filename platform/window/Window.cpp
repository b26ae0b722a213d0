#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/AsciiCase.h"
#include "platform/modules/LastError.h"

namespace platform {

struct WindowRecord {
    std::string className;
    WNDPROC procedure = nullptr;
    HWND parent = nullptr;
    LONG_PTR userData = 0;
    RECT rect{};
    bool alive = true;
};

namespace {

struct ClassRecord {
    WNDPROC procedure = nullptr;
    ATOM atom = 0;
};

std::recursive_mutex g_mutex;
std::map<std::string, ClassRecord> g_classes;
std::vector<std::unique_ptr<WindowRecord>> g_windows;   // kept so that stale handles stay safe to test
ATOM g_nextAtom = 0xC000;
unsigned g_generated = 0;

std::string Key(const char* name) {
    return kernel::AsciiUpper(name ? name : "");
}

bool Alive(HWND window) {
    for (const auto& w : g_windows)
        if (w.get() == window) return w->alive;
    return false;
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(g_mutex);
    auto key = Key(windowClass->lpszClassName);
    if (g_classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassRecord record{windowClass->lpfnWndProc, g_nextAtom++};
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
        std::snprintf(buf, sizeof buf, "%08X", ++g_generated);
        std::string name = std::string(prefix ? prefix : "") + buf;
        if (!g_classes.count(Key(name.c_str()))) return name;
    }
}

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
        if (parent && !Alive(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto record = std::make_unique<WindowRecord>();
        record->className = className;
        record->procedure = it->second.procedure;
        record->parent = parent;
        record->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        window = record.get();
        g_windows.push_back(std::move(record));
    }
    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                         className, exStyle};
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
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
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    std::lock_guard lock(g_mutex);
    window->alive = false;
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

INT GetClassNameA(HWND window, char* buffer, INT size) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window) || !buffer || size <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    size_t length = std::min(window->className.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, window->className.data(), length);
    buffer[length] = '\0';
    return static_cast<INT>(length);
}

LONG_PTR GetWindowLongPtrA(HWND window, INT index) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return 0;
    if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(window->procedure);
    if (index == GWLP_USERDATA) return window->userData;
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, INT index, LONG_PTR value) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window)) return 0;
    LONG_PTR old = 0;
    if (index == GWLP_WNDPROC) {
        old = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
    } else if (index == GWLP_USERDATA) {
        old = window->userData;
        window->userData = value;
    }
    return old;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return 0;
        procedure = window->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

BOOL GetClientRect(HWND window, RECT* rect) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window) || !rect) return FALSE;
    *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    std::lock_guard lock(g_mutex);
    if (!Alive(window) || !rect) return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL) {
    bool resized = false;
    {
        std::lock_guard lock(g_mutex);
        if (!Alive(window)) return FALSE;
        width = std::max(width, 0);
        height = std::max(height, 0);
        resized = (window->rect.right - window->rect.left) != width || (window->rect.bottom - window->rect.top) != height;
        window->rect = RECT{x, y, x + width, y + height};
    }
    if (resized)
        SendMessageA(window, WM_SIZE, 0,
                     static_cast<LPARAM>((static_cast<std::uint32_t>(height & 0xFFFF) << 16) | (width & 0xFFFF)));
    return TRUE;
}

}  // namespace platform
