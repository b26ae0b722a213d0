#pragma once
// The little of the Windows registry the base layer reads: the string value
// of a key under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE. The platform's
// registry is plugged in behind this interface.

#include <optional>
#include <string>
#include <string_view>

namespace control::base {

enum class RegistryRoot {
    CurrentUser,   // HKEY_CURRENT_USER
    LocalMachine,  // HKEY_LOCAL_MACHINE
};

class IRegistryAccess {
public:
    virtual ~IRegistryAccess() = default;

    // Opens the key for reading and reads a string value ("" names the
    // key's default value). The bytes come back as stored, in the system's
    // ANSI code page, without the terminating zero. Empty when the key or
    // value is missing, is not a string, or holds more than maxBytes bytes.
    virtual std::optional<std::string> ReadString(RegistryRoot root, std::string_view key,
                                                  std::string_view valueName,
                                                  std::size_t maxBytes) const = 0;
};

}  // namespace control::base
