#pragma once
// The size of the full-screen button that lies over a small picture.

#include <optional>

namespace viewer {

// The side of the square overlay button over a picture shown at width x
// height pixels: a sixth of the picture's height when that is below 100,
// else a sixth of its width when that is below 100, rounded to the nearest
// pixel with halves up; empty when the picture is large both ways and the
// button keeps its size.
std::optional<int> OverlayButtonSide(int width, int height);

}  // namespace viewer
