#pragma once
// The screen a program's windows stand on: its size in pixels, how many
// twips (1/1440 inch) one pixel is, as the system reports them, and a copy
// of its pixels. Windows that measure in twips place themselves with it.

#include <cstdint>
#include <optional>

#include "platform/PlatformApi.h"
#include "platform/ui/Bitmap.h"

PLATFORM_API_BEGIN
namespace platform::ui {

struct ScreenMetrics {
    int width = 0;   // pixels
    int height = 0;
    int twipsPerPixelX = 15;  // 96 pixels an inch
    int twipsPerPixelY = 15;

    int WidthTwips() const { return width * twipsPerPixelX; }
    int HeightTwips() const { return height * twipsPerPixelY; }
};

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual ScreenMetrics Metrics() const = 0;
    // The screen's pixels from (0, 0) over its full size; empty when the
    // screen cannot be read.
    virtual std::optional<Bitmap> Grab() = 0;
};

// A screen of a fixed size, one colour with a mark in its top-left pixel;
// tests and scripts set its size, count its grabs and can make it refuse
// them.
class FakeScreen final : public IScreen {
public:
    ScreenMetrics metrics{1024, 768, 15, 15};
    std::uint32_t color = 0x336699;
    std::uint32_t corner = 0xFF0000;
    bool refuse = false;
    int grabs = 0;

    ScreenMetrics Metrics() const override { return metrics; }
    std::optional<Bitmap> Grab() override;
};

}  // namespace platform::ui
PLATFORM_API_END
