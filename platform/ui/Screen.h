#pragma once
// The whole screen: its size in pixels and a copy of its pixels.

#include <optional>

#include "platform/PlatformApi.h"
#include "platform/ui/Bitmap.h"

PLATFORM_API_BEGIN
namespace platform::ui {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual ScreenSize Size() const = 0;
    // The screen's pixels from (0, 0) over the full size; empty when the
    // screen cannot be read.
    virtual std::optional<Bitmap> Grab() = 0;
};

// A screen of one colour with a mark in its top-left pixel; counts grabs
// and can refuse them.
class FakeScreen final : public IScreen {
public:
    ScreenSize size{4, 3};
    std::uint32_t color = 0x336699;
    std::uint32_t corner = 0xFF0000;
    bool refuse = false;
    int grabs = 0;

    ScreenSize Size() const override { return size; }
    std::optional<Bitmap> Grab() override;
};

}  // namespace platform::ui
PLATFORM_API_END
