/*
 * Loads the document module at most once and hands out the factories it exports. TheModule keeps
 * one process-wide record of the resolved entry points and fills it only when a caller asks it to
 * load. The lazy web and PDF panes each own an empty frame from construction and make their real
 * component inside it on the first Navigate or LoadFile; every later call goes to that component.
 * The sound setting is kept here, so a module loaded later starts with the last value set. The
 * Flash player folder is either the one chosen through UseFlashPlayerFrom or the first match of a
 * search.
 */
#include "viewer/qt/LazyDocumentPanes.h"

#include "viewer/qt/DocumentModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <optional>

#include <unistd.h>

namespace viewer::qt {
namespace {

// loaded is true only when all four entry points resolved, so callers test only this flag and
// never the pointers.
struct Module {
    bool loaded = false;
    MakeWebBrowserFunction web = nullptr;
    MakePdfControlFunction pdf = nullptr;
    MakeFlashMovieFunction flash = nullptr;
    SetDocumentSoundFunction sound = nullptr;
};

// Kept apart from the module so that a SetDocumentSound call made before loading is not lost; the
// load passes this value to the module.
bool& SoundOn() {
    static bool on = true;
    return on;
}

// Loaded once and never unloaded: the components it made may live until
// the process ends. It lies beside the program; a program run from the
// build tree (a test) finds it where the build put it.
Module& TheModule(bool load) {
    static Module module;
    static bool tried = false;
    // A call with load false never causes loading. A failed load is not retried: tried stays true
    // even when no candidate loaded, so later calls just return the unloaded record.
    if (!load || tried) return module;
    tried = true;
    QStringList candidates;
    if (QCoreApplication::instance() != nullptr)
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VIEWER_DOCUMENTS_NAME));
    candidates << QStringLiteral(VIEWER_DOCUMENTS_BUILT);
    for (const QString& path : candidates) {
        QLibrary library(path);
        // Keeps the library mapped even if unload() is called on it, which the resolved pointers
        // and the components they make rely on.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) continue;
        module.web = reinterpret_cast<MakeWebBrowserFunction>(library.resolve(kMakeWebBrowser));
        module.pdf = reinterpret_cast<MakePdfControlFunction>(library.resolve(kMakePdfControl));
        module.flash = reinterpret_cast<MakeFlashMovieFunction>(library.resolve(kMakeFlashMovie));
        module.sound = reinterpret_cast<SetDocumentSoundFunction>(library.resolve(kSetDocumentSound));
        module.loaded =
            module.web != nullptr && module.pdf != nullptr && module.flash != nullptr && module.sound != nullptr;
        if (module.loaded) module.sound(SoundOn());
        // A candidate that loads but lacks an entry point is skipped, and the next path is tried.
        if (module.loaded) break;
    }
    return module;
}

QWidget* MakeFrame(const char* name) {
    auto* frame = new QWidget;
    frame->setObjectName(name);
    return frame;
}

// Only a frame that was never given a parent is deleted here. Once a window adopts it, Qt deletes
// it with that parent, and the QPointer reads null if that already happened.
void DeleteFrame(QPointer<QWidget>& frame) {
    // Still without a window: nobody else will delete it.
    if (frame && frame->parent() == nullptr) delete frame.data();
}

bool HasFlashPlayer(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath("ruffle.js")).isFile();
}

std::optional<QString>& ChosenFlashPlayerFolder() {
    static std::optional<QString> folder;
    return folder;
}

}  // namespace

// A chosen folder overrides the search, even when it is empty: it is returned only if the player
// file is there, else the result is empty. Without an application object, only the build location
// is searched.
QString FlashPlayerFolder() {
    if (const std::optional<QString>& chosen = ChosenFlashPlayerFolder())
        return HasFlashPlayer(*chosen) ? *chosen : QString();
    QStringList candidates;
    if (QCoreApplication::instance() != nullptr)
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ruffle"));
    candidates << QStringLiteral(VIEWER_FLASH_PLAYER_BUILT);
    for (const QString& folder : candidates)
        if (HasFlashPlayer(folder)) return folder;
    return QString();
}

void UseFlashPlayerFrom(std::optional<QString> folder) { ChosenFlashPlayerFolder() = std::move(folder); }

std::unique_ptr<IFlashMovie> MakeFlashMovie(QWidget* frame) {
    const QString folder = FlashPlayerFolder();
    // The player folder is checked before the module, so a missing player never causes a module
    // load.
    if (folder.isEmpty() || frame == nullptr) return nullptr;
    const Module& module = TheModule(true);
    if (!module.loaded) return nullptr;
    return std::unique_ptr<IFlashMovie>(module.flash(frame, folder));
}

void PrepareDocumentEngines() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Never loads: reports false until a pane or a movie has caused a successful load.
bool DocumentModuleLoaded() { return TheModule(false).loaded; }

void SetDocumentSound(bool on) {
    SoundOn() = on;
    const Module& module = TheModule(false);
    if (module.loaded) module.sound(on);
}

LazyWebBrowser::LazyWebBrowser(const platform::IFileSystem& fs) : fs_(fs), frame_(MakeFrame("Web.frame")) {}

// The real component goes first, while the frame it was made in still exists.
LazyWebBrowser::~LazyWebBrowser() {
    real_.reset();
    DeleteFrame(frame_);
}

QWidget* LazyWebBrowser::Widget() const { return frame_; }

bool LazyWebBrowser::Navigate(const std::string& url) {
    // A frame deleted along with its window leaves frame_ null, and then nothing is made. A failed
    // load leaves real_ null, so later calls reach TheModule again, which returns the same
    // unloaded record without retrying.
    if (!frame_) return false;
    if (!real_) {
        const Module& module = TheModule(true);
        if (!module.loaded) return false;
        real_.reset(module.web(fs_, frame_));
    }
    return real_->Navigate(url);
}

LazyPdfControl::LazyPdfControl(const platform::IFileSystem& fs) : fs_(fs), frame_(MakeFrame("PDF.frame")) {}

LazyPdfControl::~LazyPdfControl() {
    real_.reset();
    DeleteFrame(frame_);
}

QWidget* LazyPdfControl::Widget() const { return frame_; }

bool LazyPdfControl::LoadFile(const std::string& path) {
    // Same rules as Navigate: no frame or no module means false and no component.
    if (!frame_) return false;
    if (!real_) {
        const Module& module = TheModule(true);
        if (!module.loaded) return false;
        real_.reset(module.pdf(fs_, frame_));
    }
    return real_->LoadFile(path);
}

}  // namespace viewer::qt
