/*
 * Finds how far a number runs at the start of a text with its own scan, then converts only that
 * span with strtod and narrows it to a float. PixelSize turns such a value into a whole pixel
 * count between 0 and a given limit.
 */
#include "viewer/panes/LeadingNumber.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace viewer {

float LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // There are no digits on either side of the point, as in "-" or ".e5", so the result is 0.
    if (mantissa == 0) return 0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent counts only when digits follow it. In "2e" or "2e+" the number ends before
        // the e, which gives 2.
        if (digits() > 0) end = i;
    }
    const std::string number(text.substr(start, end - start));
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38) return 0;
    return static_cast<float>(value);
}

int PixelSize(float value, int largest) {
    if (!std::isfinite(value) || value <= 0) return 0;
    if (value >= static_cast<float>(largest)) return largest;
    // lround rounds halves away from zero, so 2.5 gives 3.
    return static_cast<int>(std::lround(value));
}

}  // namespace viewer
