#pragma once
// Shutting the computer down and restarting it, through the desktop's
// session manager. Tests and scripts use FakePower, which only records: a
// real request there would end the machine they run on.

#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

enum class PowerAction { PowerOff, Reboot };

class IPower {
public:
    virtual ~IPower() = default;
    // Asks for the action without a question to the user; false when the
    // session manager cannot be reached or refuses.
    virtual bool Request(PowerAction action) = 0;
};

class FakePower final : public IPower {
public:
    bool Request(PowerAction action) override {
        calls.push_back(action);
        return !refuse;
    }

    std::vector<PowerAction> calls;
    bool refuse = false;
};

}  // namespace platform
PLATFORM_API_END
