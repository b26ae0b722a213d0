#pragma once
// A Flash movie played in the web engine by the Flash player the build puts
// beside the program (a web-based player: a script and its WebAssembly
// modules, loaded from local files only). It lives in the document module
// (DocumentModule.h) and is made the first time a movie plays.
//
// The page the player runs in may reach local files and nothing else: every
// request for another scheme is refused, and the player itself is told to
// make none, so a movie never reaches the network.

#include "viewer/qt/DocumentModule.h"

#include <QPointer>
#include <QString>

class QWebEngineView;
class QWidget;

namespace viewer::qt {

class QtFlashMovie final : public IFlashMovie {
public:
    // Shows in `frame`, which its owner keeps; `playerFolder` holds the
    // player's script.
    QtFlashMovie(QWidget* frame, const QString& playerFolder);
    ~QtFlashMovie() override;

    void Play(const std::filesystem::path& movie) override;
    void Unload() override;
    QWidget* Widget() const override;
    void MoveTo(QWidget* frame) override;

    // The page that plays `movie` with the player script beside it.
    static QString HostPage(const std::filesystem::path& movie);

private:
    void Create();
    static void AddTo(QWidget* frame, QWidget* view);

    QPointer<QWidget> frame_;
    QString playerFolder_;
    QPointer<QWebEngineView> view_;
    QPointer<QObject> profile_;
};

}  // namespace viewer::qt
