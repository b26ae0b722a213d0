// Builds whole documents from layers: single pages, shared components,
// bundled and indirect multi-page documents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin/djvu/Annotations.h"
#include "plugin/djvu/Document.h"
#include "plugin/djvu/Image.h"
#include "plugin/djvu/Text.h"
#include "plugin/djvuenc/Jb2Encoder.h"

namespace djvu {

struct PageSpec {
    int width = 0;
    int height = 0;
    int dpi = 300;
    int gamma10 = 22;
    int rotationCode = 1;  // INFO flags: 1 upright, 6 = 90 CCW, 2 = 180, 5 = 90 CW
    std::vector<std::string> includes;  // INCL chunks, first in the page
    std::optional<std::vector<Bitmap>> dictionary;  // a Djbz in the page itself
    std::optional<Jb2EncodeInput> mask;
    std::optional<RgbImage> background;  // already sub-sampled
    bool backgroundColour = true;
    std::vector<int> backgroundSlices = {74, 15, 10};  // one BG44 chunk per entry
    std::optional<RgbImage> foreground;  // already sub-sampled
    std::vector<int> foregroundSlices = {100};
    // JPEG streams written as BGjp / FGjp chunks, in place of the wavelet
    // layers above (already sub-sampled).
    std::optional<std::vector<std::uint8_t>> backgroundJpeg;
    std::optional<std::vector<std::uint8_t>> foregroundJpeg;
    std::optional<std::vector<Colour>> palette;       // FGbz colours
    std::vector<std::uint16_t> blitColours;           // FGbz list, one per blit
    std::optional<TextLayer> text;
    bool compressText = true;
    std::string annotations;
    bool compressAnnotations = true;
};

// A FORM:DJVU; `magic` adds the 4-byte file prefix.
std::vector<std::uint8_t> encodePage(const PageSpec& page, bool magic = true);
// A FORM:DJVI holding a shape dictionary and/or annotations.
std::vector<std::uint8_t> encodeShared(const std::vector<Bitmap>& dictionary, const std::string& annotations,
                                       bool magic = true);

struct BundleEntry {
    std::string id;
    ComponentInfo::Kind kind = ComponentInfo::Kind::Page;
    std::vector<std::uint8_t> form;  // the component's FORM, without the magic
    std::string title;               // empty: same as the id
};

// A bundled FORM:DJVM with its directory (and outline when given).
std::vector<std::uint8_t> encodeBundle(const std::vector<BundleEntry>& entries, const std::vector<Bookmark>& outline = {});
// The index file of an indirect document: directory (and outline) only;
// component files are named by their ids.
std::vector<std::uint8_t> encodeIndirectIndex(const std::vector<BundleEntry>& entries,
                                              const std::vector<Bookmark>& outline = {});

// Text chunk content (TXTa form) for a layer whose zone boxes are absolute.
std::vector<std::uint8_t> encodeText(const TextLayer& layer);
std::vector<std::uint8_t> encodeOutline(const std::vector<Bookmark>& outline);

// A text layer of lines of words; each word's box is given, the line and
// page boxes are computed. Words are separated by spaces, lines by LF.
TextLayer buildTextLayer(const std::vector<std::vector<std::pair<std::string, PageRect>>>& lines, int pageWidth,
                         int pageHeight);

// Strips the 4-byte magic from a file, giving the bare FORM.
std::vector<std::uint8_t> withoutMagic(std::vector<std::uint8_t> file);

}  // namespace djvu
