// The document module's entry points.
#include "viewer/qt/DocumentModule.h"

#include "viewer/qt/QtFlashMovie.h"
#include "viewer/qt/QtPdfControl.h"
#include "viewer/qt/QtWebBrowser.h"

namespace viewer::qt {

// Set on the user-interface thread, read there when a component is made.
bool documentSoundOn = true;

// True until viewer_set_document_sound first sets it.
bool DocumentSoundOn() { return documentSoundOn; }

}  // namespace viewer::qt

extern "C" {

// Exported with default visibility, so the loader can find it under kSetDocumentSound; components
// made after the call read the new value.
__attribute__((visibility("default"))) void viewer_set_document_sound(bool on) { viewer::qt::documentSoundOn = on; }

// The new component is returned to the caller, which owns it.
__attribute__((visibility("default"))) platform::panes::IWebBrowser* viewer_make_web_browser(
    const platform::IFileSystem& fs, QWidget* frame) {
    return new viewer::qt::QtWebBrowser(fs, frame);
}

__attribute__((visibility("default"))) platform::panes::IPdfControl* viewer_make_pdf_control(
    const platform::IFileSystem& fs, QWidget* frame) {
    return new viewer::qt::QtPdfControl(fs, frame);
}

// Unlike the other two makers, this one takes no file system, only the frame and the player's
// folder.
__attribute__((visibility("default"))) viewer::qt::IFlashMovie* viewer_make_flash_movie(
    QWidget* frame, const QString& playerFolder) {
    return new viewer::qt::QtFlashMovie(frame, playerFolder);
}

}
