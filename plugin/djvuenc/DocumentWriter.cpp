/*
 * Serialises pages, shared components and multi-page documents into IFF bytes by filling an
 * IffWriter with chunks. The chunk payloads come from the helpers here (INFO, FGbz, text zones,
 * outline, directory) or from the BZZ, JB2 and IW44 encoders. Integers go out big-endian through
 * putBE16/24/32, except the dpi in INFO. Text, outline and directory data use relative or
 * length-prefixed layouts written depth first. A bundle's directory must hold each component's
 * file offset, so encodeBundle lays the file out twice.
 */
#include "plugin/djvuenc/DocumentWriter.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "plugin/djvu/Iff.h"
#include "plugin/djvuenc/BzzEncoder.h"
#include "plugin/djvuenc/Iw44Encoder.h"
#include "plugin/djvuenc/IffWriter.h"

namespace djvu {

namespace {

// Width and height are big-endian, but dpi is written low byte first; the two fixed bytes before
// it are the same for every page.
std::vector<std::uint8_t> infoChunk(const PageSpec& p) {
    std::vector<std::uint8_t> d;
    putBE16(d, static_cast<std::uint32_t>(p.width));
    putBE16(d, static_cast<std::uint32_t>(p.height));
    d.push_back(26);
    d.push_back(0);
    d.push_back(static_cast<std::uint8_t>(p.dpi & 0xFF));
    d.push_back(static_cast<std::uint8_t>(p.dpi >> 8));
    d.push_back(static_cast<std::uint8_t>(p.gamma10));
    d.push_back(static_cast<std::uint8_t>(p.rotationCode));
    return d;
}

std::vector<std::uint8_t> fgbzChunk(const std::vector<Colour>& palette, const std::vector<std::uint16_t>& blits) {
    std::vector<std::uint8_t> d;
    // The top bit of the first byte says a blit-colour list follows the palette; colours go out in
    // blue, green, red order.
    d.push_back(blits.empty() ? 0x00 : 0x80);
    putBE16(d, static_cast<std::uint32_t>(palette.size()));
    for (const Colour& c : palette) {
        d.push_back(c.b);
        d.push_back(c.g);
        d.push_back(c.r);
    }
    if (!blits.empty()) {
        // The list count is written plainly, then all the BE16 colour indices are compressed
        // together as one BZZ stream.
        putBE24(d, static_cast<std::uint32_t>(blits.size()));
        std::vector<std::uint8_t> list;
        for (auto b : blits) putBE16(list, b);
        const auto coded = encodeBzz(list);
        d.insert(d.end(), coded.begin(), coded.end());
    }
    return d;
}

// Writes a zone and then its children, depth first, with x and y relative to the previous sibling,
// else to the parent's left and top, else absolute; a first line {100, 800, 900, 850} in a page
// {0, 0, 1000, 1000} gets x 100, y 150 (1000 - 850), w 800, h 50.
void writeZone(std::vector<std::uint8_t>& out, const TextZone& z, const TextZone* parent, const TextZone* prev) {
    int x, y;
    const int w = z.box.xmax - z.box.xmin, h = z.box.ymax - z.box.ymin;
    // For these types a following sibling is measured below the previous one: x from its left
    // edge, and y as the gap from its bottom down to the new top; for the other types, x is the
    // gap after the previous right edge and y is the change of bottom.
    const bool vertical = z.type == ZoneType::Page || z.type == ZoneType::Paragraph || z.type == ZoneType::Line ||
                          z.type == ZoneType::Region;
    if (prev) {
        if (vertical) {
            x = z.box.xmin - prev->box.xmin;
            y = prev->box.ymin - z.box.ymax;
        } else {
            x = z.box.xmin - prev->box.xmax;
            y = z.box.ymin - prev->box.ymin;
        }
    } else if (parent) {
        x = z.box.xmin - parent->box.xmin;
        y = parent->box.ymax - z.box.ymax;
    } else {
        x = z.box.xmin;
        y = z.box.ymin;
    }
    out.push_back(static_cast<std::uint8_t>(z.type));
    // Each value is stored plus 0x8000 in 16 bits, so offsets from -32768 to 32767 survive the
    // mask.
    for (int v : {x, y, w, h}) putBE16(out, static_cast<std::uint32_t>(v + 0x8000) & 0xFFFF);
    // textStart is never written; this field holds 0 in the same biased form, so textLength and
    // the order of zones are the only text positions written.
    putBE16(out, 0x8000);
    putBE24(out, static_cast<std::uint32_t>(z.textLength));
    putBE24(out, static_cast<std::uint32_t>(z.children.size()));
    for (std::size_t i = 0; i < z.children.size(); ++i)
        writeZone(out, z.children[i], &z, i ? &z.children[i - 1] : nullptr);
}

void writeBookmarks(std::vector<std::uint8_t>& out, const std::vector<Bookmark>& list) {
    for (const Bookmark& b : list) {
        // Pre-order: the child count in one byte, then title and url each after a BE24 length,
        // then the children themselves.
        out.push_back(static_cast<std::uint8_t>(b.children.size()));
        putBE24(out, static_cast<std::uint32_t>(b.title.size()));
        out.insert(out.end(), b.title.begin(), b.title.end());
        putBE24(out, static_cast<std::uint32_t>(b.url.size()));
        out.insert(out.end(), b.url.begin(), b.url.end());
        writeBookmarks(out, b.children);
    }
}

// Counts bookmarks at every level; encodeOutline writes this total before the tree.
std::size_t countBookmarks(const std::vector<Bookmark>& list) {
    std::size_t n = list.size();
    for (const auto& b : list) n += countBookmarks(b.children);
    return n;
}

std::vector<std::uint8_t> dirmChunk(const std::vector<BundleEntry>& entries, bool bundled,
                                    const std::vector<std::uint32_t>& offsets) {
    std::vector<std::uint8_t> d;
    // 0x80 in the flag byte marks a bundled directory, and only a bundled directory carries the
    // BE32 offsets; everything after them is BZZ-compressed.
    d.push_back(bundled ? 0x81 : 0x01);
    putBE16(d, static_cast<std::uint32_t>(entries.size()));
    if (bundled)
        for (auto o : offsets) putBE32(d, o);
    std::vector<std::uint8_t> rest;
    // Sizes come first, then one flag byte per entry (kind, plus 0x40 when a title follows), then
    // each id and optional title as NUL-terminated strings; an indirect directory writes 0 for
    // every size.
    for (const auto& e : entries) putBE24(rest, bundled ? static_cast<std::uint32_t>(e.form.size()) : 0);
    for (const auto& e : entries)
        rest.push_back(static_cast<std::uint8_t>(static_cast<int>(e.kind) | (e.title.empty() ? 0 : 0x40)));
    for (const auto& e : entries) {
        rest.insert(rest.end(), e.id.begin(), e.id.end());
        rest.push_back(0);
        if (!e.title.empty()) {
            rest.insert(rest.end(), e.title.begin(), e.title.end());
            rest.push_back(0);
        }
    }
    const auto coded = encodeBzz(rest);
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

}  // namespace

std::vector<std::uint8_t> withoutMagic(std::vector<std::uint8_t> file) {
    // Only a file that starts with the magic loses its first four bytes; a bare FORM comes back
    // unchanged.
    if (hasMagic(file.data(), file.size())) file.erase(file.begin(), file.begin() + 4);
    return file;
}

std::vector<std::uint8_t> encodeText(const TextLayer& layer) {
    std::vector<std::uint8_t> d;
    // The layout is a BE24 text length, the text, a fixed byte 1, then the top-level zones chained
    // by prev with no parent, so the first zone is written with absolute xmin and ymin.
    putBE24(d, static_cast<std::uint32_t>(layer.text.size()));
    d.insert(d.end(), layer.text.begin(), layer.text.end());
    d.push_back(1);
    for (std::size_t i = 0; i < layer.zones.size(); ++i)
        writeZone(d, layer.zones[i], nullptr, i ? &layer.zones[i - 1] : nullptr);
    return d;
}

std::vector<std::uint8_t> encodeOutline(const std::vector<Bookmark>& outline) {
    std::vector<std::uint8_t> d;
    putBE16(d, static_cast<std::uint32_t>(countBookmarks(outline)));
    writeBookmarks(d, outline);
    return encodeBzz(d);
}

TextLayer buildTextLayer(const std::vector<std::vector<std::pair<std::string, PageRect>>>& lines, int pageWidth,
                         int pageHeight) {
    TextLayer layer;
    TextZone page;
    page.type = ZoneType::Page;
    // The page box is the whole page, whatever the words cover.
    page.box = PageRect{0, 0, pageWidth, pageHeight};
    for (std::size_t li = 0; li < lines.size(); ++li) {
        TextZone line;
        line.type = ZoneType::Line;
        line.textStart = layer.text.size();
        bool first = true;
        for (std::size_t wi = 0; wi < lines[li].size(); ++wi) {
            const auto& [word, box] = lines[li][wi];
            TextZone z;
            z.type = ZoneType::Word;
            z.box = box;
            z.textStart = layer.text.size();
            layer.text += word;
            const bool lastWord = wi + 1 == lines[li].size();
            // The separator belongs to the word's text range: for words ab and cd the text becomes
            // "ab cd" plus LF, each word spans 3 bytes and the line spans 6.
            layer.text += lastWord ? "\n" : " ";
            z.textLength = layer.text.size() - z.textStart;
            // Seeding the line box with the first word keeps the default zero box out of the min
            // and max; a line with no words keeps box {0, 0, 0, 0} and textLength 0.
            if (first) line.box = box;
            line.box.xmin = std::min(line.box.xmin, box.xmin);
            line.box.ymin = std::min(line.box.ymin, box.ymin);
            line.box.xmax = std::max(line.box.xmax, box.xmax);
            line.box.ymax = std::max(line.box.ymax, box.ymax);
            first = false;
            line.children.push_back(z);
        }
        line.textLength = layer.text.size() - line.textStart;
        page.children.push_back(std::move(line));
    }
    page.textLength = layer.text.size();
    layer.zones.push_back(std::move(page));
    return layer;
}

std::vector<std::uint8_t> encodePage(const PageSpec& p, bool magic) {
    IffWriter w(magic);
    w.openForm("DJVU");
    // The chunk order is fixed: INFO, includes, dictionary, mask, palette, foreground, background,
    // text, annotations.
    w.chunk("INFO", infoChunk(p));
    for (const auto& id : p.includes) w.chunk("INCL", id);
    if (p.dictionary) w.chunk("Djbz", encodeJb2Dictionary(*p.dictionary));
    if (p.mask) w.chunk("Sjbz", encodeJb2(*p.mask));
    if (p.palette) w.chunk("FGbz", fgbzChunk(*p.palette, p.blitColours));
    if (p.foreground) {
        Iw44Encoder enc(*p.foreground, true);
        // Each slice value makes one chunk from the same encoder in turn, so the chunks follow the
        // order of the slice list; the background below works the same way.
        for (int s : p.foregroundSlices) w.chunk("FG44", enc.encodeChunk(s));
    }
    if (p.foregroundJpeg) w.chunk("FGjp", *p.foregroundJpeg);
    if (p.background) {
        Iw44Encoder enc(*p.background, p.backgroundColour, p.backgroundColour ? 10 : 0);
        for (int s : p.backgroundSlices) w.chunk("BG44", enc.encodeChunk(s));
    }
    if (p.backgroundJpeg) w.chunk("BGjp", *p.backgroundJpeg);
    if (p.text) {
        const auto raw = encodeText(*p.text);
        // Both forms carry the same encodeText payload; only the chunk id and the BZZ step differ.
        if (p.compressText) w.chunk("TXTz", encodeBzz(raw));
        else w.chunk("TXTa", raw);
    }
    if (!p.annotations.empty()) {
        if (p.compressAnnotations)
            w.chunk("ANTz", encodeBzz(std::vector<std::uint8_t>(p.annotations.begin(), p.annotations.end())));
        else w.chunk("ANTa", p.annotations);
    }
    w.closeForm();
    return w.take();
}

std::vector<std::uint8_t> encodeShared(const std::vector<Bitmap>& dictionary, const std::string& annotations, bool magic) {
    IffWriter w(magic);
    w.openForm("DJVI");
    if (!dictionary.empty()) w.chunk("Djbz", encodeJb2Dictionary(dictionary));
    // Shared annotations are always BZZ-compressed; each chunk is left out when its input is
    // empty, so the DJVI may hold no chunks.
    if (!annotations.empty())
        w.chunk("ANTz", encodeBzz(std::vector<std::uint8_t>(annotations.begin(), annotations.end())));
    w.closeForm();
    return w.take();
}

std::vector<std::uint8_t> encodeBundle(const std::vector<BundleEntry>& entries, const std::vector<Bookmark>& outline) {
    // Two passes: the directory's size decides where the components land.
    std::vector<std::uint32_t> offsets(entries.size(), 0);
    // The outline is encoded once, outside the passes, because it does not depend on the offsets.
    const auto navm = outline.empty() ? std::vector<std::uint8_t>() : encodeOutline(outline);
    for (int pass = 0; pass < 2; ++pass) {
        // With the magic written, every offset also counts the four magic bytes.
        IffWriter w(true);
        w.openForm("DJVM");
        w.chunk("DIRM", dirmChunk(entries, true, offsets));
        if (!navm.empty()) w.chunk("NAVM", navm);
        std::vector<std::uint32_t> actual;
        for (const auto& e : entries) {
            // Each component starts on an even offset; raw with no bytes only pads.
            if (w.size() & 1) w.raw({});  // align
            actual.push_back(static_cast<std::uint32_t>(w.size()));
            w.raw(withoutMagic(e.form));
        }
        w.closeForm();
        // Pass 0 writes zero offsets. Each offset takes four bytes and the compressed part holds
        // no offsets, so the directory keeps its size in pass 1 and the offsets match. With no
        // entries both lists are empty, and pass 0 already returns.
        if (actual == offsets) return w.take();
        offsets = actual;
    }
    // Offsets are BE32 whatever their value, so the second pass always fits.
    throw std::logic_error("bundle layout did not settle");
}

std::vector<std::uint8_t> encodeIndirectIndex(const std::vector<BundleEntry>& entries, const std::vector<Bookmark>& outline) {
    IffWriter w(true);
    w.openForm("DJVM");
    // An indirect directory carries no offsets, and every size in it is 0.
    w.chunk("DIRM", dirmChunk(entries, false, {}));
    if (!outline.empty()) w.chunk("NAVM", encodeOutline(outline));
    w.closeForm();
    return w.take();
}

}  // namespace djvu
