// BZZ streams and the ZP decoder under them.
#include <cstddef>
#include <cstdint>

#include "plugin/djvu/Bzz.h"
#include "plugin/djvu/ZpDecoder.h"

using namespace djvu;

// Each input is used twice: as a whole BZZ stream and as raw ZP-coded data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)decodeBzz(data, size);
    } catch (const DecodeError&) {
    }
    try {
        ZpDecoder zp(data, size);
        ZpContext ctx[4] = {};
        // size * 8 + 64 decisions runs past the end of the data. Every fifth step, starting at
        // step 0, reads a raw bit; the others take turns over four contexts.
        for (std::size_t i = 0; i < size * 8 + 64; ++i) (void)(i % 5 ? zp.decode(ctx[i % 4]) : zp.decodeRaw());
    } catch (const DecodeError&) {
    }
    return 0;
}
