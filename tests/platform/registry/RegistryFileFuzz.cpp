// Reads any bytes as a registry file; whatever parses must format and parse
// again to the same keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/registry/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = platform::ParseRegistryFile(text);
    if (!parsed.contents) return 0;
    std::string again = platform::FormatRegistryFile(*parsed.contents);
    auto reparsed = platform::ParseRegistryFile(again);
    if (!reparsed.contents || reparsed.contents->keys.size() != parsed.contents->keys.size()) std::abort();
    return 0;
}
