/*
 * Parses a page's text chunk, then searches the page's text. The chunk holds a 24-bit big-endian
 * text length, the UTF-8 text, a version byte, and then 17-byte zone records. ZoneReader reads
 * these records depth-first into a tree. Each zone's box is resolved against its previous sibling,
 * its parent or the page, and its text span is clamped to the text. Search normalises both the
 * text and the needle, matches on code points, maps each match back to byte offsets, and attaches
 * the boxes of the word or line zones that overlap it.
 */
#include "plugin/djvu/Text.h"

#include <algorithm>

#include "kernel/LetterCase.h"
#include "kernel/Utf8.h"
#include "plugin/djvu/Error.h"
#include "plugin/djvu/Iff.h"

namespace djvu {

namespace {

// How a later sibling is placed relative to the previous one. Region
// siblings are not covered by the format's rules; they are taken to stack
// vertically like paragraphs and lines.
bool stacksVertically(ZoneType t) {
    // Every other zone type, such as Word, is placed to the right of the previous sibling.
    return t == ZoneType::Page || t == ZoneType::Paragraph || t == ZoneType::Line || t == ZoneType::Region;
}

struct ZoneReader {
    const std::uint8_t* d;
    std::size_t size;
    std::size_t pos;
    std::size_t textSize;

    // A record is: byte 0 the type, four 16-bit values x, y, w, h, bytes 9–10 unread, then a
    // 24-bit text length at 11 and a 24-bit child count at 14; the text start comes from `start`,
    // not from the record.
    TextZone read(const TextZone* parent, const TextZone* prev, std::size_t start, unsigned depth) {
        if (depth > 32) fail("text zones nested too deeply");
        if (pos + 17 > size) fail("text zone record cut off");
        const std::uint8_t* z = d + pos;
        pos += 17;
        TextZone zone;
        if (z[0] < 1 || z[0] > 7) fail("unknown text zone type " + std::to_string(z[0]));
        zone.type = static_cast<ZoneType>(z[0]);
        // Values are stored biased by 0x8000: 0x8005 reads as 5 and 0x7FFF as -1.
        const int x = static_cast<int>(readBE16(z + 1)) - 0x8000;
        const int y = static_cast<int>(readBE16(z + 3)) - 0x8000;
        const int w = static_cast<int>(readBE16(z + 5)) - 0x8000;
        const int h = static_cast<int>(readBE16(z + 7)) - 0x8000;
        zone.textLength = readBE24(z + 11);
        const std::size_t children = readBE24(z + 14);
        if (prev) {
            if (stacksVertically(zone.type)) {
                zone.box.xmin = prev->box.xmin + x;
                // Each zone sits below the previous one, with y measured downward from its bottom:
                // a previous ymin of 100, y 10 and h 20 give ymax 90 and ymin 70.
                zone.box.ymax = prev->box.ymin - y;
                zone.box.ymin = zone.box.ymax - h;
            } else {
                zone.box.xmin = prev->box.xmax + x;
                zone.box.ymin = prev->box.ymin + y;
                zone.box.ymax = zone.box.ymin + h;
            }
        } else if (parent) {
            zone.box.xmin = parent->box.xmin + x;
            zone.box.ymax = parent->box.ymax - y;
            zone.box.ymin = zone.box.ymax - h;
        } else {
            zone.box.xmin = x;
            zone.box.ymin = y;
            zone.box.ymax = y + h;
        }
        zone.box.xmax = zone.box.xmin + w;
        // A zone whose start lies past the text gets start textSize and length 0; longer lengths
        // are cut to the text's end.
        zone.textStart = std::min(start, textSize);
        zone.textLength = std::min(zone.textLength, textSize - zone.textStart);
        // Each child needs at least 17 more bytes, so an inflated count is refused before any
        // recursion.
        if (children > (size - pos) / 17) fail("text zone announces more children than the data holds");
        std::size_t childStart = zone.textStart;
        for (std::size_t i = 0; i < children; ++i) {
            // The pointer is taken fresh on each pass because push_back may reallocate the
            // children and leave an older pointer dangling.
            const TextZone* before = zone.children.empty() ? nullptr : &zone.children.back();
            TextZone child = read(&zone, before, childStart, depth + 1);
            // Sibling spans run one after another from the parent's start.
            childStart = child.textStart + child.textLength;
            zone.children.push_back(std::move(child));
        }
        return zone;
    }
};

// Decodes UTF-8 leniently: an invalid byte stands for itself, as a value
// beyond Unicode, so it matches only the same byte.
struct CodePoint {
    std::uint32_t value;
    std::size_t offset;
    std::size_t length;
};

std::vector<CodePoint> decodeUtf8(const std::string& s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const kernel::Utf8Step step = kernel::NextUtf8(s, i);
        // An invalid byte 0xFF becomes 0x1100FF, which no valid character or other byte can equal.
        const std::uint32_t value = step.valid ? step.value : 0x110000 + static_cast<unsigned char>(s[i]);
        out.push_back({value, i, step.length});
        i += step.length;
    }
    return out;
}

bool isSeparator(std::uint32_t c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == 0 || c == 0x0B || c == 0x1D || c == 0x1E || c == 0x1F;
}

bool isWordChar(std::uint32_t c) {
    if (isSeparator(c)) return false;
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return true;
}

struct Normalised {
    std::vector<std::uint32_t> chars;
    std::vector<std::size_t> begin;  // byte offset of each char
    std::vector<std::size_t> end;
};

// Leading separators are dropped, and each run of separators becomes one space whose end offset
// grows over the run: "a  b" yields a, space (bytes 1–3), b.
Normalised normalise(const std::string& s, bool matchCase) {
    Normalised n;
    bool lastSpace = true;
    for (const CodePoint& cp : decodeUtf8(s)) {
        if (isSeparator(cp.value)) {
            if (lastSpace) {
                // The run is folded into the previous entry, so no space is added.
                if (!n.end.empty()) n.end.back() = cp.offset + cp.length;
                continue;
            }
            lastSpace = true;
            n.chars.push_back(' ');
        } else {
            lastSpace = false;
            n.chars.push_back(matchCase ? cp.value : kernel::FoldCase(static_cast<char32_t>(cp.value)));
        }
        n.begin.push_back(cp.offset);
        n.end.push_back(cp.offset + cp.length);
    }
    return n;
}

// Collection stops at the first zone of the wanted level and does not look below it.
void collectLeaves(const TextZone& z, ZoneType level, std::vector<const TextZone*>& out) {
    if (z.type == level) {
        out.push_back(&z);
        return;
    }
    for (const auto& c : z.children) collectLeaves(c, level, out);
}

}  // namespace

TextLayer parseText(const std::uint8_t* data, std::size_t size) {
    TextLayer layer;
    // An empty chunk means a page with no text; with no bytes after the text there are no zones.
    if (size == 0) return layer;
    if (size < 3) fail("text chunk too short");
    const std::size_t length = readBE24(data);
    if (3 + length > size) fail("page text cut off");
    layer.text.assign(reinterpret_cast<const char*>(data + 3), length);
    std::size_t pos = 3 + length;
    if (pos >= size) return layer;
    ++pos;  // version
    ZoneReader reader{data, size, pos, length};
    std::size_t start = 0;
    // Trailing bytes too few for a whole record are ignored.
    while (reader.pos + 17 <= size) {
        const TextZone* prev = layer.zones.empty() ? nullptr : &layer.zones.back();
        TextZone zone = reader.read(nullptr, prev, start, 0);
        start = zone.textStart + zone.textLength;
        layer.zones.push_back(std::move(zone));
    }
    return layer;
}

std::vector<const TextZone*> TextLayer::words() const {
    std::vector<const TextZone*> out;
    for (const auto& z : zones) collectLeaves(z, ZoneType::Word, out);
    return out;
}

std::vector<TextMatch> TextLayer::search(const std::string& needle, bool matchCase, bool wholeWords) const {
    std::vector<TextMatch> matches;
    Normalised hay = normalise(text, matchCase);
    Normalised pat = normalise(needle, matchCase);
    while (!pat.chars.empty() && pat.chars.back() == ' ') pat.chars.pop_back();
    if (pat.chars.empty()) return matches;
    // Boxes come from words, or lines where a page has no word zones.
    std::vector<const TextZone*> boxes = words();
    if (boxes.empty())
        for (const auto& z : zones) collectLeaves(z, ZoneType::Line, boxes);
    const std::size_t m = pat.chars.size();
    // Each start position is tried, so overlapping matches are all reported.
    for (std::size_t i = 0; i + m <= hay.chars.size(); ++i) {
        if (!std::equal(pat.chars.begin(), pat.chars.end(), hay.chars.begin() + static_cast<std::ptrdiff_t>(i))) continue;
        if (wholeWords) {
            // A match is refused when it cuts into a word: "cat" inside "concat" has 'n' before
            // 'c', and both are word characters.
            if (i > 0 && isWordChar(hay.chars[i - 1]) && isWordChar(hay.chars[i])) continue;
            if (i + m < hay.chars.size() && isWordChar(hay.chars[i + m]) && isWordChar(hay.chars[i + m - 1])) continue;
        }
        TextMatch match;
        match.start = hay.begin[i];
        // The length runs to the last character's end, which covers any collapsed separators it
        // stands for.
        match.length = hay.end[i + m - 1] - match.start;
        const std::size_t end = match.start + match.length;
        for (const TextZone* z : boxes)
            if (z->textStart < end && z->textStart + std::max<std::size_t>(z->textLength, 1) > match.start)
                match.rects.push_back(z->box);
        matches.push_back(std::move(match));
    }
    return matches;
}

}  // namespace djvu
