#pragma once
// The web and PDF panes as the window holds them from the start: an empty
// frame, and the real component, made through the document module
// (DocumentModule.h) the first time a page or a document is shown. When the
// module cannot be loaded, every call fails and the pane stays empty.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace viewer::qt {

class LazyWebBrowser final : public platform::panes::IWebBrowser {
public:
    explicit LazyWebBrowser(const platform::IFileSystem& fs);
    ~LazyWebBrowser() override;
    bool Navigate(const std::string& url) override;

    QWidget* Widget() const;
    // Whether the real component exists yet.
    bool Created() const { return real_ != nullptr; }

private:
    const platform::IFileSystem& fs_;
    QPointer<QWidget> frame_;
    std::unique_ptr<platform::panes::IWebBrowser> real_;
};

class LazyPdfControl final : public platform::panes::IPdfControl {
public:
    explicit LazyPdfControl(const platform::IFileSystem& fs);
    ~LazyPdfControl() override;
    bool LoadFile(const std::string& path) override;

    QWidget* Widget() const;
    bool Created() const { return real_ != nullptr; }

private:
    const platform::IFileSystem& fs_;
    QPointer<QWidget> frame_;
    std::unique_ptr<platform::panes::IPdfControl> real_;
};

class IFlashMovie;

// A Flash movie player showing in `frame`, made through the document module;
// null when the module or the Flash player's files are missing.
std::unique_ptr<IFlashMovie> MakeFlashMovie(QWidget* frame);

// The folder holding the Flash player's files: "ruffle" beside the program,
// else where the build put it; empty when neither has the player.
QString FlashPlayerFolder();
// Looks for the Flash player in `folder` from now on: an empty one means no
// player (movies then show the card of their header), none the places above.
void UseFlashPlayerFrom(std::optional<QString> folder);

// Settings the web engine needs before the application object is made: a
// shared graphics context, and, for a program run as root (where the
// engine's sandbox refuses to start), the sandbox left off unless the
// environment already decides.
void PrepareDocumentEngines();

// Whether web pages and Flash movies shown from now on may play sound (on
// until told otherwise).
void SetDocumentSound(bool on);

// Whether the document module is loaded in this process.
bool DocumentModuleLoaded();

}  // namespace viewer::qt
