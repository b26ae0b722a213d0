/*
 * Drives the headless window layer through its Win32-style calls. It covers class registration,
 * window creation and destruction with their messages, and per-thread posted-message queues that
 * run only when drained. It also covers a backend told about ordinary windows, focus, visibility,
 * key state, timers on a clock advanced by hand, and invalidation gathered into one paint. Window
 * procedures write into global logs that outlive each test, so every test clears the log it reads
 * and destroys the windows it made before ending.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/modules/LastError.h"
#include "platform/window/WindowBackend.h"

using namespace platform;

namespace {

// Lines appended by Record, in the order the messages arrive.
std::vector<std::string> g_messages;

// Logs creation with its size and the create-parameter string, which must not be null here. A
// window whose parameter is "refuse" returns -1, so its creation fails. Destruction logs the
// GWLP_USERDATA tag, and WM_SIZE logs width and height from the low and high 16 bits of lParam.
LRESULT Record(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        g_messages.push_back("create " + std::to_string(create->cx) + "x" + std::to_string(create->cy) + " " +
                             static_cast<const char*>(create->lpCreateParams));
        return std::string(static_cast<const char*>(create->lpCreateParams)) == "refuse" ? -1 : 0;
    }
    if (message == WM_DESTROY) g_messages.push_back("destroy " + std::to_string(GetWindowLongPtrA(window, GWLP_USERDATA)));
    if (message == WM_SIZE) g_messages.push_back("size " + std::to_string(lParam & 0xFFFF) + "x" + std::to_string(lParam >> 16));
    return 0;
}

// The expected log fixes the order of events. The refused window gets WM_CREATE and then
// WM_DESTROY with tag 0, since no tag was ever set on it. Resizing to 0 × 0 and back to 20 × 10
// sends WM_SIZE each time, while a move without resizing sends none. Destroying the parent
// destroys the child first (tag 2) and then itself (tag 1).
TEST(Window, ClassesCreationMessagesAndParents) {
    g_messages.clear();
    // GenerateClassName keeps the prefix and gives a different name on each call, as the later
    // comparison checks.
    std::string name = GenerateClassName("Test:");
    EXPECT_EQ(name.rfind("Test:", 0), 0u);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &Record;
    windowClass.lpszClassName = name.c_str();
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // Registering the same name twice fails with ERROR_CLASS_ALREADY_EXISTS.
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_NE(GenerateClassName("Test:"), name);

    char parentParam[] = "parent";
    HWND parent = CreateWindowExA(0, name.c_str(), "", 0, 0, 0, 100, 50, nullptr, nullptr, nullptr, parentParam);
    ASSERT_NE(parent, nullptr);
    SetWindowLongPtrA(parent, GWLP_USERDATA, 1);
    char childParam[] = "child";
    HWND child = CreateWindowExA(0, name.c_str(), "", WS_CHILD, 5, 5, 20, 10, parent, nullptr, nullptr, childParam);
    ASSERT_NE(child, nullptr);
    SetWindowLongPtrA(child, GWLP_USERDATA, 2);
    EXPECT_EQ(GetParent(child), parent);
    char buffer[4];
    // A 4-byte buffer holds 3 characters plus the terminating zero, so the count returned is 3.
    EXPECT_EQ(GetClassNameA(child, buffer, sizeof buffer), 3);   // cut to fit
    EXPECT_EQ(std::string(buffer), name.substr(0, 3));

    char refuse[] = "refuse";
    EXPECT_EQ(CreateWindowExA(0, name.c_str(), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, refuse), nullptr);
    // An unregistered class name fails with ERROR_CANNOT_FIND_WND_CLASS and adds nothing to the
    // log.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    MoveWindow(child, 5, 5, 0, 0, TRUE);
    MoveWindow(child, 5, 5, 20, 10, TRUE);
    MoveWindow(child, 6, 6, 20, 10, TRUE);   // no size change, no message
    // Destroying the parent takes the child with it, so the child handle stops being a window and
    // a second DestroyWindow on it fails.
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(child));
    EXPECT_EQ(g_messages, (std::vector<std::string>{"create 100x50 parent", "create 20x10 child", "create 1x1 refuse",
                                                    "destroy 0", "size 0x0", "size 20x10", "destroy 2", "destroy 1"}));
    EXPECT_TRUE(UnregisterClassA(name.c_str(), nullptr));
}

}  // namespace

namespace {

// A window class whose procedure logs every message it is sent, by name.
struct Logged {
    // A function-local static, so the log exists before any test first uses it.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    // Logs only the listed messages, as name, tag and wParam. Every message, logged or not, still
    // goes on to DefWindowProcA.
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const char* name = nullptr;
        switch (message) {
        case WM_USER: name = "user"; break;
        case WM_USER + 1: name = "user+1"; break;
        case WM_TIMER: name = "timer"; break;
        case WM_SETFOCUS: name = "setfocus"; break;
        case WM_KILLFOCUS: name = "killfocus"; break;
        case WM_PAINT: name = "paint"; break;
        case WM_LBUTTONDOWN: name = "lbuttondown"; break;
        default: return DefWindowProcA(window, message, wParam, lParam);
        }
        Log().push_back(std::string(name) + " " + std::to_string(GetWindowLongPtrA(window, GWLP_USERDATA)) + " " +
                        std::to_string(wParam));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Registers the class the first time it is called, through the static's initialiser, and
    // returns the same name on later calls.
    static const char* ClassName() {
        static std::string name = [] {
            std::string n = GenerateClassName("Logged:");
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &Procedure;
            windowClass.lpszClassName = n.c_str();
            RegisterClassA(&windowClass);
            return n;
        }();
        return name.c_str();
    }
    // Creates a 40 × 30 visible window, a child when a parent is given, and stores tag in
    // GWLP_USERDATA for the log to print.
    static HWND Make(LONG_PTR tag, HWND parent = nullptr) {
        HWND window = CreateWindowExA(0, ClassName(), "", parent ? WS_CHILD | WS_VISIBLE : WS_VISIBLE, 0, 0, 40, 30,
                                      parent, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, tag);
        return window;
    }
};

// Posts from a worker thread wait on the window's thread. The waker runs once per post, but a
// drain on the worker finds none. Nothing reaches the procedure until the main thread drains,
// which runs all three in posting order with wParam 0, 1 and 2.
TEST(PostedMessages, ReachTheWindowsThreadInOrderOnlyWhenDrained) {
    Logged::Log().clear();
    HWND window = Logged::Make(7);
    int wakes = 0;
    // wakes is captured by reference, and the waker is cleared before the test returns while wakes
    // still exists.
    SetPostedMessageWaker([&] { ++wakes; });
    std::thread worker([&] {
        for (WPARAM i = 0; i < 3; ++i) EXPECT_TRUE(PostMessageA(window, WM_USER, i, 0));
        // Draining on another thread finds nothing: the messages wait for the window's thread.
        EXPECT_EQ(DrainPostedMessages(), 0u);
    });
    worker.join();
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(Logged::Log().empty());   // nothing runs before the drain
    EXPECT_EQ(DrainPostedMessages(), 3u);
    EXPECT_EQ(Logged::Log(), (std::vector<std::string>{"user 7 0", "user 7 1", "user 7 2"}));
    SetPostedMessageWaker(nullptr);
    DestroyWindow(window);
}

// A procedure that posts while being drained: the new message waits for the next drain.
LRESULT Reposting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Each WM_USER posts another. A drain must not pick that one up in the same pass, or it would
    // never end.
    if (message == WM_USER) {
        Logged::Log().push_back("repost");
        PostMessageA(window, WM_USER, 0, 0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The first drain runs the one queued post, whose procedure posts again. That post waits for the
// second drain, giving two log entries and one message still queued.
TEST(PostedMessages, DrainStopsAtWhatWasQueuedAndDropsDestroyedWindows) {
    Logged::Log().clear();
    HWND window = Logged::Make(1);
    // Swaps the procedure, so WM_USER goes to Reposting instead of Procedure.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Reposting));
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(Logged::Log().size(), 2u);

    HWND gone = Logged::Make(2);
    PostMessageA(gone, WM_USER + 1, 0, 0);
    // The message queued for gone is dropped with it, and posting to it afterwards fails with
    // ERROR_INVALID_WINDOW_HANDLE.
    DestroyWindow(gone);
    EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyWindow(window);   // the reposted message goes with it
    // The drain counts zero because the post to gone and the reposted message both went with their
    // windows.
    EXPECT_EQ(DrainPostedMessages(), 0u);

    // Thread messages and filtered peeking.
    EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 5, 9, 0));
    MSG message{};
    // A null window posts a thread message. Peeking outside its range finds nothing, and
    // PM_NOREMOVE leaves it queued. A 0, 0 range matches any message, and PM_REMOVE takes it out,
    // so the last peek finds the queue empty.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER, WM_USER + 4, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 9u);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

// A backend that only notes which windows it was told about.
class NotingBackend final : public IWindowBackend {
public:
    void Created(HWND window) override { told.push_back(window); }
    void Destroyed(HWND window) override { told.push_back(window); }
    void Placed(HWND window) override { told.push_back(window); }
    void Invalidated(HWND window) override { told.push_back(window); }
    void FocusSet(HWND window) override { told.push_back(window); }
    void TimerSet(HWND window, UINT_PTR, UINT) override { told.push_back(window); }
    void TimerKilled(HWND window, UINT_PTR) override { told.push_back(window); }
    // Every notification, in order, whatever its kind.
    std::vector<HWND> told;
};

// A window made under HWND_MESSAGE has no parent and takes and runs its post. It gets no paint,
// and the backend hears nothing of it. The ordinary window is painted with wParam 0 and reported
// to the backend.
TEST(PostedMessages, AMessageOnlyWindowTakesPostsButIsNeverShownOrPainted) {
    Logged::Log().clear();
    NotingBackend backend;
    SetWindowBackend(&backend);
    HWND shown = Logged::Make(1);
    HWND hidden = CreateWindowExA(0, Logged::ClassName(), "", WS_VISIBLE, 0, 0, 40, 30, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    SetWindowLongPtrA(hidden, GWLP_USERDATA, 2);
    EXPECT_EQ(GetParent(hidden), nullptr);   // a top-level window of nobody
    EXPECT_TRUE(PostMessageA(hidden, WM_USER, 5, 0));
    EXPECT_EQ(DrainPostedMessages(), 1u);
    PaintPendingWindows();
    // The shown window is painted, the message-only one only took its post.
    EXPECT_EQ(Logged::Log(), (std::vector<std::string>{"user 2 5", "paint 1 0"}));
    DestroyWindow(hidden);
    DestroyWindow(shown);
    SetWindowBackend(nullptr);
    EXPECT_FALSE(backend.told.empty());
    EXPECT_EQ(std::count(backend.told.begin(), backend.told.end(), hidden), 0);
    EXPECT_GT(std::count(backend.told.begin(), backend.told.end(), shown), 0);
}

// Returns false after 20 ms with nothing queued. It stays false when another thread posts a thread
// message to its own queue. It returns true well within its 10 s limit once the worker posts to
// this thread's window 30 ms later.
TEST(PostedMessages, AWaitEndsWhenAMessageArrivesForThisThreadOrTheTimeIsUp) {
    Logged::Log().clear();
    HWND window = Logged::Make(3);
    EXPECT_FALSE(WaitForPostedMessage(20));   // nothing comes
    std::thread other([] {
        // A message for another thread's window does not wake this one.
        PostMessageA(nullptr, WM_USER, 0, 0);
    });
    other.join();
    EXPECT_FALSE(WaitForPostedMessage(20));
    std::thread worker([window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageA(window, WM_USER, 8, 0);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitForPostedMessage(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    worker.join();
    EXPECT_TRUE(WaitForPostedMessage(0));   // still queued until drained
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(Logged::Log(), (std::vector<std::string>{"user 3 8"}));
    DestroyWindow(window);
}

// A subclass that takes WM_USER itself and hands everything else on.
WNDPROC g_previous = nullptr;
// Answers WM_USER with 42 itself and passes everything else to the procedure saved in g_previous,
// which must be set before any message arrives.
LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return 42;
    return CallWindowProcA(g_previous, window, message, wParam, lParam);
}

// The child list keeps creation order. While a is subclassed, WM_USER never reaches the logging
// procedure. The log is cleared before the focus steps, so only the 42 is checked for the
// subclass.
TEST(Window, SubclassingFocusAndVisibility) {
    Logged::Log().clear();
    HWND parent = Logged::Make(1);
    HWND a = Logged::Make(2, parent);
    HWND b = Logged::Make(3, parent);
    EXPECT_EQ(ChildWindows(parent), (std::vector<HWND>{a, b}));

    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 42);
    SendMessageA(a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    SetWindowLongPtrA(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    SendMessageA(a, WM_USER, 0, 0);

    Logged::Log().clear();
    // Changing focus logs killfocus on the old window with the new handle in wParam, then setfocus
    // on the new one with the old handle. Destroying the focused window leaves no focus and logs
    // no killfocus for it.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Logged::Log(), (std::vector<std::string>{"setfocus 2 0", "killfocus 2 " + std::to_string(reinterpret_cast<WPARAM>(b)),
                                                       "setfocus 3 " + std::to_string(reinterpret_cast<WPARAM>(a))}));

    EXPECT_TRUE(IsWindowVisible(a));
    // Hiding the parent makes its still-visible child report not visible.
    ShowWindow(parent, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(a));   // hidden with its parent
    // Making a window the child of its own child is refused: SetParent returns null and the parent
    // stays top-level.
    EXPECT_EQ(SetParent(parent, a), nullptr);   // never under its own child
    EXPECT_EQ(GetParent(parent), nullptr);
    DestroyWindow(parent);
}

// What a procedure reads from GetKeyState while it handles a key: whether
// Ctrl is held, and the toggle of Caps Lock.
std::vector<std::string> g_keys;
// GetKeyState is negative while a key is down, and its bit 0 is the toggle. Both are read at the
// moment each message is handled.
LRESULT KeyReader(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR)
        g_keys.push_back(std::to_string(wParam) + (GetKeyState(VK_CONTROL) < 0 ? " ctrl" : "") +
                         ((GetKeyState(0x14) & 1) ? " caps" : ""));
    return DefWindowProcA(window, message, wParam, lParam);
}

// In the expected log, 17 is Ctrl, 187 the '+' key and 43 the '+' character. The first Caps Lock
// press turns the toggle on, and its repeat and release leave it on, so 'a' (97) sees caps. The
// next press turns it off, so that press already logs without caps. SetKeyDown marks Ctrl held
// with no key message, and clearing it ends that.
TEST(Window, KeyStateFollowsTheKeyMessagesAndTheBackendsWord) {
    // Registered once per process, because the name is a static.
    static const std::string name = [] {
        std::string n = GenerateClassName("KeyReader");
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &KeyReader;
        windowClass.lpszClassName = n.c_str();
        RegisterClassA(&windowClass);
        return n;
    }();
    HWND window = CreateWindowExA(0, name.c_str(), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_keys.clear();
    // Ctrl down, '+' pressed and typed with it, Ctrl up, '+' alone.
    SendMessageA(window, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(window, WM_KEYDOWN, 0xBB, 0);
    SendMessageA(window, WM_CHAR, '+', 0);
    SendMessageA(window, WM_KEYUP, 0xBB, 0);
    SendMessageA(window, WM_KEYUP, VK_CONTROL, 0);
    SendMessageA(window, WM_CHAR, '+', 0);
    // A toggle key flips at each press, not at its repeats nor its release.
    SendMessageA(window, WM_KEYDOWN, 0x14, 0);
    SendMessageA(window, WM_KEYDOWN, 0x14, 0);
    SendMessageA(window, WM_KEYUP, 0x14, 0);
    SendMessageA(window, WM_CHAR, 'a', 0);
    SendMessageA(window, WM_KEYDOWN, 0x14, 0);
    SendMessageA(window, WM_KEYUP, 0x14, 0);
    // A backend tells of a modifier held before the window had the keys.
    SetKeyDown(VK_CONTROL, TRUE);
    SendMessageA(window, WM_KEYDOWN, 'C', 0);
    SetKeyDown(VK_CONTROL, FALSE);
    SendMessageA(window, WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(g_keys, (std::vector<std::string>{"17 ctrl", "187 ctrl", "43 ctrl", "43", "20 caps", "20 caps", "97 caps",
                                                "20", "67 ctrl", "67"}));
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Ctrl let go";
    // Codes outside the keyboard are never down and change nothing.
    SendMessageA(window, WM_KEYDOWN, 0x111, 0);
    SetKeyDown(-1, TRUE);
    SetKeyDown(256, TRUE);
    EXPECT_EQ(GetKeyState(0x111), 0);
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "0x111 is not Ctrl";
    DestroyWindow(window);
}

// SetTimer returns the id it was given. 99 ms is one short of the 100 ms period. The next 1 ms
// queues a tick, and the 300 ms after it add none while that tick waits, so one WM_TIMER is
// drained with the id in wParam. After 100 ms more another tick waits and KillTimer removes it, so
// nothing is drained. A second KillTimer finds no timer.
TEST(Window, TimersTickOnTheHeadlessClockAndCoalesce) {
    Logged::Log().clear();
    HWND window = Logged::Make(5);
    ASSERT_EQ(SetTimer(window, 3, 100, nullptr), 3u);
    ElapseTimers(99);
    EXPECT_EQ(DrainPostedMessages(), 0u);
    ElapseTimers(1);
    ElapseTimers(300);   // a tick still waiting is not doubled
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(Logged::Log(), (std::vector<std::string>{"timer 5 3"}));
    ElapseTimers(100);
    EXPECT_TRUE(KillTimer(window, 3));   // takes its waiting tick away
    EXPECT_EQ(DrainPostedMessages(), 0u);
    EXPECT_FALSE(KillTimer(window, 3));
    DestroyWindow(window);
}

// A new window is painted once by PaintPendingWindows, after which its update region is empty. Two
// invalidated rectangles merge into their bounding box: left 1 from a, top 1 and right 12 from b,
// bottom 6 from a. The first UpdateWindow paints and the second finds nothing, so the log ends
// with exactly two paints.
TEST(Window, InvalidationGathersIntoOnePaint) {
    Logged::Log().clear();
    HWND window = Logged::Make(4);
    PaintPendingWindows();   // the first paint of a new window
    EXPECT_EQ(Logged::Log(), (std::vector<std::string>{"paint 4 0"}));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

    RECT a{1, 2, 5, 6}, b{10, 1, 12, 3};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, FALSE);
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ((std::vector<LONG>{update.left, update.top, update.right, update.bottom}), (std::vector<LONG>{1, 1, 12, 6}));
    RECT outside{100, 100, 200, 200};
    InvalidateRect(nullptr, &outside, FALSE);
    UpdateWindow(window);
    UpdateWindow(window);   // painted: nothing more to do
    EXPECT_EQ(Logged::Log().size(), 2u);
    DestroyWindow(window);
}

}  // namespace
