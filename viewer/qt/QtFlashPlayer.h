#pragma once
// The Flash pane. No Flash player runs on this platform, so the pane shows
// a card with what the movie's header says (version, frame size, frame
// rate, frame count, compression) and says that it does not play it.
// A Movie of "0" unloads the movie and empties the card.

#include "platform/fs/FileSystem.h"
#include "platform/panes/Panes.h"

#include <QPointer>

class QLabel;

namespace viewer::qt {

class QtFlashPlayer final : public platform::panes::IFlashPlayer {
public:
    explicit QtFlashPlayer(const platform::IFileSystem& fs);
    ~QtFlashPlayer() override;

    std::optional<std::string> Movie() const override { return movie_; }
    bool SetMovie(const std::string& movie) override;

    QLabel* Widget() const;

private:
    const platform::IFileSystem& fs_;
    QPointer<QLabel> card_;
    std::string movie_;
};

}  // namespace viewer::qt
