#pragma once
// The web and PDF components live in a module of their own, loaded the
// first time a page or a document is shown: the web engine and the PDF
// library are large, and a viewer that never shows either does not load
// them. Both sides are built together, so C++ types cross.
//
// Each entry point makes a component that shows in `frame` (kept by the
// caller, and outliving the component); the caller owns the component.
// Called on the user-interface thread only.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

class QWidget;

namespace viewer::qt {

using MakeWebBrowserFunction = platform::panes::IWebBrowser* (*)(const platform::IFileSystem& fs, QWidget* frame);
using MakePdfControlFunction = platform::panes::IPdfControl* (*)(const platform::IFileSystem& fs, QWidget* frame);

inline constexpr const char* kMakeWebBrowser = "viewer_make_web_browser";
inline constexpr const char* kMakePdfControl = "viewer_make_pdf_control";

}  // namespace viewer::qt
