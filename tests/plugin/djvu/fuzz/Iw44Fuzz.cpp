// IW44 layers: the input is split into chunks at the lengths its first bytes give.
#include <cstddef>
#include <cstdint>

#include "plugin/djvu/IW44.h"

using namespace djvu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t chunks = 1 + data[0] % 3;
    std::size_t pos = 1;
    Iw44Decoder dec;
    for (std::size_t c = 0; c < chunks && pos < size; ++c) {
        std::size_t len = size - pos;
        if (c + 1 < chunks && pos + 2 <= size) {
            len = std::min<std::size_t>((static_cast<std::size_t>(data[pos]) << 8) | data[pos + 1], size - pos - 2);
            pos += 2;
        }
        try {
            dec.decodeChunk(data + pos, len);
        } catch (const DecodeError&) {
            break;
        }
        pos += len;
    }
    if (dec.started() && static_cast<std::uint64_t>(dec.info().width) * dec.info().height <= (1u << 20)) (void)dec.image();
    return 0;
}
