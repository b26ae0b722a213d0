#pragma once
// The number a typed text starts with, as the resize tool reads its boxes.

#include <string_view>

namespace viewer {

// Leading blanks skipped, then an optional sign, digits with an optional
// full stop and fraction, an optional exponent ("1.5e2"). Whatever follows
// is ignored ("640px" gives 640); 0 when the text starts with no number.
// Values beyond the range of a float give 0.
float LeadingNumber(std::string_view text);

// A size typed in pixels as the box it sets takes it: rounded to the nearest
// whole pixel, negative sizes and non-finite values 0, and no more than
// `largest`.
int PixelSize(float value, int largest);

}  // namespace viewer
