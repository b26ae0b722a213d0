#pragma once
// Shows the window layer's windows through Qt. Each window gets a widget of
// its own inside the widget of its parent window, showing the window's
// surface; paint requests, mouse, wheel, keyboard and focus events of the
// widget become the window's messages, timers run on Qt timers, posted
// messages are drained from Qt's event loop, and text is drawn with Qt's
// fonts. A Qt widget of the front end becomes a parent window through
// WindowForWidget, so a control can be placed inside it.

#include <QWidget>

#include "platform/window/Window.h"

namespace platform::qtwindow {

// Installs the backend for the process, on the Qt GUI thread, once a
// QApplication exists; later calls do nothing.
void InstallQtWindowBackend();

// A window standing for an existing widget, sized like it and following its
// size; its children become child widgets of it. The window is destroyed
// with the widget. Null before InstallQtWindowBackend.
HWND WindowForWidget(QWidget* widget);

// The widget that shows a window; null for a window without one.
QWidget* WidgetOf(HWND window);

}  // namespace platform::qtwindow
