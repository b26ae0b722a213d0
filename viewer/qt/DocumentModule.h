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

#include <filesystem>

class QString;
class QWidget;

namespace viewer::qt {

// A Flash movie playing in a pane. Play replaces what plays; the movie is
// read while the window runs, and one the player cannot read shows nothing.
class IFlashMovie {
public:
    virtual ~IFlashMovie() = default;
    virtual void Play(const std::filesystem::path& movie) = 0;
    // Stops the movie and lets go of it.
    virtual void Unload() = 0;
    // Null until the first movie.
    virtual QWidget* Widget() const = 0;
    // Shows in `frame` from now on, the movie going on as it was; `frame`
    // outlives the movie's use of it as the first one did.
    virtual void MoveTo(QWidget* frame) = 0;
};

using MakeWebBrowserFunction = platform::panes::IWebBrowser* (*)(const platform::IFileSystem& fs, QWidget* frame);
using MakePdfControlFunction = platform::panes::IPdfControl* (*)(const platform::IFileSystem& fs, QWidget* frame);

// `playerFolder` holds the Flash player's files.
using MakeFlashMovieFunction = IFlashMovie* (*)(QWidget* frame, const QString& playerFolder);

inline constexpr const char* kMakeWebBrowser = "viewer_make_web_browser";
inline constexpr const char* kMakePdfControl = "viewer_make_pdf_control";
inline constexpr const char* kMakeFlashMovie = "viewer_make_flash_movie";

// Whether the pages and movies made from now on may play sound.
using SetDocumentSoundFunction = void (*)(bool on);
inline constexpr const char* kSetDocumentSound = "viewer_set_document_sound";

// Inside the module: what the last call of its entry point above said
// (sound on until told otherwise).
bool DocumentSoundOn();

}  // namespace viewer::qt
