#include "plugin/djvuenc/ZpEncoder.h"

namespace djvu {

void ZpEncoder::encode(int bit, ZpContext& ctx) {
    const unsigned k = ctx;
    std::uint32_t z = a_ + zp::kP[k];
    const std::uint32_t d = 0x6000 + ((z + a_) >> 2);
    if (z > d) z = d;
    const std::uint32_t split = z - a_;  // size of the lower (less probable) part
    if (bit == static_cast<int>(k & 1)) {
        low_ += split;
        if (low_ >= 0x10000) carry();
        if (z >= 0x8000 && a_ >= zp::kM[k]) ctx = zp::kUp[k];
        a_ = z;
    } else {
        a_ = (a_ + 0x10000 - z) & 0xFFFF;
        ctx = zp::kDn[k];
    }
    renormalise();
}

void ZpEncoder::encodeRaw(int bit) {
    const std::uint32_t z = 0x8000 + ((3 * a_) >> 3);
    const std::uint32_t split = z - a_;
    if (bit == 0) {
        low_ += split;
        if (low_ >= 0x10000) carry();
        a_ = z;
    } else {
        a_ = (a_ + 0x10000 - z) & 0xFFFF;
    }
    renormalise();
}

void ZpEncoder::renormalise() {
    while (a_ >= 0x8000) {
        a_ = (a_ << 1) & 0xFFFF;
        emitBit((low_ >> 15) & 1);
        low_ = (low_ << 1) & 0xFFFF;
    }
}

void ZpEncoder::emitBit(unsigned bit) {
    cur_ = (cur_ << 1) | bit;
    if (++curBits_ == 8) {
        out_.push_back(static_cast<std::uint8_t>(cur_));
        cur_ = 0;
        curBits_ = 0;
    }
}

// Adds one at the position of the last emitted bit.
void ZpEncoder::carry() {
    low_ -= 0x10000;
    if (curBits_ > 0) {
        ++cur_;
        if (cur_ < (1u << curBits_)) return;
        cur_ -= 1u << curBits_;
    }
    for (auto it = out_.rbegin(); it != out_.rend(); ++it) {
        if (*it != 0xFF) {
            ++*it;
            return;
        }
        *it = 0;
    }
}

std::vector<std::uint8_t> ZpEncoder::finish() {
    // Any value in [low, low + width) decodes right; the decoder reads one
    // bits past the end, so the top of the interval is written and the
    // stream padded with ones.
    const std::uint32_t width = 0x10000 - a_;
    low_ += width - 1;
    if (low_ >= 0x10000) carry();
    for (int i = 15; i >= 0; --i) emitBit((low_ >> i) & 1);
    while (curBits_ != 0) emitBit(1);
    // Trailing 0xFF bytes are implied by the decoder; a short run is dropped.
    for (int i = 0; i < 32 && !out_.empty() && out_.back() == 0xFF; ++i) out_.pop_back();
    std::vector<std::uint8_t> result;
    result.swap(out_);
    a_ = 0;
    low_ = 0;
    return result;
}

}  // namespace djvu
