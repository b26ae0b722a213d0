#pragma once
// The real power service: logind's manager on the system bus
// (org.freedesktop.login1), asked without an interactive authorisation
// prompt. Needs Qt's D-Bus module; built with the Qt front end only.

#include "platform/system/Power.h"

namespace platform {

class LogindPower final : public IPower {
public:
    bool Request(PowerAction action) override;
};

// Whether the real service may be used in this process. A run under test
// or in CI sets VIEWER_POWER=fake, and a run without a real display
// (offscreen or minimal platform) has no user who could mean it.
bool RealPowerAllowed();

}  // namespace platform
