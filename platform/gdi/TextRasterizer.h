#pragma once
// How text becomes pixels. The drawing layer measures and draws text
// through one rasteriser per process: the built-in one needs no font files
// and draws every character but the space as a solid block in its cell
// (exact, predictable extents for tests); a front end with real fonts
// installs its own.

#include <string>
#include <string_view>

#include "platform/PlatformApi.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform {

struct FontSpec {
    std::string face;
    int height = 16;   // cell height in pixels
    int weight = 400;
    bool italic = false;
    bool underline = false;
};

struct TextMetrics {
    int width = 0;
    int height = 0;   // ascent plus descent
    int ascent = 0;
};

class ITextRasterizer {
public:
    virtual TextMetrics Measure(const FontSpec& font, std::u16string_view text) = 0;
    // Draws text with its top-left corner at (x, top), clipped to clip.
    virtual void Draw(Bitmap& target, const RECT& clip, int x, int top, const FontSpec& font, std::u16string_view text,
                      std::uint32_t rgb) = 0;

protected:
    ~ITextRasterizer() = default;
};

// The built-in block rasteriser: cells of height by height / 2 pixels, the
// ascent three quarters of the height, each block one pixel in from the
// cell's sides and two from its top, down to the baseline.
ITextRasterizer& BlockTextRasterizer();
// The rasteriser in force; null goes back to the built-in one. The object
// must outlive its use.
void SetTextRasterizer(ITextRasterizer* rasterizer);
ITextRasterizer& CurrentTextRasterizer();

}  // namespace platform
PLATFORM_API_END
