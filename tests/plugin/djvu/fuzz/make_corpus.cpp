// Writes the seed corpus of the fuzz targets from generated documents:
//   djvu_make_corpus <corpus folder>
#include <filesystem>
#include <fstream>

#include "plugin/djvuenc/BzzEncoder.h"
#include "plugin/djvuenc/Iw44Encoder.h"
#include "plugin/djvuenc/JpegEncoder.h"
#include "tests/plugin/djvu/TestDocuments.h"

using namespace djvu;
using namespace djvu::testing;

namespace {
// The first byte of every corpus file is the selector byte its fuzz target reads; the payload
// follows it.
void write(const std::filesystem::path& file, std::uint8_t prefix, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.put(static_cast<char>(prefix));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
    // Needs exactly one argument, the corpus folder; otherwise exits with 2.
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    // Documents.
    PageSpec text = bilevelPage(80, 60, 1);
    text.text = buildTextLayer({{{"ab", {2, 40, 20, 50}}, {"cd", {25, 40, 40, 50}}}}, 80, 60);
    text.annotations = "(background #FFFFFF) (maparea \"#1\" \"x\" (rect 1 1 5 5) (xor))";
    // Prefix 0 leaves bit 0x10 clear, so the document target opens the file whole with default
    // render options.
    write(dir / "document/bilevel", 0x00, encodePage(text));
    // 0x13 sets bit 0x10, so the file is appended in pieces of 1 + 3 * 37 = 112 bytes; bit 0
    // scales the render by 1.7 and bits 1-2 give mode 1.
    write(dir / "document/bilevel-pieces", 0x13, encodePage(text));
    PageSpec photo;
    photo.width = 24;
    photo.height = 18;
    photo.background = makePhoto(8, 6);
    photo.backgroundSlices = {60, 40};
    Jb2EncodeInput mask;
    mask.width = 24;
    mask.height = 18;
    // One solid 4x4 shape, blitted twice.
    mask.shapes = {solidBitmap(4, 4)};
    mask.blits = {{0, 2, 2, false}, {0, 10, 9, false}};
    photo.mask = mask;
    photo.palette = std::vector<Colour>{{255, 0, 0}, {0, 255, 0}};
    photo.blitColours = {0, 1};
    // 0x0A: opened whole, mode (0x0A >> 1) & 3 = 1, rotation 90 * ((0x0A >> 3) & 3) = 90.
    write(dir / "document/compound", 0x0A, encodePage(photo));
    PageSpec jpegLayers = photo;
    jpegLayers.background.reset();
    jpegLayers.backgroundJpeg = encodeJpeg(makePhoto(8, 6), 80);
    jpegLayers.foregroundJpeg = encodeJpeg(makePhoto(2, 2, 2), 80);
    write(dir / "document/jpeg-layers", 0x00, encodePage(jpegLayers));
    const SharedBundle bundle = sharedBundle();
    // 0x01: opened whole, render scaled by 1.7.
    write(dir / "document/bundle", 0x01, bundle.file);
    // 0x35: pieces of 1 + 5 * 37 = 186 bytes, 1.7 scale, mode 2, rotation 180, and bit 0x20 turns
    // on the region render.
    write(dir / "document/bundle-pieces", 0x35, bundle.file);
    write(dir / "document/indirect", 0x00, encodeIndirectIndex(bundle.entries, bundle.outline));
    {
        // A shared-annotations component (directory kind 3) included by a page.
        PageSpec annotated = bilevelPage(30, 20, 4);
        annotated.includes = {"annotations"};
        const std::vector<BundleEntry> entries = {
            {"annotations", ComponentInfo::Kind::SharedAnnotations, encodeShared({}, "(background #0000FF)", false), ""},
            {"p1", ComponentInfo::Kind::Page, encodePage(annotated, false), ""}};
        write(dir / "document/shared-annotations", 0x00, encodeBundle(entries));
    }
    for (bool colour : {true, false}) {
        // A stand-alone wavelet image.
        const std::string type = colour ? "PM44" : "BM44";
        IffWriter image(true);
        image.openForm(type);
        // Each chunk encodeIw44 returns for slices {70, 30} goes into its own chunk of the form's
        // type.
        for (const auto& c : encodeIw44(makePhoto(12, 9, 5), colour, {70, 30})) image.chunk(type, c);
        image.closeForm();
        write(dir / ("document/image-" + type), 0x00, image.take());
    }
    // JB2.
    std::mt19937 rng(3);
    std::vector<Bitmap> dict = {makeGlyph(rng, 6, 7), makeGlyph(rng, 5, 9)};
    const auto dictBytes = encodeJb2Dictionary(dict);
    Jb2EncodeInput page = makeTextPage(60, 40, 4, 2, 3);
    page.refineFrom = {-1, 0, -1, -1};
    const auto pageBytes = encodeJb2(page);
    {
        std::vector<std::uint8_t> d = {0, 0};
        d.insert(d.end(), pageBytes.begin(), pageBytes.end());
        // Writing from d[1] with prefix 0 produces 0, 0, pageBytes: a split of 0, then bit 0 of
        // the second byte clear, so the whole stream decodes as a page without a dictionary.
        write(dir / "jb2/page", 0x00, std::vector<std::uint8_t>(d.begin() + 1, d.end()));
    }
    {
        Jb2EncodeInput withDict;
        withDict.width = 40;
        withDict.height = 20;
        withDict.dictionaryShapes = 2;
        withDict.shapes = dict;
        withDict.blits = {{0, 2, 5, false}, {1, 12, 5, false}, {0, 22, 6, false}};
        const auto b = encodeJb2(withDict);
        std::vector<std::uint8_t> d;
        d.push_back(1);
        d.insert(d.end(), dictBytes.begin(), dictBytes.end());
        // Pads the dictionary with 0xFF to a multiple of 4, because the JB2 target splits at
        // prefix * 4. For example, 37 dictionary bytes pad to 40 with prefix 10. The leading 1
        // sets bit 0 so the dictionary is decoded.
        d.resize(1 + ((dictBytes.size() + 3) / 4) * 4, 0xFF);
        d.insert(d.end(), b.begin(), b.end());
        write(dir / "jb2/dictionary", static_cast<std::uint8_t>((dictBytes.size() + 3) / 4), d);
    }
    // IW44.
    for (bool colour : {false, true}) {
        const auto chunks = encodeIw44(makePhoto(40, 33), colour, {60, 40});
        std::vector<std::uint8_t> d;
        // Prefix 1 gives 1 + 1 % 3 = 2 chunks; these two bytes are the first chunk's length,
        // big-endian, and everything after it is the second chunk.
        d.push_back(static_cast<std::uint8_t>(chunks[0].size() >> 8));
        d.push_back(static_cast<std::uint8_t>(chunks[0].size()));
        d.insert(d.end(), chunks[0].begin(), chunks[0].end());
        d.insert(d.end(), chunks[1].begin(), chunks[1].end());
        write(dir / (colour ? "iw44/colour" : "iw44/grey"), 1, d);
    }
    // BZZ.
    const std::string sample = "(maparea \"#1\" \"x\" (rect 1 1 5 5)) hello hello hello";
    auto bzz = encodeBzz(std::vector<std::uint8_t>(sample.begin(), sample.end()));
    bzz.insert(bzz.begin(), 0);  // the prefix byte is part of the data here
    // The file is a zero byte followed by the unchanged BZZ stream.
    write(dir / "bzz/text", bzz[0], std::vector<std::uint8_t>(bzz.begin() + 1, bzz.end()));
    // Text, annotations, outline.
    write(dir / "text/zones", 0, encodeText(text.text.value()));
    const std::string ann = "(zoom d150) (mode bw) (align center top) (maparea (url \"#p2\" \"_top\") \"c\" (poly 1 2 3 4 5 6) (border #FF0000))";
    write(dir / "text/annotations", 1, std::vector<std::uint8_t>(ann.begin(), ann.end()));
    write(dir / "text/outline", 2, encodeOutline(bundle.outline));
    return 0;
}
