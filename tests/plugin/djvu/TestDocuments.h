// Small generated documents shared by the tests.
#pragma once

#include <string>

#include "plugin/djvu/Document.h"
#include "plugin/djvuenc/BzzEncoder.h"
#include "plugin/djvuenc/DocumentWriter.h"
#include "plugin/djvuenc/IffWriter.h"
#include "tests/plugin/djvu/TestImages.h"
#include "tests/plugin/djvu/TestShapes.h"

namespace djvu::testing {

// Every pixel is set to 1, so the result is a fully inked w by h block; make_corpus uses a 4x4 one
// as its only mask shape.
inline Bitmap solidBitmap(int w, int h) {
    Bitmap b(w, h);
    std::fill(b.pixels.begin(), b.pixels.end(), 1);
    return b;
}

// A bilevel page of text lines.
inline PageSpec bilevelPage(int w, int h, unsigned seed) {
    PageSpec p;
    p.width = w;
    p.height = h;
    // Alphabet of 8 glyphs and a margin of 6: lines are placed 30 rows apart from height - 6
    // downward while top - 30 stays above 6, so a 30-row page gets no lines.
    p.mask = makeTextPage(w, h, 8, seed, 6);
    return p;
}

// Keeps the encoded file next to the inputs that produced it, so tests can compare what they
// decode with what went in.
struct SharedBundle {
    std::vector<std::uint8_t> file;
    std::vector<Bitmap> dictionary;
    std::vector<Jb2EncodeInput> masks;
    std::vector<BundleEntry> entries;
    std::vector<Bookmark> outline;
};

// Three pages sharing a shape dictionary and annotations through one
// FORM:DJVI, plus an outline.
inline SharedBundle sharedBundle() {
    SharedBundle b;
    std::mt19937 rng(21);
    // The fixed seed 21 makes the five glyphs, 7x9 up to 11x13, the same on every run.
    for (int i = 0; i < 5; ++i) b.dictionary.push_back(makeGlyph(rng, 7 + i, 9 + i));
    b.entries.push_back({"shared.djbz", ComponentInfo::Kind::Shared,
                         encodeShared(b.dictionary, "(background #102030) (zoom width)", false), ""});
    for (int page = 0; page < 3; ++page) {
        PageSpec p;
        p.width = 90;
        p.height = 40;
        p.includes = {"shared.djbz"};
        Jb2EncodeInput in;
        in.width = 90;
        in.height = 40;
        in.dictionaryShapes = 5;
        in.shapes = b.dictionary;
        // Shape (i + page) % 5 starts each page at a different dictionary shape; x runs 4, 18,
        // ..., 74, inside the 90-pixel width, and y is 20, 17 and 14 for pages 0 to 2.
        for (int i = 0; i < 6; ++i) in.blits.push_back({(i + page) % 5, 4 + i * 14, 20 - page * 3, false});
        p.mask = in;
        p.annotations = "(maparea \"#+1\" \"next page\" (rect 1 1 10 10))";
        b.masks.push_back(in);
        b.entries.push_back({"p" + std::to_string(page + 1) + ".djvu", ComponentInfo::Kind::Page, encodePage(p, false),
                             page == 2 ? "iii" : ""});
    }
    // Targets mix page numbers ("#1", "#3") with a component name ("#p2.djvu").
    b.outline = {{"Chapter 1", "#1", {{"Section 1.1", "#p2.djvu", {}}}}, {"Chapter 2", "#3", {}}};
    b.file = encodeBundle(b.entries, b.outline);
    return b;
}

// Set mask pixels become black; every other pixel keeps the value RgbImage's constructor gives it.
inline RgbImage maskToRgb(const Bitmap& m) {
    RgbImage out(m.width, m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y)) std::fill_n(out.at(x, y), 3, 0);
    return out;
}

}  // namespace djvu::testing
