// Feeds any bytes to both drive map parsers; the first byte picks one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fs/DriveMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Empty input has no selector byte, so it is skipped.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Bit 0 picks the variable parser. For the file parser, bit 1 passes an empty home folder.
    const auto parsed = (data[0] & 1) ? platform::ParseDriveMapVariable(text, "/home/fuzz")
                                      : platform::ParseDriveMapFile(text, (data[0] & 2) ? "" : "/home/fuzz");
    // Each drive needs a letter from A to Z and an absolute host root, and each error a line from
    // 1 and a message; any breach traps.
    for (const auto& drive : parsed.drives) {
        if (drive.letter < 'A' || drive.letter > 'Z') __builtin_trap();
        if (drive.hostRoot.empty() || drive.hostRoot.string()[0] != '/') __builtin_trap();
    }
    for (const auto& error : parsed.errors)
        if (error.line < 1 || error.message.empty()) __builtin_trap();
    return 0;
}
