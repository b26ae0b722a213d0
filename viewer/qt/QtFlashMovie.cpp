#include "viewer/qt/QtFlashMovie.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace viewer::qt {
namespace {

// Lets the page load local files (the player, its modules, the movie) and
// in-memory data, and nothing from elsewhere.
class LocalOnly final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != "file" && scheme != "data" && scheme != "blob") info.block(true);
    }
};

// A JavaScript string literal holding `text`, whatever it contains.
QString ScriptString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[\"...\"]" without its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QtFlashMovie::QtFlashMovie(QWidget* frame, const QString& playerFolder)
    : frame_(frame), playerFolder_(playerFolder) {}

QtFlashMovie::~QtFlashMovie() { delete view_.data(); }

QWidget* QtFlashMovie::Widget() const { return view_; }

QString QtFlashMovie::HostPage(const std::filesystem::path& movie) {
    const QString url = QUrl::fromLocalFile(QString::fromStdString(movie.string())).toString(QUrl::FullyEncoded);
    // The movie fills the page, scaled to fit with its proportions kept; it
    // starts at once, without the player's splash or sound overlay, and may
    // neither open addresses nor call the page's scripts.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=utf-8><style>"
               "html,body{margin:0;width:100%;height:100%;overflow:hidden;background:#000}"
               "#movie{display:block;width:100%;height:100%}</style>"
               "<script>window.RufflePlayer={config:{autoplay:'on',unmuteOverlay:'hidden',splashScreen:false,"
               "letterbox:'on',allowNetworking:'none',allowScriptAccess:false,openUrlMode:'deny',"
               "upgradeToHttps:false,warnOnUnsupportedContent:false,showSwfDownload:false,polyfills:false,"
               "logLevel:'error'}};</script>"
               "<script src=ruffle.js></script></head><body><script>"
               "const player=window.RufflePlayer.newest().createPlayer();player.id='movie';"
               "document.body.appendChild(player);player.ruffle().load({url:%1});"
               "</script></body></html>")
        .arg(ScriptString(url));
}

void QtFlashMovie::Create() {
    view_ = new QWebEngineView(frame_);
    view_->setObjectName("Flash.movie");
    // A profile of its own kept in memory. It must outlive the page, so the
    // frame holds it rather than the view.
    auto* profile = new QWebEngineProfile(frame_);
    profile_ = profile;
    profile->setUrlRequestInterceptor(new LocalOnly(profile));
    auto* page = new QWebEnginePage(profile, view_);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->setAudioMuted(!DocumentSoundOn());
    view_->setPage(page);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    AddTo(frame_, view_);
}

void QtFlashMovie::AddTo(QWidget* frame, QWidget* view) {
    if (frame->layout() == nullptr) new QVBoxLayout(frame);
    frame->layout()->setContentsMargins(0, 0, 0, 0);
    frame->layout()->addWidget(view);
}

void QtFlashMovie::MoveTo(QWidget* frame) {
    if (frame == nullptr || frame == frame_) return;
    frame_ = frame;
    if (!view_) return;
    // The page, its player and the movie go along: the web engine keeps
    // what it runs while its view changes windows. The profile follows the
    // view and comes after it among the frame's children, so that a frame
    // deleting its children ends the page before the profile.
    AddTo(frame, view_);
    if (profile_) profile_->setParent(frame);
    view_->show();
}

void QtFlashMovie::Play(const std::filesystem::path& movie) {
    if (!frame_) return;
    if (!view_) Create();
    const QUrl base = QUrl::fromLocalFile(QDir(playerFolder_).absolutePath() + "/");
    view_->setHtml(HostPage(movie), base);
}

void QtFlashMovie::Unload() {
    // An empty page ends the player and frees what the movie held.
    if (view_) view_->setHtml(QString());
}

}  // namespace viewer::qt
