// Any text as a mount table: parsing and the lookup of a few paths never
// fail, and a found mount always holds the path asked for.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fs/MountTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mounts = platform::ParseMountInfo(text);
    for (const char* path : {"/", "/home/me", "/media/cdrom/x", "/tmp"}) {
        const auto mount = platform::MountHolding(mounts, path);
        if (!mount) continue;
        const std::string_view p(path);
        if (mount->mountPoint.empty() || mount->mountPoint[0] != '/') __builtin_trap();
        if (mount->mountPoint != "/" && p.substr(0, mount->mountPoint.size()) != mount->mountPoint) __builtin_trap();
        (void)platform::DriveTypeOfMount(*mount, "/nonexistent-sys");
    }
    return 0;
}
