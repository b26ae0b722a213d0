// Samples a colour layer (background or foreground) for the pixels of a
// rendering. A layer is the page sub-sampled by a factor k: page pixel
// (x, y) lies over layer pixel (x / k, y / k), both counted from the
// bottom-left. Where the rendering is larger than the layer (a sub-sampled
// layer shown at full size or zoomed in) colours are interpolated
// bilinearly between the four nearest layer pixels, so edges drawn in the
// layer stay smooth; otherwise each output pixel takes the layer pixel under
// its centre.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/djvu/Image.h"

namespace djvu {

// The sub-sampling factor k (1 .. 12) whose rounded-up sizes give the
// layer's, the smallest when several fit; 0 when none does, and then the
// layer is stretched over the page in proportion.
int layerFactor(int pageWidth, int pageHeight, int layerWidth, int layerHeight);

class LayerSampler {
public:
    // The output is the part of the page rendered at `outputW` x `outputH`
    // whose top-left corner is (x0, y0), unrotated. Output column i covers
    // page columns [sx[i], max(sx[i + 1], sx[i] + 1)), rows likewise,
    // counted from the top.
    LayerSampler(const RgbImage& layer, int pageWidth, int pageHeight, int outputW, int outputH, int x0, int y0,
                 const std::vector<int>& sx, const std::vector<int>& sy);

    bool interpolates() const { return smooth_; }
    // Output pixel (i, j) is layer pixel (i, j): the output is the layer.
    bool isLayerItself() const { return identity_; }
    // Colours of output row `oy`, three bytes per output column.
    void row(int oy, std::uint8_t* dst);
    // The colour of one output pixel, the same as row() gives; cheaper
    // where only a few pixels of a row need the layer (the foreground
    // under ink).
    void pixel(int ox, int oy, std::uint8_t* dst) const;

private:
    // A sample between layer pixels a and b (a == b at the edges), b taking
    // `weight` / 256 of it.
    struct Tap {
        int a = 0, b = 0, weight = 0;
    };
    const RgbImage& layer_;
    bool smooth_ = false;
    bool identity_ = false;
    bool columnsInOrder_ = false;  // output column i is layer column cols_[0].a + i
    std::vector<Tap> cols_, rows_;
    // Layer rows interpolated across to the output's columns, x 256.
    struct Across {
        int row = -1;
        std::vector<std::uint16_t> values;
    };
    Across across_[2];
    const std::uint16_t* across(int layerRow);
};

}  // namespace djvu
