// Page annotations: initial view settings and hyperlink areas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace djvu {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

struct MapArea {
    enum class Shape { Rect, Oval, Text, Poly, Line };
    std::string url;      // empty: no link
    std::string target;   // frame target, empty if none
    std::string comment;
    Shape shape = Shape::Rect;
    std::vector<int> coords;  // rect/oval/text: xmin ymin width height; poly/line: x y pairs
    // Options.
    std::string border = "none";  // none, xor, border, shadow_in, shadow_out
    std::optional<Colour> borderColour;
    int shadowThickness = 0;
    bool borderAlwaysVisible = false;
    std::optional<Colour> hilite;
    int opacity = 50;
    bool arrow = false;
    int lineWidth = 1;
    Colour lineColour{};
    std::optional<Colour> backColour;
    Colour textColour{};
    bool pushpin = false;
};

struct Annotations {
    std::optional<Colour> background;
    std::string zoom;   // stretch, one2one, width, page, dNNN; empty if absent
    std::string mode;   // color, bw, fore, black (as stored); empty if absent
    std::string alignH; // left, center, right; empty if absent or default
    std::string alignV; // top, center, bottom
    std::vector<MapArea> areas;
    std::vector<std::string> headers;  // phead strings
    std::vector<std::string> footers;  // pfoot strings
    std::vector<std::pair<std::string, std::string>> metadata;
};

// Parses annotation text and adds what it finds to `into` (later values of
// the initial-view settings replace earlier ones). Never fails: erroneous and
// unknown constructs are skipped.
void parseAnnotations(const std::string& text, Annotations& into);

}  // namespace djvu
