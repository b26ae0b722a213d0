#include "viewer/media/PlayerEvents.h"

namespace viewer::media {

PlayerEvents::PlayerEvents(platform::panes::IMediaPlayer* player, std::function<void()> onDoubleClick)
    : player_(player), onDoubleClick_(std::move(onDoubleClick)) {
    if (player_ != nullptr) player_->SetEventSink(this);
}

PlayerEvents::~PlayerEvents() {
    // The player may outlive the window; it must not call into it afterwards.
    if (player_ != nullptr) player_->SetEventSink(nullptr);
}

void PlayerEvents::DoubleClick(int, int, int, int) {
    if (onDoubleClick_) onDoubleClick_();
}

}  // namespace viewer::media
