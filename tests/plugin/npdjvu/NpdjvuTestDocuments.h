#pragma once
// Small documents made by our encoder for the plug-in's tests: bilevel and
// colour pages of chosen sizes, with a text layer, and bundles of them.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/djvuenc/DocumentWriter.h"

namespace npdjvu::testing {

// A page with a few black bars on white, a coloured background and a word
// of text ("page<N>") so each page can be told apart.
inline djvu::PageSpec MakePage(int width, int height, int number, bool colour = true) {
    djvu::PageSpec p;
    p.width = width;
    p.height = height;
    p.dpi = 300;
    djvu::Jb2EncodeInput mask;
    mask.width = width;
    mask.height = height;
    djvu::Bitmap bar(std::max(4, width / 5), std::max(2, height / 20));
    std::fill(bar.pixels.begin(), bar.pixels.end(), 1);
    mask.shapes.push_back(bar);
    for (int i = 0; i <= number % 4; ++i)
        mask.blits.push_back({0, width / 10 + i * (width / 6), height / 4 + i * (height / 8), true});
    p.mask = mask;
    if (colour) {
        const int bw = (width + 2) / 3, bh = (height + 2) / 3;
        djvu::RgbImage bg(bw, bh);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                std::uint8_t* px = bg.at(x, y);
                px[0] = static_cast<std::uint8_t>(200 + (x * 50) / bw);
                px[1] = static_cast<std::uint8_t>(180 + (y * 60) / bh);
                px[2] = static_cast<std::uint8_t>(120 + number * 20);
            }
        p.background = bg;
        const int fw = (width + 11) / 12, fh = (height + 11) / 12;
        djvu::RgbImage fg(fw, fh);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                std::uint8_t* px = fg.at(x, y);
                px[0] = 20;
                px[1] = static_cast<std::uint8_t>(40 + number * 30);
                px[2] = 160;
            }
        p.foreground = fg;
    }
    const std::string word = "page" + std::to_string(number);
    p.text = djvu::buildTextLayer({{{word, djvu::PageRect{10, 10, 10 + width / 4, 10 + height / 10}}}}, width, height);
    return p;
}

inline std::vector<std::uint8_t> SinglePage(int width = 240, int height = 320, bool colour = true) {
    return djvu::encodePage(MakePage(width, height, 1, colour));
}

// A bundle of pages; sizes[i] is page i's width and height.
inline std::vector<std::uint8_t> Bundle(const std::vector<std::pair<int, int>>& sizes, bool colour = true) {
    std::vector<djvu::BundleEntry> entries;
    for (size_t i = 0; i < sizes.size(); ++i)
        entries.push_back({"p" + std::to_string(i + 1) + ".djvu", djvu::ComponentInfo::Kind::Page,
                           djvu::encodePage(MakePage(sizes[i].first, sizes[i].second, static_cast<int>(i + 1), colour), false),
                           ""});
    return djvu::encodeBundle(entries);
}

}  // namespace npdjvu::testing
