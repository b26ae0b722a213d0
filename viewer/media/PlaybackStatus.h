#pragma once
// What the status tick reads from the media player: the bit-rate line, and
// whether the current track has run out (or was stopped), which moves the
// playlist on.

#include <cstdint>
#include <optional>
#include <string>

namespace viewer::media {

// "128 кбит/с" for 128000 bits per second: the whole kilobits, cut, not rounded.
std::string BitRateText(std::int32_t bitsPerSecond);

// Position 0 and the stopped status; an unreadable value is no ending.
bool TrackHasEnded(std::optional<double> position, const std::optional<std::string>& status);

}  // namespace viewer::media
