#pragma once
// The web browser over Qt's web engine: local pages with their style
// sheets, pictures and scripts, and http:// and https:// addresses. It lives
// in the document module, loaded with the first page (LazyDocumentPanes.h). Navigate returns at once; the page loads while the
// window runs, and one that never finishes loading only keeps its view
// empty.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QWebEngineView;

namespace viewer::qt {

class QtWebBrowser final : public platform::panes::IWebBrowser {
public:
    // Shows in `frame`, which its owner keeps.
    QtWebBrowser(const platform::IFileSystem& fs, QWidget* frame);
    ~QtWebBrowser() override;

    bool Navigate(const std::string& url) override;

    // Null until the first page.
    QWebEngineView* View() const;

    // What Navigate opens for an address: a web address as it is, a local
    // file by its Windows path; empty for what it cannot open.
    static std::optional<QUrl> UrlOf(const platform::IFileSystem& fs, const std::string& address);

private:
    const platform::IFileSystem& fs_;
    QPointer<QWidget> frame_;
    QPointer<QWebEngineView> view_;
};

}  // namespace viewer::qt
