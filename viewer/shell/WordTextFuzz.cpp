// Fuzz target: a word-processor document may hold anything.
#include "viewer/shell/TextRules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text = viewer::WordDocumentText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size <= 2561 && !text.empty()) __builtin_trap();
    return 0;
}
