// Windows shown through Qt: a window's widget shows what the window paints,
// sits inside its parent's widget, and Qt's input reaches the window as
// messages; messages posted from another thread arrive from Qt's loop.
#include "platform/qtwindow/QtWindowBackend.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"

using namespace platform;

namespace {

// One QApplication is created on the first call and kept for the whole run. argc and argv are
// static because QApplication keeps references to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "qtwindow-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The offscreen platform is used unless the caller already chose one, so the tests need no
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Painter's log; each test clears it before sending input.
std::vector<std::string> g_log;

// Paints its client area red with a blue 10 by 10 square at the top left; logs input.
LRESULT Painter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        // Both brushes are made on each paint and deleted before EndPaint, so repeated paints do
        // not hold on to brushes.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &client, red);
        // These are client coordinates. With the child at (30,20), the square covers host pixels
        // 30 to 39 across and 20 to 29 down.
        RECT square{0, 0, 10, 10};
        FillRect(dc, &square, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The entries use signed client coordinates, so a click at widget point (7,9) logs "down
        // 7,9".
        g_log.push_back("down " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONDBLCLK: g_log.push_back("double"); return 0;
    case WM_MOUSELEAVE: g_log.push_back("leave"); return 0;
    // wParam is the virtual-key code; PageDown gives 34.
    case WM_KEYDOWN: g_log.push_back("key " + std::to_string(wParam)); return 0;
    case WM_USER: g_log.push_back("posted " + std::to_string(wParam)); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

TEST(QtWindowBackend, ChildWindowsShowTheirPaintingAndTakeInput) {
    App();
    qtwindow::InstallQtWindowBackend();
    QWidget host;
    host.resize(200, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    HWND parent = qtwindow::WindowForWidget(&host);
    ASSERT_NE(parent, nullptr);
    // Asking again for the same widget returns the handle made the first time.
    EXPECT_EQ(qtwindow::WindowForWidget(&host), parent);   // one window per widget
    RECT size{};
    GetClientRect(parent, &size);
    EXPECT_EQ(size.right, 200);

    std::string name = GenerateClassName("QtTest:");
    WNDCLASSA windowClass{};
    // Without CS_DBLCLKS, a double click would not arrive as WM_LBUTTONDBLCLK and "double" would
    // never be logged.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Painter;
    windowClass.lpszClassName = name.c_str();
    RegisterClassA(&windowClass);
    // The child is placed at (30,20), 100 by 60, in the parent's client area.
    HWND child = CreateWindowExA(0, name.c_str(), "", WS_CHILD | WS_VISIBLE, 30, 20, 100, 60, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    QWidget* widget = qtwindow::WidgetOf(child);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &host);
    EXPECT_EQ(widget->geometry(), QRect(30, 20, 100, 60));

    QImage shot = host.grab().toImage();
    // Host pixel (31,21) is child pixel (1,1), inside the blue square. Host pixel (60,50) is child
    // pixel (30,30), in the red rest.
    EXPECT_EQ(shot.pixel(31, 21), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(60, 50), qRgb(255, 0, 0));
    // The test expects the widget's geometry to change at once, without turning the event loop.
    MoveWindow(child, 0, 0, 50, 40, TRUE);
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 50, 40));
    // Resizing the host widget resizes the window standing for it.
    host.resize(300, 150);
    GetClientRect(parent, &size);
    EXPECT_EQ(size.right, 300);

    g_log.clear();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_PageDown);
    // The worker posts and ends. The message must not run on the worker's thread but wait for Qt's
    // loop on this one.
    std::thread worker([child] { PostMessageA(child, WM_USER, 5, 0); });
    worker.join();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "posted 5"), 0);   // not on the worker's thread
    // Turning Qt's loop here delivers the posted message, after all the input sent directly
    // before.
    QTest::qWait(20);
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log.front(), "down 7,9");
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "double"), g_log.end());
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "leave"), g_log.end()) << "the pointer leaving the widget";
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "key 34"), g_log.end());
    // "posted 5" is last because posted messages arrive only once the loop turns, after the direct
    // input.
    EXPECT_EQ(g_log.back(), "posted 5");

    ShowWindow(child, SW_HIDE);
    // Hiding the window hides its widget.
    EXPECT_FALSE(widget->isVisible());
    DestroyWindow(child);
    QTest::qWait(10);
    // After the loop turns, the destroyed window's widget is gone from the host.
    EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
}

// Logs the keys and wheel turns it gets with whether Ctrl is held, as
// GetKeyState tells it.
std::vector<std::string> g_modified;
LRESULT ModifierReader(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A negative key state means the key is down, so each log entry records the Ctrl state at the
    // moment the message is handled.
    const std::string ctrl = GetKeyState(VK_CONTROL) < 0 ? " ctrl" : "";
    // Ctrl's own key-down is skipped, so only the plus and minus presses are logged.
    if (message == WM_KEYDOWN && wParam != static_cast<WPARAM>(VK_CONTROL))
        g_modified.push_back("key " + std::to_string(wParam) + ctrl);
    if (message == WM_MOUSEWHEEL) g_modified.push_back("wheel" + ctrl);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(QtWindowBackend, TheKeyStateKnowsTheModifiersQtsEventsCarry) {
    App();
    qtwindow::InstallQtWindowBackend();
    QWidget host;
    host.resize(100, 80);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    HWND parent = qtwindow::WindowForWidget(&host);
    std::string name = GenerateClassName("QtModifiers:");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &ModifierReader;
    windowClass.lpszClassName = name.c_str();
    RegisterClassA(&windowClass);
    HWND child = CreateWindowExA(0, name.c_str(), "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    QWidget* widget = qtwindow::WidgetOf(child);
    widget->setFocus();
    g_modified.clear();
    // Qt's plus key maps to 187, so this press logs "key 187 ctrl" and the next one "key 187".
    QTest::keyClick(widget, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Plus);
    QTest::keyClick(widget, Qt::Key_Minus, Qt::ControlModifier);
    // A wheel turned with Ctrl held, though the Ctrl press went to another window.
    const auto turn = [&](Qt::KeyboardModifiers modifiers) {
        // An angle delta of 120 on the vertical axis is one wheel notch; the modifiers ride in the
        // event, not in a key press.
        QWheelEvent wheel(QPointF(10, 10), QPointF(widget->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    };
    // No Ctrl press reached this widget for the wheel, yet "wheel ctrl" is expected, so the key
    // state must follow the event's modifiers.
    turn(Qt::ControlModifier);
    turn(Qt::NoModifier);
    EXPECT_EQ(g_modified, (std::vector<std::string>{"key 187 ctrl", "key 187", "key 189 ctrl", "wheel ctrl", "wheel"}));
    // After the unmodified wheel turn, Ctrl must read as up again.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Ctrl let go";
    DestroyWindow(child);
}

}  // namespace
