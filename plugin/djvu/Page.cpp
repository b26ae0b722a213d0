/*
 * Holds one page's chunks and turns them into pixels, text and annotations. decodeLayers runs
 * once, on the first render or mask request. It decodes the JB2 dictionary and mask, the
 * background and foreground colour layers (wavelet or JPEG) and the FGbz palette, and appends each
 * failing chunk's error to problems_ after the assembly problems passed in. render validates the
 * request with renderFrame, composes the mask over the layers in bands of page rows, applies gamma
 * and rotates last. releaseLayers drops the decoded state so that decodeLayers runs again.
 */
#include "plugin/djvu/Page.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/AsciiCase.h"
#include "plugin/djvu/Bzz.h"
#include "plugin/djvu/JpegLayer.h"
#include "plugin/djvu/LayerSampler.h"

namespace djvu {

// Width and height are read big-endian and dpi little-endian. A chunk shorter than 10 bytes is
// padded with zeros, and each later field is set only when the chunk reaches it. Example: bytes
// 0x09 0xF6 give width 2550.
PageInfo parseInfo(const std::uint8_t* data, std::size_t size) {
    if (size < 4) fail("INFO chunk too short");
    // Fields past the end of a short chunk keep their defaults.
    std::uint8_t b[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy_n(data, std::min<std::size_t>(size, 10), b);
    PageInfo info;
    info.width = (b[0] << 8) | b[1];
    info.height = (b[2] << 8) | b[3];
    if (info.width == 0 || info.height == 0) fail("page has no pixels");
    if (size >= 6) {
        info.versionMinor = b[4];
        info.versionMajor = b[5];
    }
    if (size >= 8) {
        const int dpi = b[6] | (b[7] << 8);
        // A dpi of 0 becomes 300.
        info.dpi = dpi > 0 ? dpi : 300;
    }
    if (size >= 9 && b[8] > 0) info.gamma10 = b[8];
    // A chunk without its flags byte is treated as code 1, with no rotation.
    switch (size >= 10 ? (b[9] & 7) : 1) {
        case 6: info.rotation = 90; break;
        case 2: info.rotation = 180; break;
        case 5: info.rotation = 270; break;
        default: info.rotation = 0; break;  // 1, and codes without a meaning
    }
    return info;
}

// The match ignores ASCII case, so "bw" gives BW; any other name gives nullopt.
std::optional<DisplayMode> displayModeFromName(const std::string& name) {
    const std::string upper = kernel::AsciiUpper(name);
    if (upper == "COLOR") return DisplayMode::Color;
    if (upper == "BW") return DisplayMode::BW;
    if (upper == "BACK") return DisplayMode::Back;
    if (upper == "FORE") return DisplayMode::Fore;
    return std::nullopt;
}

// assemblyProblems_ counts the problems that came from assembly, so problems that decoding appends
// later can be told apart and dropped.
Page::Page(PageInfo info, std::vector<ChunkRef> chunks, bool complete, std::vector<Error> problems)
    : info_(info), chunks_(std::move(chunks)), complete_(complete), problems_(std::move(problems)), assemblyProblems_(problems_.size()) {}

// The copy keeps only the assembly problems and no decoded layers, so it decodes from scratch; it
// shares the dictionary decoder.
std::shared_ptr<Page> Page::freshCopy() const {
    auto copy = std::make_shared<Page>(
        info_, chunks_, complete_, std::vector<Error>(problems_.begin(), problems_.begin() + static_cast<long>(assemblyProblems_)));
    copy->dictionaryDecoder_ = dictionaryDecoder_;
    return copy;
}

// Returns to the state before decodeLayers, with problems cut back to the assembly ones.
void Page::releaseLayers() {
    decoded_ = false;
    problems_.resize(assemblyProblems_);
    mask_.reset();
    blitColours_ = {};
    palette_ = {};
    hasPalette_ = false;
    background_ = ColourLayer{};
    foreground_ = ColourLayer{};
}

namespace {
bool isAny(const std::string& id, std::initializer_list<const char*> ids) {
    for (const char* s : ids)
        if (id == s) return true;
    return false;
}
}  // namespace

// Presence is judged by chunk id alone, so a chunk that fails to decode still counts.
bool Page::hasMask() const {
    return std::any_of(chunks_.begin(), chunks_.end(), [](const ChunkRef& c) { return isAny(c.chunk.id, {"Sjbz", "Smmr"}); });
}
bool Page::hasBackground() const {
    return std::any_of(chunks_.begin(), chunks_.end(),
                       [](const ChunkRef& c) { return isAny(c.chunk.id, {"BG44", "BGjp", "PM44", "BM44"}); });
}
bool Page::hasForeground() const {
    return std::any_of(chunks_.begin(), chunks_.end(),
                       [](const ChunkRef& c) { return isAny(c.chunk.id, {"FG44", "FGjp", "FGbz"}); });
}

// Decodes in chunk order. decoded_ is set first, so a failing chunk is recorded once and not tried
// again until releaseLayers. Each chunk's error is caught on its own, and later chunks still
// decode. Only the first Sjbz, the first foreground chunk (FG44 or FGjp, which share fgSeen) and
// the first FGbz are used. Every BG44, PM44 or BM44 chunk feeds the same wavelet decoder.
void Page::decodeLayers() {
    if (decoded_) return;
    decoded_ = true;
    std::shared_ptr<const Jb2Image> dictionary;
    Iw44Decoder bg, fg;
    // A colour layer is the page sub-sampled: never larger than the page.
    bg.limitSize(info_.width, info_.height);
    fg.limitSize(info_.width, info_.height);
    bool bgSeen = false, fgSeen = false, maskSeen = false, paletteSeen = false;
    // A colour layer is coded one way: wavelets (BG44, FG44) or JPEG (BGjp,
    // FGjp). Whichever comes first is the layer; chunks of the other kind
    // after it are ignored.
    std::optional<RgbImage> bgJpeg, fgJpeg;
    bool bgIsJpeg = false;
    for (const ChunkRef& c : chunks_) {
        const std::string& id = c.chunk.id;
        try {
            if (id == "Djbz") {
                if (!dictionaryDecoder_) {
                    // Each Djbz is decoded with the previous dictionary as its own dictionary.
                    // When dictionaryDecoder_ is set, it takes the place of the built-in decoding.
                    dictionary = std::make_shared<const Jb2Image>(decodeJb2(c.data(), c.size(), dictionary.get()));
                } else {
                    dictionary = dictionaryDecoder_(c, dictionary.get());
                }
            } else if (id == "Sjbz") {
                if (maskSeen) continue;
                maskSeen = true;
                Jb2Image mask = decodeJb2(c.data(), c.size(), dictionary.get());
                // The mask must match the page size exactly, or it is recorded as a problem and
                // not kept.
                if (mask.width != info_.width || mask.height != info_.height)
                    fail("mask is " + std::to_string(mask.width) + "x" + std::to_string(mask.height) + ", page is " +
                         std::to_string(info_.width) + "x" + std::to_string(info_.height));
                mask_ = std::move(mask);
            } else if (id == "BG44" || id == "PM44" || id == "BM44") {
                // A stand-alone image's chunks are its page's background.
                if (bgIsJpeg) continue;
                bgSeen = true;
                bg.decodeChunk(c.data(), c.size());
            } else if (id == "FG44") {
                if (fgSeen) continue;
                fgSeen = true;
                fg.decodeChunk(c.data(), c.size());
            } else if (id == "BGjp") {
                // A JPEG background is ignored once any wavelet background chunk has been seen.
                if (bgSeen) continue;
                bgSeen = bgIsJpeg = true;
                bgJpeg = decodeJpegLayer(c.data(), c.size(), info_.width, info_.height);
            } else if (id == "FGjp") {
                if (fgSeen) continue;
                fgSeen = true;
                fgJpeg = decodeJpegLayer(c.data(), c.size(), info_.width, info_.height);
            } else if (id == "FGbz") {
                if (paletteSeen) continue;
                paletteSeen = true;
                decodePalette(c);
            } else if (id == "Smmr") {
                // Recorded as an Unsupported problem; the rest of the page still decodes.
                throw DecodeError(id + " layers are not supported", ErrorKind::Unsupported);
            }
        } catch (const DecodeError& e) {
            problems_.push_back(c.error(e.what(), e.kind()));
        } catch (const std::bad_alloc&) {
            // A layer can be legal and still too large for this machine.
            problems_.push_back(c.error("not enough memory to decode " + id, ErrorKind::OutOfMemory));
        }
    }
    // Wavelet layers are reconstructed when a rendering asks, at the
    // resolution it shows.
    if (bgJpeg)
        background_.image = std::move(*bgJpeg);
    else if (bgSeen && bg.started())
        background_.wavelets = std::move(bg);
    // A layer whose decoder never started stays empty.
    if (fgJpeg)
        foreground_.image = std::move(*fgJpeg);
    else if (fgSeen && fg.started())
        foreground_.wavelets = std::move(fg);
}

// A JPEG layer returns its image whatever r is. A wavelet layer caches one reconstruction and
// rebuilds it when r changes. The layer must hold wavelets or an image.
const RgbImage& Page::ColourLayer::at(int r) {
    if (!wavelets) return *image;
    if (!image || reduction != r) {
        image.reset();  // the old one goes before the new one is made
        image = wavelets->image(r);
        reduction = r;
    }
    return *image;
}

int Page::ColourLayer::width() const {
    return wavelets ? wavelets->info().width : image->width;
}
int Page::ColourLayer::height() const {
    return wavelets ? wavelets->info().height : image->height;
}

int Page::layerReduction(const ColourLayer& layer, double scale) const {
    if (!layer.wavelets) return 0;
    // Output pixels per layer pixel, along the tighter axis.
    const double perLayerPixel = scale * std::min(static_cast<double>(info_.width) / layer.width(),
                                                  static_cast<double>(info_.height) / layer.height());
    int r = 0;
    while (r < kIw44MaxReduction && perLayerPixel * (2 << r) <= 1.0) ++r;
    return r;
}

// FGbz: the palette and, when present, the palette index of each blit.
void Page::decodePalette(const ChunkRef& c) {
    // A flags byte whose high bit announces a blit list, then a big-endian colour count, then
    // three bytes per colour stored blue first. A 24-bit blit count and a BZZ-compressed list of
    // big-endian 16-bit palette indices may follow.
    const std::uint8_t* d = c.data();
    const std::size_t n = c.size();
    if (n < 3) fail("FGbz chunk too short");
    const bool hasList = (d[0] & 0x80) != 0;
    const std::size_t colours = readBE16(d + 1);
    std::size_t pos = 3;
    if (n < pos + 3 * colours) fail("FGbz palette cut off");
    palette_.resize(colours);
    for (std::size_t i = 0; i < colours; ++i, pos += 3) palette_[i] = Colour{d[pos + 2], d[pos + 1], d[pos]};
    if (hasList) {
        if (n < pos + 3) fail("FGbz blit count cut off");
        const std::size_t count = readBE24(d + pos);
        pos += 3;
        const auto list = decodeBzz(d + pos, n - pos);
        if (list.size() < 2 * count) fail("FGbz blit colours cut off");
        blitColours_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            blitColours_[i] = readBE16(&list[2 * i]);
            // Checking every index here lets composing index palette_ with v - 1 for any palette
            // blit.
            if (blitColours_[i] >= colours) fail("FGbz colour index out of range");
        }
    }
    // An empty palette leaves hasPalette_ false, so compose uses the foreground layer instead.
    hasPalette_ = colours > 0;
}

// Decodes on demand and refuses a mask above kMaxPixels before render allocates it.
Result<Bitmap> Page::mask() {
    decodeLayers();
    if (!mask_) return Error{"FORM:DJVU", 0, "page has no mask", ErrorKind::BadRequest};
    if (static_cast<std::uint64_t>(mask_->width) * static_cast<std::uint64_t>(mask_->height) > limits::kMaxPixels)
        return Error{"FORM:DJVU", 0, "mask too large to hold as one bitmap", ErrorKind::OutOfMemory};
    try {
        return mask_->render();
    } catch (const std::bad_alloc&) {
        return Error{"FORM:DJVU", 0, "not enough memory to hold the mask", ErrorKind::OutOfMemory};
    }
}

// The rotation is normalised into 0 to 359, so negative values work: page 90 with extra -180 gives
// (-90 % 360 + 360) % 360 = 270. Sideways rotations swap the scaled width and height.
std::pair<int, int> Page::renderSize(double scale, int extraRotation) const {
    const int r = ((info_.rotation + extraRotation) % 360 + 360) % 360;
    const int w = std::max(1, static_cast<int>(std::lround(info_.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(info_.height * scale)));
    return (r == 90 || r == 270) ? std::pair{h, w} : std::pair{w, h};
}

namespace {

// Turns the image r degrees counter-clockwise. For 90 the top-right pixel (W - 1, 0) lands at (0,
// 0), and the output is H wide and W high.
RgbImage rotateImage(RgbImage in, int r) {
    if (r == 0) return in;
    RgbImage out = (r == 180) ? RgbImage(in.width, in.height) : RgbImage(in.height, in.width);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int rx, ry;
            if (r == 90) {
                rx = y;
                ry = in.width - 1 - x;
            } else if (r == 180) {
                rx = in.width - 1 - x;
                ry = in.height - 1 - y;
            } else {
                rx = in.height - 1 - y;
                ry = x;
            }
            std::copy_n(in.at(x, y), 3, out.at(rx, ry));
        }
    return out;
}

// The mask's ink over a band of page rows and a run of page columns: 0
// paper, otherwise 1 + the blit's palette index (1 without a palette).
// Later blits paint over earlier ones. Bands keep the buffer small for
// large pages.
class InkBand {
public:
    InkBand(const Jb2Image& mask, int pageHeight, int x0, int x1, const std::vector<std::uint32_t>* blitColours)
        : mask_(mask), pageHeight_(pageHeight), x0_(x0), x1_(x1), blitColours_(blitColours) {}

    // True only when the painted band holds all of the page rows [y0, y1).
    bool covers(int y0, int y1) const { return !ink_.empty() && y0 >= top_ && y1 <= bottom_; }
    // Ink of page row y, indexed by page column minus x0.
    const std::uint16_t* row(int y) const { return &ink_[static_cast<std::size_t>(y - top_) * width()]; }
    int x0() const { return x0_; }

    // Repaints the band so it holds page rows [top, bottom) over the constructor's columns. Blits
    // are walked in order so later ones overwrite earlier ones, and each is clipped to the band
    // first and skipped when nothing is left. A blit past the end of the colour list gets palette
    // index 0.
    void paint(int top, int bottom) {
        top_ = top;
        bottom_ = bottom;
        const int w = width();
        ink_.assign(static_cast<std::size_t>(w) * (bottom - top), 0);
        for (std::size_t bi = 0; bi < mask_.blits.size(); ++bi) {
            const Jb2Blit& blit = mask_.blits[bi];
            const Bitmap& s = *mask_.shapes[blit.shape];
            // The shape's top row counted from the page top, as in Jb2Image::render.
            const int shapeTop = pageHeight_ - blit.bottom - s.height;
            const int x0 = std::max(blit.left, x0_), x1 = std::min(blit.left + s.width, x1_);
            const int y0 = std::max(shapeTop, top), y1 = std::min(shapeTop + s.height, bottom);
            if (x0 >= x1 || y0 >= y1) continue;
            std::uint16_t value = 1;
            if (blitColours_) value = static_cast<std::uint16_t>((bi < blitColours_->size() ? (*blitColours_)[bi] : 0) + 1);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* src = &s.pixels[static_cast<std::size_t>(y - shapeTop) * s.width + (x0 - blit.left)];
                std::uint16_t* dst = &ink_[static_cast<std::size_t>(y - top) * w + (x0 - x0_)];
                for (int x = 0; x < x1 - x0; ++x)
                    if (src[x]) dst[x] = value;
            }
        }
    }

private:
    int width() const { return x1_ - x0_; }
    const Jb2Image& mask_;
    int pageHeight_;
    int x0_, x1_;
    const std::vector<std::uint32_t>* blitColours_;
    std::vector<std::uint16_t> ink_;
    int top_ = 0, bottom_ = 0;
};

}  // namespace

// The part of the page one rendering shows, on the unrotated page at the
// rendering's scale, and the page pixels behind each output column and row.
struct Page::RenderFrame {
    int rotation = 0;            // degrees counter-clockwise, page and viewer together
    int scaledW = 0, scaledH = 0;  // the whole page as rendered, unrotated
    int x0 = 0, y0 = 0;          // top-left of the shown part
    int width = 0, height = 0;
    std::vector<int> sx, sy;     // page column / row where each output column / row starts, one extra at the end
    int srcX0 = 0, srcX1 = 0;    // page columns behind the shown part

    // An output box is at least one page pixel wide and high, so enlarged renderings, whose sx
    // repeat, still sample a pixel.
    int boxRight(int ox) const { return std::max(sx[ox + 1], sx[ox] + 1); }
    int boxBottom(int oy) const { return std::max(sy[oy + 1], sy[oy] + 1); }
};

// Validates the scale in (0, 64] and the rotation, scales the page, and clips the requested region
// to the rotated output. It then maps the region back onto the unrotated output and finds the page
// column and row each output column and row starts at. Example: a page 1000 wide at scale 0.5 has
// scaledW 500, and output column 10 starts at page column 10 * 1000 / 500 = 20.
Result<Page::RenderFrame> Page::renderFrame(const RenderOptions& options) const {
    if (!(options.scale > 0) || !std::isfinite(options.scale) || options.scale > 64)
        return Error{"", 0, "scale out of range", ErrorKind::BadRequest};
    RenderFrame f;
    f.rotation = ((info_.rotation + options.rotation) % 360 + 360) % 360;
    if (f.rotation % 90 != 0) return Error{"", 0, "rotation must be a multiple of 90 degrees", ErrorKind::BadRequest};
    const int W = info_.width, H = info_.height;
    f.scaledW = std::max(1, static_cast<int>(std::lround(W * options.scale)));
    f.scaledH = std::max(1, static_cast<int>(std::lround(H * options.scale)));
    const bool sideways = f.rotation == 90 || f.rotation == 270;
    const int RW = sideways ? f.scaledH : f.scaledW;
    const int RH = sideways ? f.scaledW : f.scaledH;
    if (static_cast<std::uint64_t>(RW) * RH > limits::kMaxPixels) return Error{"", 0, "rendered image too large", ErrorKind::BadRequest};

    PageRect reg{0, 0, RW, RH};
    if (options.region) {
        reg = *options.region;
        reg.xmin = std::clamp(reg.xmin, 0, RW);
        reg.xmax = std::clamp(reg.xmax, reg.xmin, RW);
        reg.ymin = std::clamp(reg.ymin, 0, RH);
        reg.ymax = std::clamp(reg.ymax, reg.ymin, RH);
    }
    if (reg.xmax <= reg.xmin || reg.ymax <= reg.ymin) return Error{"", 0, "empty region", ErrorKind::BadRequest};
    // The same region on the unrotated output (top-left origin).
    const int UW = f.scaledW, UH = f.scaledH;
    int x1, y1;
    switch (f.rotation) {
        // Each case maps the rotated region's edges onto the unrotated output; for 90 the region's
        // rows become columns counted from the right.
        case 90: f.x0 = UW - reg.ymax; x1 = UW - reg.ymin; f.y0 = reg.xmin; y1 = reg.xmax; break;
        case 180: f.x0 = UW - reg.xmax; x1 = UW - reg.xmin; f.y0 = UH - reg.ymax; y1 = UH - reg.ymin; break;
        case 270: f.x0 = reg.ymin; x1 = reg.ymax; f.y0 = UH - reg.xmax; y1 = UH - reg.xmin; break;
        default: f.x0 = reg.xmin; x1 = reg.xmax; f.y0 = reg.ymin; y1 = reg.ymax; break;
    }
    f.width = x1 - f.x0;
    f.height = y1 - f.y0;
    f.sx.resize(static_cast<std::size_t>(f.width) + 1);
    f.sy.resize(static_cast<std::size_t>(f.height) + 1);
    for (int i = 0; i <= f.width; ++i) f.sx[i] = static_cast<int>(static_cast<long long>(f.x0 + i) * W / UW);
    for (int i = 0; i <= f.height; ++i) f.sy[i] = static_cast<int>(static_cast<long long>(f.y0 + i) * H / UH);
    f.srcX0 = f.sx[0];
    // The right edge reaches at least one column past the last output column's start, but not past
    // W.
    f.srcX1 = std::max(f.sx[f.width], std::min(W, f.sx[f.width - 1] + 1));
    // The source area the output rows span bounds the work of one call.
    if (static_cast<std::uint64_t>(f.srcX1 - f.srcX0) * static_cast<std::uint64_t>(f.sy[f.height] - f.sy[0] + 1) >
        limits::kMaxRenderSourcePixels)
        return Error{"", 0, "region too large to render at once", ErrorKind::BadRequest};
    return f;
}

Result<RgbImage> Page::render(const RenderOptions& options) {
    try {
        auto frame = renderFrame(options);
        if (!frame.ok()) return frame.error();
        decodeLayers();
        // Problems of included components leave the rest of the page to
        // render; a layer that failed to decode does not, unless asked.
        if (problems_.size() > assemblyProblems_ && !options.partial) return problems_[assemblyProblems_];
        RgbImage out = compose(*frame, options.mode);
        applyGamma(out, options.displayGamma);
        return rotateImage(std::move(out), frame->rotation);
    } catch (const std::bad_alloc&) {
        return Error{"", 0, "not enough memory to render the page", ErrorKind::OutOfMemory};
    }
}

// Picks layers by mode: BW without a mask becomes Color, Back drops the mask, and a palette
// replaces the foreground layer. Without a mask the background is only sampled, and a sampler that
// is the layer itself returns a copy of it. With a mask, each output pixel averages its page box:
// the ink fraction black / total blends the ink colour with the paper colour. The ink colour is
// the palette average or the foreground layer, black when neither is used; the paper is the
// background or white.
RgbImage Page::compose(const RenderFrame& f, DisplayMode requested) {
    const int W = info_.width, H = info_.height;
    const DisplayMode mode = (requested == DisplayMode::BW && !mask_) ? DisplayMode::Color : requested;
    const bool useMask = mask_ && mode != DisplayMode::Back;
    const bool useBackground = background_ && (mode == DisplayMode::Color || mode == DisplayMode::Back);
    const bool usePalette = hasPalette_ && (mode == DisplayMode::Color || mode == DisplayMode::Fore);
    const bool useForeground = !usePalette && foreground_ && (mode == DisplayMode::Color || mode == DisplayMode::Fore);
    const double scale = static_cast<double>(f.scaledW) / W;
    const RgbImage* background = useBackground ? &background_.at(layerReduction(background_, scale)) : nullptr;
    const RgbImage* foreground = useForeground ? &foreground_.at(layerReduction(foreground_, scale)) : nullptr;
    std::optional<LayerSampler> bg, fg;
    if (background) bg.emplace(*background, W, H, f.scaledW, f.scaledH, f.x0, f.y0, f.sx, f.sy);
    if (foreground) fg.emplace(*foreground, W, H, f.scaledW, f.scaledH, f.x0, f.y0, f.sx, f.sy);

    if (!useMask) {
        if (bg && bg->isLayerItself()) return *background;
        RgbImage out(f.width, f.height);
        if (bg)
            for (int oy = 0; oy < f.height; ++oy) bg->row(oy, out.at(0, oy));
        return out;
    }
    RgbImage out(f.width, f.height);
    InkBand ink(*mask_, H, f.srcX0, f.srcX1, usePalette ? &blitColours_ : nullptr);
    const std::uint64_t sourceWidth = static_cast<std::uint64_t>(f.srcX1 - f.srcX0);
    // A band holds at least 2^22 page pixels, or four rows of the source width when that is more.
    const std::uint64_t bandBudget = std::max<std::uint64_t>(1u << 22, sourceWidth * 4);
    // Page pixels one to one (or enlarged) on a page of ink only: each
    // output pixel is ink or paper, without averaging.
    const bool bilevel = f.scaledW >= W && f.scaledH >= H && !useBackground && !useForeground;
    std::vector<std::uint8_t> back(3 * static_cast<std::size_t>(f.width), 255);
    for (int oy = 0; oy < f.height; ++oy) {
        const int y0 = f.sy[oy], y1 = f.boxBottom(oy);
        if (!ink.covers(y0, y1)) {
            // Next band: as many output rows as fit the budget.
            int last = oy;
            while (last + 1 < f.height && static_cast<std::uint64_t>(f.boxBottom(last + 1) - y0) * sourceWidth <= bandBudget) ++last;
            ink.paint(y0, f.boxBottom(last));
        }
        if (bilevel) {
            inkRow(f, ink.row(y0), ink.x0(), usePalette, out.at(0, oy));
            continue;
        }
        if (bg) bg->row(oy, back.data());
        std::uint8_t* dst = out.at(0, oy);
        for (int ox = 0; ox < f.width; ++ox, dst += 3) {
            const int x0 = f.sx[ox], x1 = f.boxRight(ox);
            // Coverage of the box and the colour of the ink in it.
            int black = 0, total = 0;
            long inkSum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const std::uint16_t* row = ink.row(y);
                for (int x = x0; x < x1; ++x) {
                    ++total;
                    const std::uint16_t v = row[x - ink.x0()];
                    if (!v) continue;
                    ++black;
                    if (usePalette && v - 1u < palette_.size()) {
                        const Colour& c = palette_[v - 1];
                        inkSum[0] += c.r;
                        inkSum[1] += c.g;
                        inkSum[2] += c.b;
                    }
                }
            }
            const std::uint8_t* paper = &back[3 * static_cast<std::size_t>(ox)];
            if (black == 0) {
                std::copy_n(paper, 3, dst);
                continue;
            }
            std::uint8_t colour[3] = {0, 0, 0};
            if (fg) fg->pixel(ox, oy, colour);
            for (int i = 0; i < 3; ++i) {
                // With a palette the ink colour is the integer mean of the ink pixels' palette
                // colours.
                const int c = usePalette ? static_cast<int>(inkSum[i] / black) : colour[i];
                // Example: a 4-pixel box with one black ink pixel on white paper gives (0 * 1 +
                // 255 * 3 + 2) / 4 = 191.
                dst[i] = static_cast<std::uint8_t>((c * black + paper[i] * (total - black) + total / 2) / total);
            }
        }
    }
    return out;
}

// One output row of a page of ink only, page pixels one to one or
// enlarged; `ink` starts at page column `inkX0`.
void Page::inkRow(const RenderFrame& f, const std::uint16_t* ink, int inkX0, bool usePalette, std::uint8_t* dst) const {
    // Enlarged or one to one, each output pixel shows the page pixel at its box's left column. Ink
    // without a usable palette entry is black.
    for (int ox = 0; ox < f.width; ++ox, dst += 3) {
        const std::uint16_t v = ink[f.sx[ox] - inkX0];
        if (!v) {
            dst[0] = dst[1] = dst[2] = 255;
        } else if (usePalette && v - 1u < palette_.size()) {
            const Colour& c = palette_[v - 1];
            dst[0] = c.r;
            dst[1] = c.g;
            dst[2] = c.b;
        } else {
            dst[0] = dst[1] = dst[2] = 0;
        }
    }
}

// The page was prepared for a display of the page's gamma; adjust to ours.
void Page::applyGamma(RgbImage& image, double displayGamma) const {
    // gamma10 / 10 is the page gamma. The exponent pageGamma / displayGamma, clamped to [0.1, 10],
    // is applied to every channel through a 256-entry table. Example: page 2.2 on a 1.8 display
    // gives an exponent of about 1.222 and maps 128 to about 110. A display gamma that is not
    // positive skips the step.
    const double pageGamma = info_.gamma10 / 10.0;
    if (!(displayGamma > 0) || std::abs(pageGamma - displayGamma) <= 1e-3) return;
    const double exponent = std::clamp(pageGamma / displayGamma, 0.1, 10.0);
    std::uint8_t lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(i / 255.0, exponent)));
    for (auto& v : image.pixels) v = lut[v];
}

// Only the first TXTa or TXTz chunk is parsed; a page without one gives an empty TextLayer.
Result<TextLayer> Page::text() {
    for (const ChunkRef& c : chunks_) {
        if (c.chunk.id != "TXTa" && c.chunk.id != "TXTz") continue;
        try {
            if (c.chunk.id == "TXTz") {
                const auto d = decodeBzz(c.data(), c.size());
                return parseText(d.data(), d.size());
            }
            return parseText(c.data(), c.size());
        } catch (const DecodeError& e) {
            return c.error(e.what());
        }
    }
    return TextLayer{};
}

// Every ANTa and ANTz chunk is parsed into one result, in chunk order. The first chunk that fails
// returns its error, and what was gathered before it is not returned.
Result<Annotations> Page::annotations() {
    Annotations result;
    for (const ChunkRef& c : chunks_) {
        if (c.chunk.id != "ANTa" && c.chunk.id != "ANTz") continue;
        try {
            if (c.chunk.id == "ANTz") {
                const auto d = decodeBzz(c.data(), c.size());
                parseAnnotations(std::string(d.begin(), d.end()), result);
            } else {
                parseAnnotations(std::string(reinterpret_cast<const char*>(c.data()), c.size()), result);
            }
        } catch (const DecodeError& e) {
            return c.error(e.what());
        }
    }
    return result;
}

}  // namespace djvu
