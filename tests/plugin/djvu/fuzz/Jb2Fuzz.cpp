// JB2 streams, optionally preceded by a dictionary stream.
#include <cstddef>
#include <cstdint>

#include "plugin/djvu/Jb2.h"

using namespace djvu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // data[0] * 4 bytes after the two header bytes form the dictionary, capped at what is left.
    // When bit 0 of data[1] is clear, those bytes are skipped and not decoded.
    const std::size_t split = std::min<std::size_t>(size - 2, static_cast<std::size_t>(data[0]) * 4);
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    try {
        std::optional<Jb2Image> dict;
        if (data[1] & 1) dict = decodeJb2(rest, split, nullptr);
        const Jb2Image image = decodeJb2(rest + split, restSize - split, dict ? &*dict : nullptr);
        // Renders only when the image has at most 4M (1 << 22) pixels.
        if (static_cast<std::uint64_t>(image.width) * image.height <= (1u << 22)) (void)image.render();
    } catch (const DecodeError&) {
    }
    return 0;
}
