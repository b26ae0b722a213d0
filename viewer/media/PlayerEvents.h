#pragma once
// Listens to the media player's events for the main window, from the
// moment it is made until it is destroyed.

#include "platform/panes/Panes.h"

#include <functional>

namespace viewer::media {

class PlayerEvents final : public platform::panes::IMediaPlayerEvents {
public:
    // `player` may be null: then nothing is heard.
    PlayerEvents(platform::panes::IMediaPlayer* player, std::function<void()> onDoubleClick);
    ~PlayerEvents() override;
    PlayerEvents(const PlayerEvents&) = delete;
    PlayerEvents& operator=(const PlayerEvents&) = delete;

    void DoubleClick(int button, int shiftState, int x, int y) override;

private:
    platform::panes::IMediaPlayer* player_;
    std::function<void()> onDoubleClick_;
};

}  // namespace viewer::media
