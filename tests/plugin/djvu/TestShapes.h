// Generated glyph-like shapes and pages for the tests.
#pragma once

#include <random>

#include "plugin/djvu/Bitmap.h"
#include "plugin/djvuenc/Jb2Encoder.h"

namespace djvu::testing {

// A blob-shaped glyph: a filled ellipse with a random notch.
inline Bitmap makeGlyph(std::mt19937& rng, int w, int h) {
    Bitmap b(w, h);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const int notch = static_cast<int>(rng() % std::max(1, w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
            const bool inside = dx * dx + dy * dy <= 1.0;
            b.at(x, y) = inside && !(x == notch && y < h / 2) ? 1 : 0;
        }
    return b;
}

// A page of text lines made of `alphabet` distinct glyphs, each used many times.
inline Jb2EncodeInput makeTextPage(int width, int height, int alphabet, unsigned seed, int margin = 20) {
    std::mt19937 rng(seed);
    Jb2EncodeInput in;
    in.width = width;
    in.height = height;
    for (int i = 0; i < alphabet; ++i) in.shapes.push_back(makeGlyph(rng, 6 + static_cast<int>(rng() % 14), 8 + static_cast<int>(rng() % 14)));
    const int lineHeight = 30;
    for (int top = height - margin; top - lineHeight > margin; top -= lineHeight) {
        int x = margin;
        while (true) {
            const int s = static_cast<int>(rng() % alphabet);
            const Bitmap& b = in.shapes[s];
            if (x + b.width > width - margin) break;
            in.blits.push_back({s, x, top - 22 + static_cast<int>(rng() % 3), false});
            x += b.width + 2 + static_cast<int>(rng() % 3) + (rng() % 6 == 0 ? 10 : 0);
        }
    }
    return in;
}

}  // namespace djvu::testing
