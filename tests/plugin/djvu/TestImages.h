/*
 * Synthetic colour pictures and measures for codec tests. makePhoto builds a deterministic image
 * from a seed, psnr scores a decoded image against its source, and toGrey replaces each pixel with
 * its luminance in all three channels.
 */
#pragma once

#include <cmath>
#include <random>

#include "plugin/djvu/Image.h"

namespace djvu::testing {

// A smooth colour picture with an edge: gradients, a disc and some noise.
inline RgbImage makePhoto(int w, int h, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-4, 4);
    RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            const double dx = x - w * 0.6, dy = y - h * 0.4;
            const bool disc = dx * dx + dy * dy < (w * 0.2) * (w * 0.2);
            // Red ramps from 40 to 220 across the width and green from 60 to 210 down the height;
            // max(1, ...) keeps a one-pixel-wide or one-pixel-tall image from dividing by zero.
            int r = 40 + 180 * x / std::max(1, w - 1), g = 60 + 150 * y / std::max(1, h - 1), b = disc ? 200 : 90;
            if (disc) r /= 2;
            p[0] = static_cast<std::uint8_t>(std::clamp(r + noise(rng), 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + noise(rng), 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + noise(rng), 0, 255));
        }
    return img;
}

// Both images must hold the same number of bytes. Identical images give 99 rather than the
// infinite value the formula would produce.
inline double psnr(const RgbImage& a, const RgbImage& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = double(a.pixels[i]) - b.pixels[i];
        sum += d * d;
    }
    const double mse = sum / a.pixels.size();
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

inline RgbImage toGrey(const RgbImage& in) {
    RgbImage out = in;
    for (std::size_t i = 0; i < out.pixels.size(); i += 3) {
        // The weights add up to 256, so a grey pixel (v, v, v) gives (256v + 128) >> 8 = v; the
        // +128 rounds to nearest.
        const int g = (77 * in.pixels[i] + 150 * in.pixels[i + 1] + 29 * in.pixels[i + 2] + 128) >> 8;
        out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = static_cast<std::uint8_t>(g);
    }
    return out;
}

}  // namespace djvu::testing
