// Fuzz target: the metafile size reader takes any bytes.
#include "platform/ui/PictureLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto probe = platform::ui::ProbeWmf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (probe && (probe->width <= 0 || probe->height <= 0)) __builtin_trap();
    return 0;
}
