/*
 * Formats the player's bit rate as whole kilobits a second, and tells a track that has run out by
 * position zero together with the stopped status.
 */
#include "viewer/media/PlaybackStatus.h"

#include "platform/panes/Panes.h"

namespace viewer::media {

std::string BitRateText(std::int32_t bitsPerSecond) { return std::to_string(bitsPerSecond / 1000) + " кбит/с"; }

bool TrackHasEnded(std::optional<double> position, const std::optional<std::string>& status) {
    return position && *position == 0 && status && *status == platform::panes::kPlayerStopped;
}

}  // namespace viewer::media
