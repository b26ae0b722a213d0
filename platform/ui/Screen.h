#pragma once
// The screen the windows show on, measured as the full-screen windows
// measure: in twips (1/1440 inch).

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::ui {

struct ScreenTwips {
    int width = 0;
    int height = 0;
};

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual ScreenTwips Twips() const = 0;
};

// A screen of a fixed size, 1920 × 1080 pixels at 96 pixels an inch unless
// a test sets another.
class FakeScreen final : public IScreen {
public:
    ScreenTwips size{1920 * 15, 1080 * 15};
    ScreenTwips Twips() const override { return size; }
};

}  // namespace platform::ui
PLATFORM_API_END
