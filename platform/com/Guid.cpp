/*
 * Converts between a GUID's four fields and its 38-character braced hex text. Formatting writes
 * each field most-significant digit first, and parsing reads that layout back, assembling Data1,
 * Data2 and Data3 big-endian from the parsed bytes so a round trip gives an equal GUID.
 */
#include "platform/com/Guid.h"

#include <cstdio>

#include "kernel/AsciiCase.h"

namespace platform {

std::string GuidToString(const GUID& g) {
    // The 38 characters plus the terminator fit in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::optional<GUID> GuidFromString(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    // Positions of the hex digits, group by group.
    static constexpr int kGroups[][2] = {{1, 8}, {10, 4}, {15, 4}, {20, 4}, {25, 12}};
    // Dashes sit between the groups kGroups lists; each pair of hex digits becomes one byte, 16 in
    // all.
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
    std::uint8_t bytes[16];
    int out = 0;
    for (const auto& group : kGroups) {
        for (int i = 0; i < group[1]; i += 2) {
            int value = 0;
            for (int k = 0; k < 2; ++k) {
                char c = text[group[0] + i + k];
                const int digit = kernel::HexDigitValue(c);
                if (digit < 0) return std::nullopt;
                value = value * 16 + digit;
            }
            bytes[out++] = static_cast<std::uint8_t>(value);
        }
    }
    GUID g{};
    // E.g. text starting "{12345678-" gives bytes 12 34 56 78 and Data1 0x12345678.
    g.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    return g;
}

}  // namespace platform
