#pragma once
// The Flash pane. A movie plays in the web engine with the Flash player the
// build puts beside the program (QtFlashMovie.h), made the first time a
// movie plays. Without that player, or for a file whose header is not a
// Flash movie's, the pane shows a card with what the header says (version,
// frame size, frame rate, frame count, compression).
// A Movie of "0" unloads the movie and empties the card.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

#include <QPointer>

#include <memory>

class QLabel;
class QStackedLayout;
class QWidget;

namespace viewer::qt {

class IFlashMovie;

class QtFlashPlayer final : public platform::panes::IFlashPlayer {
public:
    explicit QtFlashPlayer(const platform::IFileSystem& fs);
    ~QtFlashPlayer() override;

    std::optional<std::string> Movie() const override { return movie_; }
    bool SetMovie(const std::string& movie) override;

    // The pane: the card, or the movie over it while one plays.
    QWidget* Widget() const;
    QLabel* Card() const;
    // Whether a movie is playing in the Flash player (not shown as a card).
    bool Playing() const { return playing_; }

private:
    void ShowCard(const QString& text);

    const platform::IFileSystem& fs_;
    QPointer<QWidget> frame_;
    QPointer<QLabel> card_;
    QPointer<QWidget> movieFrame_;
    QStackedLayout* stack_ = nullptr;
    std::unique_ptr<IFlashMovie> player_;
    bool playerTried_ = false;
    bool playing_ = false;
    std::string movie_;
};

}  // namespace viewer::qt
