/*
 * Measures and draws text through one process-wide rasteriser: the built-in block one, or
 * whichever SetTextRasterizer last installed, with CurrentTextRasterizer falling back to the block
 * one while none is set.
 */
#include "platform/gdi/TextRasterizer.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

class BlockRasterizer final : public ITextRasterizer {
public:
    TextMetrics Measure(const FontSpec& font, std::u16string_view text) override {
        // Heights below 2 are treated as 2, so a zero or negative font height still gives cells;
        // height 16 gives cells 8 wide and an ascent of 12.
        int h = std::max(font.height, 2);
        return TextMetrics{static_cast<int>(text.size()) * CellWidth(h), h, h * 3 / 4};
    }
    void Draw(Bitmap& target, const RECT& clip, int x, int top, const FontSpec& font, std::u16string_view text,
              std::uint32_t rgb) override {
        int h = std::max(font.height, 2);
        int w = CellWidth(h);
        int ascent = h * 3 / 4;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u' ') continue;
            // With height 16, x 0 and i 0, the block fills columns 1 to 6 and rows top+2 to
            // top+11, cut to the clip.
            int left = x + static_cast<int>(i) * w + 1, right = x + (static_cast<int>(i) + 1) * w - 1;
            for (int py = std::max<int>(top + 2, clip.top); py < std::min<int>(top + ascent, clip.bottom); ++py)
                for (int px = std::max<int>(left, clip.left); px < std::min<int>(right, clip.right); ++px)
                    target.Set(px, py, rgb);
        }
    }

private:
    static int CellWidth(int height) { return std::max(height / 2, 2); }
};

// Atomic, so installing and reading the rasteriser on different threads needs no lock.
std::atomic<ITextRasterizer*> g_rasterizer{nullptr};

}  // namespace

ITextRasterizer& BlockTextRasterizer() {
    static BlockRasterizer block;
    return block;
}

void SetTextRasterizer(ITextRasterizer* rasterizer) { g_rasterizer = rasterizer; }

ITextRasterizer& CurrentTextRasterizer() {
    ITextRasterizer* r = g_rasterizer.load();
    return r ? *r : BlockTextRasterizer();
}

}  // namespace platform
