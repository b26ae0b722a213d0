// JB2 encoder: direct coding of shapes, refinement against library shapes,
// a shape dictionary, and blits placed relative to the text line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/djvu/Bitmap.h"

namespace djvu {

struct Jb2EncodeBlit {
    int shape = 0;    // index into the page's shapes
    int left = 0;     // column of the shape's left edge, 0 = leftmost
    int bottom = 0;   // row of the shape's bottom edge, 0 = bottom row
    bool absolute = false;  // code as non-symbol data at an absolute position
};

struct Jb2EncodeInput {
    int width = 0;
    int height = 0;
    // Shapes 0 .. dictionaryShapes-1 are the first entries of a shape
    // dictionary (coded elsewhere, in the same order); the rest belong to the
    // page.
    int dictionaryShapes = 0;
    std::vector<Bitmap> shapes;
    // For page shapes: index of an earlier shape to code the shape as a
    // refinement of, or -1 for direct coding.
    std::vector<int> refineFrom;
    std::vector<Jb2EncodeBlit> blits;
    std::vector<std::string> comments;
};

// Codes a page mask (Sjbz).
std::vector<std::uint8_t> encodeJb2(const Jb2EncodeInput& input);
// Codes a shape dictionary (Djbz) holding `shapes` as library entries 0...;
// `refineFrom[i]` >= 0 codes shape i as a refinement of that earlier entry.
std::vector<std::uint8_t> encodeJb2Dictionary(const std::vector<Bitmap>& shapes, const std::vector<int>& refineFrom = {});

// The mask the decoder will produce for `input` (rows from the top).
Bitmap renderJb2Input(const Jb2EncodeInput& input);

}  // namespace djvu
