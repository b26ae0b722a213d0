// The hidden text layer: page text, its zones and search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace djvu {

// Rectangle in page pixels, origin at the bottom-left, y upward; xmax and
// ymax exclusive.
struct PageRect {
    int xmin = 0;
    int ymin = 0;
    int xmax = 0;
    int ymax = 0;
    bool operator==(const PageRect&) const = default;
};

enum class ZoneType { Page = 1, Column = 2, Region = 3, Paragraph = 4, Line = 5, Word = 6, Character = 7 };

struct TextZone {
    ZoneType type = ZoneType::Page;
    PageRect box;
    std::size_t textStart = 0;  // byte offset into the page text
    std::size_t textLength = 0;
    std::vector<TextZone> children;
};

struct TextMatch {
    std::size_t start = 0;   // byte offset of the match in the page text
    std::size_t length = 0;
    std::vector<PageRect> rects;  // one per word (or line part) the match covers
};

struct TextLayer {
    std::string text;
    std::vector<TextZone> zones;

    bool empty() const { return text.empty() && zones.empty(); }
    // The words of the page with their boxes, in reading order.
    std::vector<const TextZone*> words() const;
    // Finds every occurrence of `needle` (UTF-8). `matchCase` off folds
    // ASCII and Cyrillic letters; `wholeWords` requires word boundaries on
    // both sides. Separators in the text (line ends, spaces) match a space.
    std::vector<TextMatch> search(const std::string& needle, bool matchCase, bool wholeWords) const;
};

// Parses the content of a TXTa chunk (TXTz after BZZ). Throws DecodeError.
TextLayer parseText(const std::uint8_t* data, std::size_t size);

}  // namespace djvu
