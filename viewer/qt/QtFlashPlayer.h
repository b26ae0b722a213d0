#pragma once
// The Flash pane. A movie plays in the web engine with the Flash player the
// build puts beside the program (QtFlashMovie.h), made the first time a
// movie plays. Without that player, or for a file whose header is not a
// Flash movie's, the pane shows a card with what the header says (version,
// frame size, frame rate, frame count, compression).
// A Movie of "0" unloads the movie and empties the card.
//
// A player told the movie another player is playing right then (the
// full-screen window, told the movie of the pane it covers) takes over that
// player's web view with the movie running in it, rather than starting the
// web-based player once more: the movie shows at once. The other player is
// left as if its movie had been unloaded (an empty card; a movie it is told
// meanwhile gets a view of its own), and gets the view back, emptied, when
// the taker's window goes (or the taker itself).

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
    // Takes the view of another player playing `movie` now; false when
    // there is none.
    bool TakeOver(const std::string& movie);
    // The view lent to another player, back from it.
    void TakeBack(std::unique_ptr<IFlashMovie> player);
    // Gives a view taken over back to its lender, if both are still there.
    void GiveBack();

    const platform::IFileSystem& fs_;
    QPointer<QWidget> frame_;
    QPointer<QLabel> card_;
    QPointer<QWidget> movieFrame_;
    QStackedLayout* stack_ = nullptr;
    std::unique_ptr<IFlashMovie> player_;
    bool playerTried_ = false;
    bool playing_ = false;
    std::string movie_;
    // The player whose view this one took over, while it lives.
    QtFlashPlayer* lender_ = nullptr;
    QMetaObject::Connection frameGoing_;
};

}  // namespace viewer::qt
