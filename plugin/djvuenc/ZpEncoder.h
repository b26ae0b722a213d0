// Arithmetic encoder matching ZpDecoder: the decoder's interval is
// [A, 0x10000) with the less probable symbol taking its lower part, so the
// encoder keeps the low end and width of that interval and emits bits as the
// decoder shifts them into its code register.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/djvu/ZpDecoder.h"

namespace djvu {

class ZpEncoder {
public:
    void encode(int bit, ZpContext& ctx);
    void encodeRaw(int bit);
    // Ends the stream and returns the coded bytes.
    std::vector<std::uint8_t> finish();

private:
    void renormalise();
    void emitBit(unsigned bit);
    void carry();

    std::uint32_t a_ = 0;     // the decoder's A register
    std::uint32_t low_ = 0;   // offset of the interval in the decoder's code window (may carry)
    std::vector<std::uint8_t> out_;
    std::uint32_t cur_ = 0;
    unsigned curBits_ = 0;
};

}  // namespace djvu
