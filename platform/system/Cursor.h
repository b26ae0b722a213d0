#pragma once
// The mouse pointer's display counter, as ShowCursor keeps it: each call
// adds one (show) or takes one away (hide) and returns the new value; the
// pointer is visible while the counter is 0 or more.

#include <functional>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

class ICursor {
public:
    virtual ~ICursor() = default;
    virtual int ShowCursor(bool show) = 0;
};

// The real counter. A front end follows the pointer's visibility through
// the observer, which is called only when visibility changes.
class DisplayCursor final : public ICursor {
public:
    using Observer = std::function<void(bool visible)>;

    int ShowCursor(bool show) override;

    void SetObserver(Observer observer) { observer_ = std::move(observer); }
    int Counter() const { return counter_; }
    bool Visible() const { return counter_ >= 0; }

private:
    int counter_ = 0;
    Observer observer_;
};

// Records each call and keeps the same counter.
class FakeCursor final : public ICursor {
public:
    int ShowCursor(bool show) override;

    std::vector<bool> calls;
    int counter = 0;
    bool Visible() const { return counter >= 0; }
};

}  // namespace platform
PLATFORM_API_END
