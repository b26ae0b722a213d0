/*
 * Puts the window layer's windows on screen as Qt widgets and feeds Qt's input back to them as
 * window messages. QtBackend receives the layer's notices of created, placed, invalidated, focused
 * and destroyed windows and set or killed timers, and keeps a record of the widget for each
 * window. WindowWidget paints a window's surface and sends its mouse, wheel, key and focus events
 * as messages, draining posted messages after most of them. ForWidget makes a window stand for an
 * existing front-end widget; g_pendingForeign carries that widget into Created during the window's
 * creation. QtTextRasterizer measures and draws text with Qt fonts into a surface bitmap.
 */
#include "platform/qtwindow/QtWindowBackend.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <map>

#include "platform/gdi/TextRasterizer.h"
#include "platform/qtwindow/VirtualKeys.h"
#include "platform/window/WindowBackend.h"

namespace platform::qtwindow {

namespace {

// Set only around ForWidget's CreateWindowExA call, so a window created in that span adopts this
// widget instead of getting a new WindowWidget.
QWidget* g_pendingForeign = nullptr;   // the widget WindowForWidget is making a window for

// Builds the MK_ flags of a mouse message's wParam; for example, left button held with Shift gives
// MK_LBUTTON | MK_SHIFT, and Alt adds nothing.
WPARAM KeyState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    WPARAM state = 0;
    if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
    if (buttons & Qt::RightButton) state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
    return state;
}

// Tells the window layer which modifiers the event came with, so that
// GetKeyState answers for keys held before the window had the focus or let
// go while another had it.
void NoteModifiers(Qt::KeyboardModifiers modifiers) {
    SetKeyDown(VK_SHIFT, (modifiers & Qt::ShiftModifier) ? TRUE : FALSE);
    SetKeyDown(VK_CONTROL, (modifiers & Qt::ControlModifier) ? TRUE : FALSE);
    SetKeyDown(VK_MENU, (modifiers & Qt::AltModifier) ? TRUE : FALSE);
}

// Picks the message for a button from the three given; any other button, such as a side button,
// gives WM_NULL, which Mouse drops.
UINT ButtonMessage(Qt::MouseButton button, UINT left, UINT right, UINT middle) {
    switch (button) {
    case Qt::LeftButton: return left;
    case Qt::RightButton: return right;
    case Qt::MiddleButton: return middle;
    default: return WM_NULL;
    }
}

// The widget of a window the layer made: shows its surface and turns its events into messages.
class WindowWidget final : public QWidget {
public:
    // Opaque painting skips Qt's background fill because paintEvent covers the widget with the
    // surface; mouse tracking sends moves without a held button; strong focus lets both clicks and
    // Tab give it the keyboard.
    WindowWidget(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Called when the window is destroyed; afterwards every handler returns or skips its messages,
    // since each one checks window_ first.
    void Forget() { window_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!window_) return;
        // Lets the window paint pending invalid areas into its surface before the surface is
        // copied to the screen.
        UpdateWindow(window_);
        QPainter painter(this);
        WithWindowSurface(window_, [&](Bitmap& surface) {
            if (surface.width == 0 || surface.height == 0) return;
            // The QImage wraps the surface's pixels without copying them, four bytes per pixel
            // with a row stride of width * 4; an empty surface is skipped because it has no pixel
            // data to wrap.
            QImage image(reinterpret_cast<const uchar*>(surface.pixels.data()), surface.width, surface.height,
                         surface.width * 4, QImage::Format_RGB32);
            painter.drawImage(0, 0, image);
        });
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Activation is sent before the button message, as Windows does when a window is clicked.
        if (window_) SendMessageA(window_, WM_MOUSEACTIVATE, 0, 0);
        Mouse(e, ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Mouse(e, ButtonMessage(e->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // Classes without double clicks get a second press instead, as on Windows.
        bool doubles = window_ && (GetClassLongPtrA(window_, GCL_STYLE) & CS_DBLCLKS);
        Mouse(e, doubles ? ButtonMessage(e->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK)
                         : ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN));
    }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, WM_MOUSEMOVE); }
    // The pointer left the window: windows that show what lies under it
    // (a lit button) put it out.
    void leaveEvent(QEvent*) override {
        if (window_) SendMessageA(window_, WM_MOUSELEAVE, 0, 0);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!window_) return;
        QPoint global = e->globalPosition().toPoint();
        NoteModifiers(e->modifiers());
        // The wheel delta goes into the high word as a signed 16-bit value; for example, one notch
        // back gives angleDelta().y() of -120, which becomes 0xFF88 in bits 16 to 31. The point is
        // in global coordinates, unlike the other mouse messages.
        WPARAM wParam = KeyState(e->modifiers(), e->buttons()) |
                        static_cast<WPARAM>(static_cast<std::uint16_t>(e->angleDelta().y())) << 16;
        SendMessageA(window_, WM_MOUSEWHEEL, wParam, MAKELPARAM(global.x(), global.y()));
        DrainPostedMessages();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!window_) return;
        NoteModifiers(e->modifiers());
        // A key with no virtual-key code sends no WM_KEYDOWN but may still send characters.
        if (WPARAM key = static_cast<WPARAM>(VirtualKeyOf(e->key()))) SendMessageA(window_, WM_KEYDOWN, key, 1);
        // Each UTF-16 unit of the text below 0x20 (control characters such as Enter or Tab) is
        // left to WM_KEYDOWN. window_ is checked again on each pass because a handler may destroy
        // the window, and Destroyed then calls Forget.
        for (QChar c : e->text())
            if (window_ && c.unicode() >= 0x20) SendMessageA(window_, WM_CHAR, c.unicode(), 1);
        DrainPostedMessages();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        NoteModifiers(e->modifiers());
        // lParam follows the Win32 layout for a released key: repeat count 1, with bits 30 and 31
        // set for a key that was down and is now going up.
        if (WPARAM key = static_cast<WPARAM>(VirtualKeyOf(e->key())); key && window_) SendMessageA(window_, WM_KEYUP, key, 0xC0000001);
    }
    void focusInEvent(QFocusEvent*) override {
        // The checks stop a loop with QtBackend::FocusSet, which moves Qt focus back to this
        // widget only when it lacks it.
        if (window_ && GetFocus() != window_) SetFocus(window_);
    }
    void focusOutEvent(QFocusEvent*) override {
        if (window_ && GetFocus() == window_) SetFocus(nullptr);
    }

private:
    // The point is relative to this widget, packed into lParam as x in the low word and y in the
    // high word.
    void Mouse(QMouseEvent* e, UINT message) {
        if (!window_ || message == WM_NULL) return;
        QPoint p = e->position().toPoint();
        NoteModifiers(e->modifiers());
        SendMessageA(window_, message, KeyState(e->modifiers(), e->buttons()), MAKELPARAM(p.x(), p.y()));
        DrainPostedMessages();
    }
    HWND window_;
};

// widget is a QPointer, so it reads null once the widget is deleted; foreign marks a front-end
// widget that Destroyed must leave alone.
struct Record {
    QPointer<QWidget> widget;
    bool foreign = false;
};

// Follows a front end's widget's size for the window that stands for it.
class SizeFollower final : public QObject {
public:
    SizeFollower(HWND window, QObject* parent) : QObject(parent), window_(window) {}
    // Every resize of the watched widget moves the window to its origin with the new size;
    // returning false lets the widget handle the resize as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* widget = static_cast<QWidget*>(watched);
            MoveWindow(window_, 0, 0, widget->width(), widget->height(), TRUE);
        }
        return false;
    }

private:
    HWND window_;
};

class QtTextRasterizer final : public ITextRasterizer {
public:
    TextMetrics Measure(const FontSpec& font, std::u16string_view text) override {
        QFontMetrics metrics(FontOf(font));
        QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        return TextMetrics{metrics.horizontalAdvance(s), metrics.height(), metrics.ascent()};
    }
    void Draw(Bitmap& target, const RECT& clip, int x, int top, const FontSpec& font, std::u16string_view text,
              std::uint32_t rgb) override {
        if (target.width == 0 || target.height == 0) return;
        QImage image(reinterpret_cast<uchar*>(target.pixels.data()), target.width, target.height, target.width * 4,
                     QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
        QFont qfont = FontOf(font);
        painter.setFont(qfont);
        painter.setPen(QColor::fromRgb(rgb));
        // top is the top of the line, so the text is drawn at its baseline, ascent pixels lower.
        painter.drawText(x, top + QFontMetrics(qfont).ascent(),
                         QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }

private:
    // An empty face becomes "Sans". The pixel size is three quarters of the spec's height, at
    // least 1; for example, height 16 gives 12 and height 1 gives 0, which is raised to 1. Weight
    // 600 and above is bold.
    static QFont FontOf(const FontSpec& spec) {
        QFont font(QString::fromStdString(spec.face.empty() ? "Sans" : spec.face));
        font.setPixelSize(std::max(spec.height * 3 / 4, 1));
        font.setBold(spec.weight >= 600);
        font.setItalic(spec.italic);
        font.setUnderline(spec.underline);
        return font;
    }
};

class QtBackend final : public IWindowBackend {
public:
    // A foreign widget gets a SizeFollower owned by that widget; any other window gets a new
    // WindowWidget inside its parent window's widget, or without a parent when the parent has no
    // record. The widget pointer is also stored as the window's backend data for WidgetOf.
    void Created(HWND window) override {
        Record record;
        if (g_pendingForeign) {
            record.widget = g_pendingForeign;
            record.foreign = true;
            g_pendingForeign->installEventFilter(new SizeFollower(window, g_pendingForeign));
        } else {
            auto* widget = new WindowWidget(window, ParentWidget(window));
            record.widget = widget;
            Place(window, widget);
        }
        records_[window] = record;
        SetBackendData(window, record.widget.data());
    }
    void Destroyed(HWND window) override {
        auto it = records_.find(window);
        if (it == records_.end()) return;
        // Foreign widgets belong to the front end and are only dropped from the records.
        if (!it->second.foreign && it->second.widget) {
            auto* widget = static_cast<WindowWidget*>(it->second.widget.data());
            widget->Forget();
            widget->hide();
            widget->deleteLater();   // it may be inside one of its own event handlers
        }
        records_.erase(it);
    }
    // Reparents the widget when the window's parent changed, then brings its geometry and
    // visibility in line with the window.
    void Placed(HWND window) override {
        auto it = records_.find(window);
        if (it == records_.end() || it->second.foreign || !it->second.widget) return;
        QWidget* widget = it->second.widget;
        QWidget* parent = ParentWidget(window);
        if (widget->parentWidget() != parent) widget->setParent(parent);
        Place(window, widget);
    }
    void Invalidated(HWND window) override {
        auto it = records_.find(window);
        if (it != records_.end() && it->second.widget) it->second.widget->update();
    }
    void FocusSet(HWND window) override {
        auto it = records_.find(window);
        if (it != records_.end() && it->second.widget && !it->second.widget->hasFocus()) it->second.widget->setFocus();
    }
    void TimerSet(HWND window, UINT_PTR id, UINT elapse) override {
        // Timers are keyed by window and id; setting a timer that already exists restarts it with
        // the new interval instead of adding a second one.
        QTimer*& timer = timers_[{window, id}];
        if (!timer) {
            timer = new QTimer(qApp);
            QObject::connect(timer, &QTimer::timeout, [window, id] {
                FireTimer(window, id);
                DrainPostedMessages();
            });
        }
        timer->start(static_cast<int>(elapse));
    }
    void TimerKilled(HWND window, UINT_PTR id) override {
        auto it = timers_.find({window, id});
        if (it == timers_.end()) return;
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }

    // Returns the window already made for this widget while it is still alive, so repeated calls
    // share one window.
    HWND ForWidget(QWidget* widget) {
        for (auto& [window, record] : records_)
            if (record.foreign && record.widget == widget && IsWindow(window)) return window;
        // The class is registered once per process, on the first call, and uses the default window
        // procedure.
        static const std::string className = [] {
            std::string name = GenerateClassName("QtWidget:");
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &DefWindowProcA;
            windowClass.lpszClassName = name.c_str();
            RegisterClassA(&windowClass);
            return name;
        }();
        g_pendingForeign = widget;
        HWND window = CreateWindowExA(0, className.c_str(), "", WS_VISIBLE, 0, 0, widget->width(), widget->height(),
                                      nullptr, nullptr, nullptr, nullptr);
        g_pendingForeign = nullptr;
        // Destroying the widget destroys its window; the IsWindow check skips a window already
        // destroyed some other way.
        QObject::connect(widget, &QObject::destroyed, [window] {
            if (IsWindow(window)) DestroyWindow(window);
        });
        return window;
    }

private:
    QWidget* ParentWidget(HWND window) {
        HWND parent = GetParent(window);
        auto it = records_.find(parent);
        return it == records_.end() ? nullptr : it->second.widget.data();
    }
    // Copies the window's rectangle to the widget and shows or hides it to match WS_VISIBLE;
    // setVisible is called only when the widget's own visibility differs from the style bit.
    static void Place(HWND window, QWidget* widget) {
        RECT r{};
        GetWindowRect(window, &r);
        widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        bool visible = (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
        if (widget->isVisibleTo(widget->parentWidget()) != visible) widget->setVisible(visible);
    }

    std::map<HWND, Record> records_;
    std::map<std::pair<HWND, UINT_PTR>, QTimer*> timers_;
};

QtBackend* g_backend = nullptr;
QtTextRasterizer* g_text = nullptr;

}  // namespace

void InstallQtWindowBackend() {
    // A second call, or a call before a QApplication exists, does nothing.
    if (g_backend || !qApp) return;
    g_backend = new QtBackend;   // for the life of the process, as the windows it shows
    g_text = new QtTextRasterizer;
    SetWindowBackend(g_backend);
    SetTextRasterizer(g_text);
    // Messages posted from any thread are dispatched from the GUI thread's loop.
    auto scheduled = std::make_shared<std::atomic<bool>>(false);
    SetPostedMessageWaker([scheduled] {
        if (scheduled->exchange(true)) return;
        QMetaObject::invokeMethod(qApp, [scheduled] {
            // The flag is cleared before draining, so a message posted during the drain queues one
            // more drain rather than being missed.
            scheduled->store(false);
            DrainPostedMessages();
        }, Qt::QueuedConnection);
    });
}

HWND WindowForWidget(QWidget* widget) { return g_backend && widget ? g_backend->ForWidget(widget) : nullptr; }

// Reads the pointer that Created stored as the window's backend data.
QWidget* WidgetOf(HWND window) { return static_cast<QWidget*>(BackendData(window)); }

}  // namespace platform::qtwindow
