#include "viewer/qt/QtWebBrowser.h"

#include "kernel/AsciiCase.h"
#include "viewer/qt/DocumentModule.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace viewer::qt {

QtWebBrowser::QtWebBrowser(const platform::IFileSystem& fs, QWidget* frame) : fs_(fs), frame_(frame) {}

QtWebBrowser::~QtWebBrowser() { delete view_.data(); }

QWebEngineView* QtWebBrowser::View() const { return view_; }

std::optional<QUrl> QtWebBrowser::UrlOf(const platform::IFileSystem& fs, const std::string& address) {
    const std::string lower = kernel::AsciiLower(address.substr(0, 8));
    if (lower.starts_with("http://") || lower.starts_with("https://")) {
        QUrl url(QString::fromStdString(address), QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
        return url;
    }
    if (!fs.FileExists(address)) return std::nullopt;
    std::optional<std::filesystem::path> host = fs.ToHost(address);
    if (!host) return std::nullopt;
    return QUrl::fromLocalFile(QString::fromStdString(host->string()));
}

bool QtWebBrowser::Navigate(const std::string& address) {
    if (!frame_) return false;
    std::optional<QUrl> url = UrlOf(fs_, address);
    if (!view_) {
        // Nothing to show yet: the engine is not started for nothing.
        if (!url) return false;
        view_ = new QWebEngineView(frame_);
        view_->setObjectName("Web.view");
        // A profile of its own kept in memory: viewing a page writes no
        // cache, cookies or history to the disk.
        // It outlives the page, which must go first.
        auto* profile = new QWebEngineProfile(frame_);
        view_->setPage(new QWebEnginePage(profile, view_));
        view_->page()->setAudioMuted(!DocumentSoundOn());
        if (frame_->layout() == nullptr) new QVBoxLayout(frame_);
        frame_->layout()->setContentsMargins(0, 0, 0, 0);
        frame_->layout()->addWidget(view_);
    }
    if (!url) {
        view_->setHtml(QString());
        return false;
    }
    view_->load(*url);
    return true;
}

}  // namespace viewer::qt
