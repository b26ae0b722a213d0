#pragma once
// The catalogue's registry access over the platform's registry
// (platform/registry/Registry.h).

#include "control/base/RegistryAccess.h"

namespace control::base {

class PlatformRegistryAccess final : public IRegistryAccess {
public:
    // REG_SZ and REG_EXPAND_SZ values count as strings (the latter is not
    // expanded); the text ends at its first zero byte.
    std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view valueName,
                                          std::size_t maxBytes) const override;

    // The one object the process's catalogue uses.
    static const PlatformRegistryAccess& Instance();
};

}  // namespace control::base
