#pragma once
// The registry's contents and their text form on disk.
//
// The file starts with the line "VELLORA-REGISTRY 1". Then, per key, a line
// "K<tab><full path>" followed by its values, one line each:
// "V<tab><name><tab><type><tab><data>". Paths start with the root's name
// ("HKEY_LOCAL_MACHINE\SOFTWARE\..."); the default value has an empty name.
// Bytes below 0x20, '%' and 0x7F are written as "%" and two hex digits.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

// Orders names the way the registry compares them: ASCII letters without
// regard to case.
struct RegistryNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct RegistryValue {
    std::uint32_t type = 0;
    std::string data;      // raw bytes; REG_SZ without its zero byte
};

struct RegistryKeyData {
    std::map<std::string, RegistryValue, RegistryNameLess> values;   // "" is the default value
};

struct RegistryContents {
    // Every key by its full path; the name keeps the case it was created with.
    std::map<std::string, RegistryKeyData, RegistryNameLess> keys;
};

struct RegistryParseResult {
    std::optional<RegistryContents> contents;
    std::string error;     // what was wrong, with the line number
};

RegistryParseResult ParseRegistryFile(std::string_view text);
std::string FormatRegistryFile(const RegistryContents& contents);

// Splits "a\b\c" into its names; empty optional when a name is empty
// (leading, doubled backslash). One trailing backslash is allowed.
std::optional<std::vector<std::string>> SplitRegistryPath(std::string_view path);

}  // namespace platform
PLATFORM_API_END
