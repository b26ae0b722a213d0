/*
 * Maps the pixels of a rendering onto a colour layer. The constructor computes a Tap for each
 * output column and row: in interpolating mode two neighbouring layer pixels and a weight in
 * 256ths, otherwise the single layer pixel under the centre of the output pixel's page box. row()
 * fills a whole output row by blending two layer rows that are interpolated across once and cached
 * in two slots. pixel() computes one output pixel from the same taps. Output rows count from the
 * top while the layer is counted from the bottom, so the constructor flips row positions.
 */
#include "plugin/djvu/LayerSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace djvu {

// Tries k from 1 to 12 and returns the first whose rounded-up page sizes match both layer
// dimensions. Example: a 2550x3300 page with an 850x1100 layer matches at k = 3.
int layerFactor(int pageWidth, int pageHeight, int layerWidth, int layerHeight) {
    for (int k = 1; k <= 12; ++k)
        if ((pageWidth + k - 1) / k == layerWidth && (pageHeight + k - 1) / k == layerHeight) return k;
    return 0;
}

namespace {

// Layer pixels per page pixel along one axis.
double layerPerPage(int k, int layerSize, int pageSize) {
    // With k known the ratio is exact; otherwise it is the layer's size over the page's.
    return k ? 1.0 / k : static_cast<double>(layerSize) / pageSize;
}

// The nearest layer pixel under page pixel `p` (from the layer's origin).
int nearest(int p, int k, int layerSize, int pageSize) {
    // Example: k 3 and p 7 give layer pixel 2. Without k, 7 on a 2550-wide page over a 1000-wide
    // layer gives 7 * 1000 / 2550 = 2. The clamp keeps the edge pixels of a page not evenly
    // divided inside the layer.
    const long long v = k ? p / k : static_cast<long long>(p) * layerSize / pageSize;
    return static_cast<int>(std::clamp<long long>(v, 0, layerSize - 1));
}

}  // namespace

LayerSampler::LayerSampler(const RgbImage& layer, int pageWidth, int pageHeight, int outputW, int outputH, int x0, int y0,
                           const std::vector<int>& sx, const std::vector<int>& sy)
    : layer_(layer) {
    const int lw = layer.width, lh = layer.height;
    const int width = static_cast<int>(sx.size()) - 1, height = static_cast<int>(sy.size()) - 1;
    const int k = layerFactor(pageWidth, pageHeight, lw, lh);
    // The sampler interpolates as soon as either axis of the output is larger than the layer.
    smooth_ = outputW > lw || outputH > lh;
    cols_.resize(static_cast<std::size_t>(width));
    rows_.resize(static_cast<std::size_t>(height));
    // Layer coordinate t between pixels a = ⌊t⌋ and a + 1, clamped at the edges.
    auto between = [](double t, int size) {
        Tap tap;
        if (t <= 0) return tap;
        if (t >= size - 1) {
            tap.a = tap.b = size - 1;
            return tap;
        }
        tap.a = static_cast<int>(std::floor(t));
        tap.b = tap.a + 1;
        tap.weight = static_cast<int>(std::lround((t - tap.a) * 256));
        if (tap.weight == 256) tap = Tap{tap.b, tap.b, 0};
        return tap;
    };
    // Layer pixels per output pixel: layer pixels per page pixel times page pixels per output
    // pixel.
    const double perX = layerPerPage(k, lw, pageWidth) * pageWidth / outputW;
    const double perY = layerPerPage(k, lh, pageHeight) * pageHeight / outputH;
    for (int i = 0; i < width; ++i) {
        if (smooth_) {
            // The output pixel's centre, in layer pixels whose centres are at .5.
            cols_[static_cast<std::size_t>(i)] = between((x0 + i + 0.5) * perX - 0.5, lw);
        } else {
            // The centre page column of the output column's box, rounded down, with an empty box
            // counted as one column wide. Example: sx 10 and 13 give (10 + 13 - 1) / 2 = 11.
            const int centre = (sx[i] + std::max(sx[i + 1], sx[i] + 1) - 1) / 2;
            const int a = nearest(centre, k, lw, pageWidth);
            cols_[static_cast<std::size_t>(i)] = Tap{a, a, 0};
        }
    }
    // Rows from the top of the output, layer rows counted from the bottom.
    for (int j = 0; j < height; ++j) {
        if (smooth_) {
            const double fromBottom = (outputH - (y0 + j + 0.5)) * perY - 0.5;
            rows_[static_cast<std::size_t>(j)] = between((lh - 1) - fromBottom, lh);
        } else {
            const int centre = (sy[j] + std::max(sy[j + 1], sy[j] + 1) - 1) / 2;
            // nearest counts from the bottom, so the page row is flipped before the call and the
            // layer row after it.
            const int a = lh - 1 - nearest(pageHeight - 1 - centre, k, lh, pageHeight);
            rows_[static_cast<std::size_t>(j)] = Tap{a, a, 0};
        }
    }
    // When the taps are consecutive layer columns that stay inside the layer, row() copies a whole
    // row with one memcpy. identity_ further needs the whole layer width and rows 0 to lh - 1 in
    // order.
    columnsInOrder_ = !smooth_ && width > 0 && cols_[0].a + width <= lw;
    for (int i = 1; columnsInOrder_ && i < width; ++i) columnsInOrder_ = cols_[static_cast<std::size_t>(i)].a == cols_[0].a + i;
    identity_ = columnsInOrder_ && cols_[0].a == 0 && width == lw && height == lh;
    for (int j = 0; identity_ && j < height; ++j) identity_ = rows_[static_cast<std::size_t>(j)].a == j;
}

void LayerSampler::row(int oy, std::uint8_t* dst) {
    const Tap& r = rows_[static_cast<std::size_t>(oy)];
    const std::size_t width = cols_.size();
    if (!smooth_) {
        const std::uint8_t* src = layer_.at(0, r.a);
        if (columnsInOrder_) {
            std::memcpy(dst, src + 3 * static_cast<std::size_t>(cols_[0].a), 3 * width);
            return;
        }
        for (std::size_t i = 0; i < width; ++i, dst += 3) std::memcpy(dst, src + 3 * static_cast<std::size_t>(cols_[i].a), 3);
        return;
    }
    // Layer rows interpolated across once each (a row serves several output
    // rows when the layer is enlarged), then two of them blended down.
    const std::uint16_t* a = across(r.a);
    const std::uint16_t* b = across(r.b);
    const std::uint32_t wb = static_cast<std::uint32_t>(r.weight), wt = 256 - wb;
    // a and b are scaled by 256 and the weights sum to 256, so the sum is scaled by 65536; adding
    // 32768 before the shift rounds to nearest. Example: a 100 * 256, b 200 * 256 and wb 64 give
    // (4,915,200 + 3,276,800 + 32768) >> 16 = 125.
    for (std::size_t i = 0; i < 3 * width; ++i) dst[i] = static_cast<std::uint8_t>((a[i] * wt + b[i] * wb + 32768) >> 16);
}

// A two-slot cache keyed by layer row. A row found in either slot is returned without any work;
// otherwise one slot is refilled.
const std::uint16_t* LayerSampler::across(int layerRow) {
    for (auto& slot : across_)
        if (slot.row == layerRow) return slot.values.data();
    // Rows are asked for from the top down: the slot of the lower row is
    // the one to keep.
    Across& slot = across_[0].row < across_[1].row ? across_[0] : across_[1];
    slot.row = layerRow;
    slot.values.resize(3 * cols_.size());
    const std::uint8_t* src = layer_.at(0, layerRow);
    std::uint16_t* out = slot.values.data();
    for (const Tap& c : cols_) {
        const std::uint8_t* a = src + 3 * static_cast<std::size_t>(c.a);
        const std::uint8_t* b = src + 3 * static_cast<std::size_t>(c.b);
        const std::uint32_t w1 = static_cast<std::uint32_t>(c.weight), w0 = 256 - w1;
        // At most 255 * 256 = 65280, which fits in 16 bits.
        for (int ch = 0; ch < 3; ++ch) *out++ = static_cast<std::uint16_t>(a[ch] * w0 + b[ch] * w1);
    }
    return slot.values.data();
}

void LayerSampler::pixel(int ox, int oy, std::uint8_t* dst) const {
    const Tap& r = rows_[static_cast<std::size_t>(oy)];
    const Tap& c = cols_[static_cast<std::size_t>(ox)];
    const std::uint8_t* p00 = layer_.at(c.a, r.a);
    if (!smooth_) {
        std::memcpy(dst, p00, 3);
        return;
    }
    const std::uint8_t* p01 = layer_.at(c.b, r.a);
    const std::uint8_t* p10 = layer_.at(c.a, r.b);
    const std::uint8_t* p11 = layer_.at(c.b, r.b);
    const std::uint32_t w1 = static_cast<std::uint32_t>(c.weight), w0 = 256 - w1;
    const std::uint32_t wb = static_cast<std::uint32_t>(r.weight), wt = 256 - wb;
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t top = p00[ch] * wt + p10[ch] * wb, bottom = p01[ch] * wt + p11[ch] * wb;
        dst[ch] = static_cast<std::uint8_t>((top * w0 + bottom * w1 + 32768) >> 16);
    }
}

}  // namespace djvu
