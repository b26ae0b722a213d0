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

// Settings the web engine needs before the application object is made: a
// shared graphics context, and, for a program run as root (where the
// engine's sandbox refuses to start), the sandbox left off unless the
// environment already decides.
void PrepareDocumentEngines();

// Whether the document module is loaded in this process.
bool DocumentModuleLoaded();

}  // namespace viewer::qt
