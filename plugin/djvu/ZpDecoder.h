// Adaptive binary arithmetic decoder (the ZP coder) shared by every coded
// layer. Contexts are one byte each, holding a state of the table in ZPTable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/djvu/Error.h"
#include "plugin/djvu/ZpTable.h"

namespace djvu {

using ZpContext = std::uint8_t;

class ZpDecoder {
public:
    ZpDecoder(const std::uint8_t* data, std::size_t size) : data_(data), end_(data + size) {
        code_ = static_cast<std::uint32_t>(nextBits(16));
        fence_ = code_ < 0x7FFF ? code_ : 0x7FFF;
    }

    // Decodes one bit with an adaptive context. The common case, the most
    // probable symbol with the interval staying below 0x8000, is a sum and
    // one comparison: then the interval bound needs no limiting (it only
    // applies at or above 0x8000), the context does not adapt and nothing is
    // renormalised. `fence_` is min(code, 0x7FFF), so one test covers both.
    int decode(ZpContext& ctx) {
        const unsigned k = ctx;
        const std::uint32_t z = a_ + zp::kP[k];
        if (z <= fence_) {
            a_ = z;
            return static_cast<int>(k & 1);
        }
        return decodeSlow(ctx, z);
    }

    // Decodes one context-free bit.
    int decodeRaw() {
        const std::uint32_t z = 0x8000 + ((3 * a_) >> 3);
        if (code_ >= z) {
            a_ = z;
            renormalise();
            return 0;
        }
        a_ = (a_ + 0x10000 - z) & 0xFFFF;
        code_ = (code_ + 0x10000 - z) & 0xFFFF;
        renormalise();
        return 1;
    }

    // The decoder for a tight loop: the interval and the fence live in
    // variables of the loop (registers), the rest of the state is reached
    // only on the rare slow path; written back when it goes out of scope.
    // The decoder itself must not be used while one of these is alive.
    class Local {
    public:
        explicit Local(ZpDecoder& zp) : zp_(zp), a_(zp.a_), code_(zp.code_), fence_(zp.fence_) {}
        Local(const Local&) = delete;
        Local& operator=(const Local&) = delete;
        ~Local() {
            zp_.a_ = a_;
            zp_.code_ = code_;
            zp_.fence_ = fence_;
        }

        int decode(ZpContext& ctx) {
            const unsigned k = ctx;
            const std::uint32_t z = a_ + zp::kP[k];
            if (z <= fence_) {
                a_ = z;
                return static_cast<int>(k & 1);
            }
            zp_.a_ = a_;
            zp_.code_ = code_;
            const int bit = zp_.decodeSlow(ctx, z);
            a_ = zp_.a_;
            code_ = zp_.code_;
            fence_ = zp_.fence_;
            return bit;
        }
        // True when `count` decisions in the context would all give 0 on
        // the fast path, and then takes them: the interval only grows on it,
        // so its last value staying under the fence covers every one.
        // Otherwise nothing is decoded.
        bool decodeZeros(const ZpContext& ctx, unsigned count) {
            const unsigned k = ctx;
            const std::uint32_t z = a_ + count * zp::kP[k];
            if ((k & 1) != 0 || z > fence_) return false;
            a_ = z;
            return true;
        }
        // As ZpDecoder::decodeRaw, which always renormalises.
        int decodeRaw() {
            const std::uint32_t z = 0x8000 + ((3 * a_) >> 3);
            int bit = 0;
            if (code_ >= z) {
                a_ = z;
            } else {
                a_ = (a_ + 0x10000 - z) & 0xFFFF;
                code_ = (code_ + 0x10000 - z) & 0xFFFF;
                bit = 1;
            }
            if (a_ >= 0x8000) {
                const unsigned n = static_cast<unsigned>(__builtin_clz(~(a_ << 16)));
                a_ = (a_ << n) & 0xFFFF;
                code_ = ((code_ << n) | static_cast<std::uint32_t>(zp_.nextBits(n))) & 0xFFFF;
            }
            fence_ = code_ < 0x7FFF ? code_ : 0x7FFF;
            return bit;
        }

    private:
        ZpDecoder& zp_;
        std::uint32_t a_;
        std::uint32_t code_;
        std::uint32_t fence_;
    };

    // Bytes consumed past the end of the data (each counting as 0xFF).
    std::size_t overrun() const { return overrun_; }
    // Bits of the data shifted into the code register so far, its 16 bits
    // of look-ahead and bytes read past the end included.
    std::size_t bitsRead() const { return (static_cast<std::size_t>(ptr_ - data_) + overrun_) * 8 - count_; }

private:
    [[gnu::noinline]] int decodeSlow(ZpContext& ctx, std::uint32_t z) {
        const unsigned k = ctx;
        const std::uint32_t d = 0x6000 + ((z + a_) >> 2);
        if (z > d) z = d;
        if (code_ >= z) {
            // Most probable symbol: the upper part of the interval.
            const int bit = static_cast<int>(k & 1);
            if (z >= 0x8000) {
                if (a_ >= zp::kM[k]) ctx = zp::kUp[k];
                a_ = z;
                renormalise();
            } else {
                a_ = z;
            }
            return bit;
        }
        const int bit = static_cast<int>(1 - (k & 1));
        a_ = (a_ + 0x10000 - z) & 0xFFFF;
        code_ = (code_ + 0x10000 - z) & 0xFFFF;
        ctx = zp::kDn[k];
        renormalise();
        return bit;
    }

    void renormalise() {
        if (a_ >= 0x8000) {
            // Number of leading one bits of the 16-bit A: that many doublings.
            const unsigned n = static_cast<unsigned>(__builtin_clz(~(a_ << 16)));
            a_ = (a_ << n) & 0xFFFF;
            code_ = ((code_ << n) | static_cast<std::uint32_t>(nextBits(n))) & 0xFFFF;
        }
        fence_ = code_ < 0x7FFF ? code_ : 0x7FFF;
    }

    std::uint64_t nextBits(unsigned n) {
        while (count_ < n) refill();
        count_ -= n;
        return (window_ >> count_) & ((1ull << n) - 1);
    }

    void refill() {
        // Keeps at most 56 bits so one more byte always fits.
        while (count_ <= 48) {
            std::uint32_t byte;
            if (ptr_ < end_) {
                byte = *ptr_++;
            } else {
                byte = 0xFF;
                if (++overrun_ > limits::kZpOverrunBytes) fail("coded data ends too early");
            }
            window_ = (window_ << 8) | byte;
            count_ += 8;
        }
    }

    const std::uint8_t* data_;
    const std::uint8_t* ptr_ = data_;
    const std::uint8_t* end_;
    std::uint64_t window_ = 0;
    unsigned count_ = 0;
    std::size_t overrun_ = 0;
    std::uint32_t a_ = 0;
    std::uint32_t code_ = 0;
    std::uint32_t fence_ = 0;
};

}  // namespace djvu
