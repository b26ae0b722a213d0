#pragma once
// Makes the components of the full-screen document windows, a new one for
// each window, which owns it. A null result: the component could not be
// created, and every step that needs it is skipped.

#include "platform/PlatformApi.h"
#include "platform/panes/Panes.h"

#include <memory>

PLATFORM_API_BEGIN
namespace platform::panes {

class IPaneMaker {
public:
    virtual ~IPaneMaker() = default;
    virtual std::unique_ptr<IPdfControl> MakePdfControl() = 0;
    virtual std::unique_ptr<IFlashPlayer> MakeFlashPlayer() = 0;
};

}  // namespace platform::panes
PLATFORM_API_END
