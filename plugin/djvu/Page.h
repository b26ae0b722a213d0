// One page: its chunks (included components expanded), decoded layers and
// rendering.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/djvu/Annotations.h"
#include "plugin/djvu/Error.h"
#include "plugin/djvu/Iw44.h"
#include "plugin/djvu/Iff.h"
#include "plugin/djvu/Image.h"
#include "plugin/djvu/Jb2.h"
#include "plugin/djvu/Text.h"

namespace djvu {

struct PageInfo {
    int width = 0;
    int height = 0;
    int dpi = 300;
    int versionMinor = 0;
    int versionMajor = 0;
    int gamma10 = 22;
    int rotation = 0;  // degrees counter-clockwise to apply when displaying: 0, 90, 180, 270
};

// Parses an INFO chunk. Throws DecodeError.
PageInfo parseInfo(const std::uint8_t* data, std::size_t size);

enum class DisplayMode { Color, BW, Back, Fore };

// Parses the control's mode names "COLOR", "BW", "BACK", "FORE" (any case).
std::optional<DisplayMode> displayModeFromName(const std::string& name);

struct RenderOptions {
    // Output page size is the page size times `scale` (rounded, at least 1).
    double scale = 1.0;
    DisplayMode mode = DisplayMode::Color;
    // Part of the (rotated, scaled) page to render, origin top-left; the
    // whole page when absent.
    std::optional<PageRect> region{};  // xmin, ymin (top), xmax, ymax exclusive
    // Extra rotation asked for by the viewer, degrees counter-clockwise,
    // added to the page's own.
    int rotation = 0;
    // Gamma of the display; pixels are adjusted from the page's gamma to it.
    double displayGamma = 2.2;
    // Render what decoded even when some layer is damaged.
    bool partial = false;
};

// A chunk together with the bytes it lives in. The chunk's offsets count
// from `start`; `bytes` keeps the memory behind it alive (for a page of a
// bundle, the whole document's bytes, which are shared rather than copied).
struct ChunkRef {
    std::shared_ptr<const void> bytes;
    const std::uint8_t* start = nullptr;
    IffChunk chunk;
    std::string path;  // e.g. "FORM:DJVU/INCL(dict.djbz)/Djbz"
    std::uint64_t base = 0;  // file offset of `start` (bundled components)

    const std::uint8_t* data() const { return start + chunk.dataOffset; }
    std::size_t size() const { return chunk.length; }
    Error error(const std::string& message, ErrorKind kind = ErrorKind::BadData) const {
        return Error{path, base + chunk.offset, message, kind};
    }
};

// Decoded data of a shared component, kept by the document so every page
// that includes it shares one decoding.
struct SharedDictionary {
    std::shared_ptr<const Jb2Image> image;
    std::optional<Error> error;
};

class Page {
public:
    // `chunks` in processing order; `info` from the INFO chunk.
    Page(PageInfo info, std::vector<ChunkRef> chunks, bool complete, std::vector<Error> problems = {});

    // A page over the same chunks and shared dictionaries that holds none
    // of this one's decoded layers: a rendering on another thread works on
    // its own copy, whose layers go when it does.
    std::shared_ptr<Page> freshCopy() const;
    // Lets go of the decoded mask and colour layers (the chunks stay); the
    // next rendering decodes them again.
    void releaseLayers();
    // Whether the layers are held decoded.
    bool layersDecoded() const { return decoded_; }

    const PageInfo& info() const { return info_; }
    bool complete() const { return complete_; }
    const std::vector<ChunkRef>& chunks() const { return chunks_; }

    bool hasMask() const;
    bool hasBackground() const;
    bool hasForeground() const;

    // Size of the rendered page for a scale, rotation included.
    std::pair<int, int> renderSize(double scale, int extraRotation = 0) const;
    Result<RgbImage> render(const RenderOptions& options = {});
    // The decoded mask alone (rows from the top).
    Result<Bitmap> mask();

    Result<TextLayer> text();
    Result<Annotations> annotations();

    // Problems of the page: components it includes that could not be read
    // (the rest of the page still renders), then layers that failed to
    // decode (rendering then needs `partial`).
    const std::vector<Error>& problems() const { return problems_; }

    // Decodes a Djbz chunk (given the dictionary decoded before it, if any);
    // the document supplies one that shares results between pages. Throws
    // DecodeError.
    using DictionaryDecoder = std::function<std::shared_ptr<const Jb2Image>(const ChunkRef&, const Jb2Image*)>;
    void setDictionaryDecoder(DictionaryDecoder decoder) { dictionaryDecoder_ = std::move(decoder); }

private:
    struct RenderFrame;
    Result<RenderFrame> renderFrame(const RenderOptions& options) const;
    RgbImage compose(const RenderFrame& frame, DisplayMode mode);
    void inkRow(const RenderFrame& frame, const std::uint16_t* ink, int inkX0, bool usePalette, std::uint8_t* dst) const;
    void applyGamma(RgbImage& image, double displayGamma) const;
    void decodeLayers();
    void decodePalette(const ChunkRef& chunk);
    PageInfo info_;
    std::vector<ChunkRef> chunks_;
    bool complete_ = false;
    bool decoded_ = false;
    std::vector<Error> problems_;
    std::size_t assemblyProblems_ = 0;  // the first problems, from including components
    std::optional<Jb2Image> mask_;
    std::vector<std::uint32_t> blitColours_;  // palette index per blit
    std::vector<Colour> palette_;
    bool hasPalette_ = false;
    // A colour layer: a JPEG is held as decoded; wavelets keep their
    // coefficients and the last reconstruction, made at the resolution the
    // last rendering needed.
    struct ColourLayer {
        std::optional<Iw44Decoder> wavelets;
        std::optional<RgbImage> image;
        int reduction = 0;
        explicit operator bool() const { return wavelets.has_value() || image.has_value(); }
        // The layer at 1 / 2^reduction of its size (always full size for a
        // JPEG); throws std::bad_alloc.
        const RgbImage& at(int reduction);
        int width() const;
        int height() const;
    };
    // How far a layer can be reduced before it gets coarser than the
    // output: the largest r with 2^r layer pixels in one output pixel.
    int layerReduction(const ColourLayer& layer, double scale) const;
    ColourLayer background_;
    ColourLayer foreground_;
    DictionaryDecoder dictionaryDecoder_;
};

}  // namespace djvu
