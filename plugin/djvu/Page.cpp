#include "plugin/djvu/Page.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/AsciiCase.h"
#include "plugin/djvu/Bzz.h"
#include "plugin/djvu/JpegLayer.h"

namespace djvu {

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
        info.dpi = dpi > 0 ? dpi : 300;
    }
    if (size >= 9 && b[8] > 0) info.gamma10 = b[8];
    switch (size >= 10 ? (b[9] & 7) : 1) {
        case 6: info.rotation = 90; break;
        case 2: info.rotation = 180; break;
        case 5: info.rotation = 270; break;
        default: info.rotation = 0; break;  // 1, and codes without a meaning
    }
    return info;
}

std::optional<DisplayMode> displayModeFromName(const std::string& name) {
    const std::string upper = kernel::AsciiUpper(name);
    if (upper == "COLOR") return DisplayMode::Color;
    if (upper == "BW") return DisplayMode::BW;
    if (upper == "BACK") return DisplayMode::Back;
    if (upper == "FORE") return DisplayMode::Fore;
    return std::nullopt;
}

Page::Page(PageInfo info, std::vector<ChunkRef> chunks, bool complete, std::vector<Error> problems)
    : info_(info), chunks_(std::move(chunks)), complete_(complete), problems_(std::move(problems)) {}

namespace {
bool isAny(const std::string& id, std::initializer_list<const char*> ids) {
    for (const char* s : ids)
        if (id == s) return true;
    return false;
}
}  // namespace

bool Page::hasMask() const {
    return std::any_of(chunks_.begin(), chunks_.end(), [](const ChunkRef& c) { return isAny(c.chunk.id, {"Sjbz", "Smmr"}); });
}
bool Page::hasBackground() const {
    return std::any_of(chunks_.begin(), chunks_.end(), [](const ChunkRef& c) { return isAny(c.chunk.id, {"BG44", "BGjp"}); });
}
bool Page::hasForeground() const {
    return std::any_of(chunks_.begin(), chunks_.end(),
                       [](const ChunkRef& c) { return isAny(c.chunk.id, {"FG44", "FGjp", "FGbz"}); });
}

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
                    dictionary = std::make_shared<const Jb2Image>(decodeJb2(c.data(), c.size(), dictionary.get()));
                } else {
                    dictionary = dictionaryDecoder_(c, dictionary.get());
                }
            } else if (id == "Sjbz") {
                if (maskSeen) continue;
                maskSeen = true;
                Jb2Image mask = decodeJb2(c.data(), c.size(), dictionary.get());
                if (mask.width != info_.width || mask.height != info_.height)
                    fail("mask is " + std::to_string(mask.width) + "x" + std::to_string(mask.height) + ", page is " +
                         std::to_string(info_.width) + "x" + std::to_string(info_.height));
                mask_ = std::move(mask);
            } else if (id == "BG44") {
                if (bgIsJpeg) continue;
                bgSeen = true;
                bg.decodeChunk(c.data(), c.size());
            } else if (id == "FG44") {
                if (fgSeen) continue;
                fgSeen = true;
                fg.decodeChunk(c.data(), c.size());
            } else if (id == "BGjp") {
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
                    const auto list = bzzDecode(d + pos, n - pos);
                    if (list.size() < 2 * count) fail("FGbz blit colours cut off");
                    blitColours_.resize(count);
                    for (std::size_t i = 0; i < count; ++i) {
                        blitColours_[i] = readBE16(&list[2 * i]);
                        if (blitColours_[i] >= colours) fail("FGbz colour index out of range");
                    }
                }
                hasPalette_ = colours > 0;
            } else if (id == "Smmr") {
                fail(id + " layers are not supported");
            }
        } catch (const DecodeError& e) {
            problems_.push_back(c.error(e.what()));
        } catch (const std::bad_alloc&) {
            // A layer can be legal and still too large for this machine.
            problems_.push_back(c.error("not enough memory to decode " + id));
        }
    }
    try {
        if (bgJpeg)
            background_ = std::move(*bgJpeg);
        else if (bgSeen && bg.started())
            background_ = bg.image();
        if (fgJpeg)
            foreground_ = std::move(*fgJpeg);
        else if (fgSeen && fg.started())
            foreground_ = fg.image();
    } catch (const std::bad_alloc&) {
        problems_.push_back(Error{"FORM:DJVU", 0, "not enough memory to reconstruct the colour layers"});
    }
}

Result<Bitmap> Page::mask() {
    decodeLayers();
    if (!mask_) return Error{"FORM:DJVU", 0, "page has no mask"};
    if (static_cast<std::uint64_t>(mask_->width) * static_cast<std::uint64_t>(mask_->height) > limits::kMaxPixels)
        return Error{"FORM:DJVU", 0, "mask too large to hold as one bitmap"};
    try {
        return mask_->render();
    } catch (const std::bad_alloc&) {
        return Error{"FORM:DJVU", 0, "not enough memory to hold the mask"};
    }
}

std::pair<int, int> Page::renderSize(double scale, int extraRotation) const {
    const int r = ((info_.rotation + extraRotation) % 360 + 360) % 360;
    const int w = std::max(1, static_cast<int>(std::lround(info_.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(info_.height * scale)));
    return (r == 90 || r == 270) ? std::pair{h, w} : std::pair{w, h};
}

namespace {

// Maps page pixels to the pixels of a colour layer of size w x h.
struct LayerMap {
    int k = 0;  // sub-sampling factor, 0 when none fits
    int pageW = 1, pageH = 1, w = 1, h = 1;
    LayerMap(int W, int H, int lw, int lh) : pageW(W), pageH(H), w(lw), h(lh) {
        // The smallest factor whose rounded-up sizes match both dimensions.
        for (int f = 1; f <= 12; ++f)
            if ((W + f - 1) / f == lw && (H + f - 1) / f == lh) {
                k = f;
                break;
            }
    }
    int x(int px) const { return std::min(w - 1, k ? px / k : static_cast<int>(static_cast<long long>(px) * w / pageW)); }
    int y(int py) const { return std::min(h - 1, k ? py / k : static_cast<int>(static_cast<long long>(py) * h / pageH)); }
};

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

}  // namespace

Result<RgbImage> Page::render(const RenderOptions& options) {
    try {
        return renderImage(options);
    } catch (const std::bad_alloc&) {
        return Error{"", 0, "not enough memory to render the page"};
    }
}

Result<RgbImage> Page::renderImage(const RenderOptions& options) {
    if (!(options.scale > 0) || !std::isfinite(options.scale) || options.scale > 64)
        return Error{"", 0, "scale out of range"};
    decodeLayers();
    if (!problems_.empty() && !options.partial) return problems_.front();

    const int r = ((info_.rotation + options.rotation) % 360 + 360) % 360;
    if (r % 90 != 0) return Error{"", 0, "rotation must be a multiple of 90 degrees"};
    const int W = info_.width, H = info_.height;
    const int UW = std::max(1, static_cast<int>(std::lround(W * options.scale)));
    const int UH = std::max(1, static_cast<int>(std::lround(H * options.scale)));
    const int RW = (r == 90 || r == 270) ? UH : UW;
    const int RH = (r == 90 || r == 270) ? UW : UH;
    if (static_cast<std::uint64_t>(RW) * RH > limits::kMaxPixels) return Error{"", 0, "rendered image too large"};

    PageRect reg{0, 0, RW, RH};
    if (options.region) {
        reg = *options.region;
        reg.xmin = std::clamp(reg.xmin, 0, RW);
        reg.xmax = std::clamp(reg.xmax, reg.xmin, RW);
        reg.ymin = std::clamp(reg.ymin, 0, RH);
        reg.ymax = std::clamp(reg.ymax, reg.ymin, RH);
    }
    if (reg.xmax <= reg.xmin || reg.ymax <= reg.ymin) return Error{"", 0, "empty region"};
    // The same region on the unrotated output (top-left origin).
    int ux0, ux1, uy0, uy1;
    switch (r) {
        case 90: ux0 = UW - reg.ymax; ux1 = UW - reg.ymin; uy0 = reg.xmin; uy1 = reg.xmax; break;
        case 180: ux0 = UW - reg.xmax; ux1 = UW - reg.xmin; uy0 = UH - reg.ymax; uy1 = UH - reg.ymin; break;
        case 270: ux0 = reg.ymin; ux1 = reg.ymax; uy0 = UH - reg.xmax; uy1 = UH - reg.xmin; break;
        default: ux0 = reg.xmin; ux1 = reg.xmax; uy0 = reg.ymin; uy1 = reg.ymax; break;
    }
    const int ow = ux1 - ux0, oh = uy1 - uy0;
    // Source box of every output column and row, in page pixels (rows from the top).
    std::vector<int> sx(ow + 1), sy(oh + 1);
    for (int i = 0; i <= ow; ++i) sx[i] = static_cast<int>(static_cast<long long>(ux0 + i) * W / UW);
    for (int i = 0; i <= oh; ++i) sy[i] = static_cast<int>(static_cast<long long>(uy0 + i) * H / UH);
    const int SX0 = sx[0];
    const int SX1 = std::max(sx[ow], std::min(W, sx[ow - 1] + 1));
    const int SW = SX1 - SX0;
    if (static_cast<std::uint64_t>(SW) * static_cast<std::uint64_t>(sy[oh] - sy[0] + 1) > limits::kMaxRenderSourcePixels)
        return Error{"", 0, "region too large to render at once"};

    const DisplayMode mode = (options.mode == DisplayMode::BW && !mask_) ? DisplayMode::Color : options.mode;
    const bool useMask = mask_ && mode != DisplayMode::Back;
    const bool useBackground = background_ && (mode == DisplayMode::Color || mode == DisplayMode::Back);
    const bool usePalette = hasPalette_ && (mode == DisplayMode::Color || mode == DisplayMode::Fore);
    const bool useForeground = !usePalette && foreground_ && (mode == DisplayMode::Color || mode == DisplayMode::Fore);

    std::optional<LayerMap> bgMap, fgMap;
    if (useBackground) bgMap.emplace(W, H, background_->width, background_->height);
    if (useForeground) fgMap.emplace(W, H, foreground_->width, foreground_->height);

    // Ink of the mask over a band of source rows: 0 white, otherwise 1 + the
    // blit's palette index (or 1 without a palette). Later blits paint over
    // earlier ones. Bands keep the buffer small for large pages.
    std::vector<std::uint16_t> ink;
    int SY0 = 0, SY1 = 0;
    auto paintInk = [&](int bandTop, int bandBottom) {
        SY0 = bandTop;
        SY1 = bandBottom;
        ink.assign(static_cast<std::size_t>(SW) * (SY1 - SY0), 0);
        const Jb2Image& m = *mask_;
        for (std::size_t bi = 0; bi < m.blits.size(); ++bi) {
            const Jb2Blit& blit = m.blits[bi];
            const Bitmap& s = *m.shapes[blit.shape];
            const int top = H - blit.bottom - s.height;
            const int x0 = std::max(blit.left, SX0), x1 = std::min(blit.left + s.width, SX1);
            const int y0 = std::max(top, SY0), y1 = std::min(top + s.height, SY1);
            if (x0 >= x1 || y0 >= y1) continue;
            std::uint16_t value = 1;
            if (usePalette) {
                const std::uint32_t c = bi < blitColours_.size() ? blitColours_[bi] : 0;
                value = static_cast<std::uint16_t>(c + 1);
            }
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* src = &s.pixels[static_cast<std::size_t>(y - top) * s.width + (x0 - blit.left)];
                std::uint16_t* dst = &ink[static_cast<std::size_t>(y - SY0) * SW + (x0 - SX0)];
                for (int x = 0; x < x1 - x0; ++x)
                    if (src[x]) dst[x] = value;
            }
        }
    };

    const bool oneToOne = UW >= W && UH >= H;
    // Layer column of every output column, worked out once.
    std::vector<int> bgX, fgX;
    for (int ox = 0; ox < ow; ++ox) {
        const int x0 = sx[ox], x1 = std::max(sx[ox + 1], x0 + 1);
        const int cx = (x0 + x1 - 1) / 2;
        if (bgMap) bgX.push_back(bgMap->x(cx));
        if (fgMap) fgX.push_back(fgMap->x(cx));
    }
    // Background columns one to one with output columns: rows are copied whole.
    bool bgRun = useBackground && ow > 0;
    for (int ox = 1; bgRun && ox < ow; ++ox) bgRun = bgX[ox] == bgX[0] + ox;
    // The output is the whole background as it is: one copy.
    bool whole = !useMask && bgRun && bgX[0] == 0 && ow == background_->width && oh == background_->height;
    for (int oy = 0; whole && oy < oh; ++oy) whole = bgMap->y((sy[oy] + std::max(sy[oy + 1], sy[oy] + 1) - 1) / 2) == oy;
    RgbImage out = whole ? *background_ : RgbImage(ow, oh);
    const std::uint64_t bandBudget = std::max<std::uint64_t>(1u << 22, static_cast<std::uint64_t>(SW) * 4);
    for (int oy = 0; !whole && oy < oh; ++oy) {
        const int y0 = sy[oy], y1 = std::max(sy[oy + 1], y0 + 1);
        if (useMask && (ink.empty() || y1 > SY1 || y0 < SY0)) {
            // Next band: as many output rows as fit the budget.
            int last = oy;
            while (last + 1 < oh) {
                const int end = std::max(sy[last + 2], sy[last + 1] + 1);
                if (static_cast<std::uint64_t>(end - y0) * SW > bandBudget) break;
                ++last;
            }
            paintInk(y0, std::max(sy[last + 1], sy[last] + 1));
        }
        const int cy = (y0 + y1 - 1) / 2;
        const int bgY = bgMap ? bgMap->y(cy) : 0;
        const int fgY = fgMap ? fgMap->y(cy) : 0;
        if (oneToOne && useMask && !useBackground && !useForeground) {
            // Page pixels one to one (or enlarged): each output pixel is either
            // ink or paper, without averaging.
            const std::uint16_t* row = &ink[static_cast<std::size_t>(y0 - SY0) * SW];
            std::uint8_t* dst = out.at(0, oy);
            for (int ox = 0; ox < ow; ++ox, dst += 3) {
                const std::uint16_t v = row[sx[ox] - SX0];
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
            continue;
        }
        if (!useMask && bgRun) {
            std::copy_n(background_->at(bgX[0], bgY), static_cast<std::size_t>(ow) * 3, out.at(0, oy));
            continue;
        }
        for (int ox = 0; ox < ow; ++ox) {
            const int x0 = sx[ox], x1 = std::max(sx[ox + 1], x0 + 1);
            int back[3] = {255, 255, 255};
            if (useBackground) {
                const std::uint8_t* p = background_->at(bgX[ox], bgY);
                back[0] = p[0];
                back[1] = p[1];
                back[2] = p[2];
            }
            std::uint8_t* dst = out.at(ox, oy);
            if (!useMask) {
                dst[0] = static_cast<std::uint8_t>(back[0]);
                dst[1] = static_cast<std::uint8_t>(back[1]);
                dst[2] = static_cast<std::uint8_t>(back[2]);
                continue;
            }
            if (mode == DisplayMode::BW || mode == DisplayMode::Fore) back[0] = back[1] = back[2] = 255;
            // Coverage of the box and the colour of the ink in it.
            int black = 0, total = 0;
            long fore[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const std::uint16_t* row = &ink[static_cast<std::size_t>(y - SY0) * SW];
                for (int x = x0; x < x1; ++x) {
                    ++total;
                    const std::uint16_t v = row[x - SX0];
                    if (!v) continue;
                    ++black;
                    if (usePalette && v - 1u < palette_.size()) {
                        const Colour& c = palette_[v - 1];
                        fore[0] += c.r;
                        fore[1] += c.g;
                        fore[2] += c.b;
                    }
                }
            }
            if (black == 0) {
                dst[0] = static_cast<std::uint8_t>(back[0]);
                dst[1] = static_cast<std::uint8_t>(back[1]);
                dst[2] = static_cast<std::uint8_t>(back[2]);
                continue;
            }
            int f[3] = {0, 0, 0};
            if (usePalette) {
                for (int i = 0; i < 3; ++i) f[i] = static_cast<int>(fore[i] / black);
            } else if (useForeground) {
                const std::uint8_t* p = foreground_->at(fgX[ox], fgY);
                f[0] = p[0];
                f[1] = p[1];
                f[2] = p[2];
            }
            for (int i = 0; i < 3; ++i) dst[i] = static_cast<std::uint8_t>((f[i] * black + back[i] * (total - black) + total / 2) / total);
        }
    }

    // Gamma: the page was prepared for a display of gamma g; adjust to ours.
    const double pageGamma = info_.gamma10 / 10.0;
    if (options.displayGamma > 0 && std::abs(pageGamma - options.displayGamma) > 1e-3) {
        const double exponent = std::clamp(pageGamma / options.displayGamma, 0.1, 10.0);
        std::uint8_t lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(i / 255.0, exponent)));
        for (auto& v : out.pixels) v = lut[v];
    }
    return rotateImage(std::move(out), r);
}

Result<TextLayer> Page::text() {
    for (const ChunkRef& c : chunks_) {
        if (c.chunk.id != "TXTa" && c.chunk.id != "TXTz") continue;
        try {
            if (c.chunk.id == "TXTz") {
                const auto d = bzzDecode(c.data(), c.size());
                return parseText(d.data(), d.size());
            }
            return parseText(c.data(), c.size());
        } catch (const DecodeError& e) {
            return c.error(e.what());
        }
    }
    return TextLayer{};
}

Result<Annotations> Page::annotations() {
    Annotations result;
    for (const ChunkRef& c : chunks_) {
        if (c.chunk.id != "ANTa" && c.chunk.id != "ANTz") continue;
        try {
            if (c.chunk.id == "ANTz") {
                const auto d = bzzDecode(c.data(), c.size());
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
