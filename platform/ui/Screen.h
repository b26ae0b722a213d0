#pragma once
// The screen a program's windows stand on: its size in pixels and how many
// twips (1/1440 inch) one pixel is, as the system reports them. Windows that
// measure in twips place themselves with it.

#include "platform/PlatformApi.h"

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
};

// A screen of a fixed size; tests and scripts set it.
class FakeScreen final : public IScreen {
public:
    ScreenMetrics metrics{1024, 768, 15, 15};
    ScreenMetrics Metrics() const override { return metrics; }
};

}  // namespace platform::ui
PLATFORM_API_END
