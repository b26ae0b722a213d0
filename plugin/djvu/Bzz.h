// BZZ: block-sorting compression coded through the ZP coder, used for the
// directory, outline, text, annotations and the blit colour list.
#pragma once

#include <cstdint>
#include <vector>

namespace djvu {

// Decodes a whole BZZ stream. Throws DecodeError on malformed data.
std::vector<std::uint8_t> decodeBzz(const std::uint8_t* data, std::size_t size);

namespace bzz {
constexpr int kContexts = 260;

// The adaptive move-to-front list of a block: a decoded rank names a byte,
// and the byte then moves up by an estimate of how often its rank recurs.
// Decoder and encoder share it so that they always agree on the order.
class MoveToFront {
public:
    explicit MoveToFront(int fshift) : fshift_(fshift) {
        for (int j = 0; j < 256; ++j) order_[j] = static_cast<std::uint8_t>(j);
    }

    std::uint8_t at(int rank) const { return order_[rank]; }
    int rankOf(std::uint8_t value) const {
        int r = 0;
        while (order_[r] != value) ++r;
        return r;
    }

    // Moves the byte found at `rank` to its new place.
    void promote(int rank) {
        const std::uint8_t value = order_[rank];
        fadd_ += fadd_ >> fshift_;
        if (fadd_ > 0x10000000) {
            fadd_ >>= 24;
            for (auto& f : freq_) f >>= 24;
        }
        const std::uint32_t fc = fadd_ + (rank < 4 ? freq_[rank] : 0);
        int k = rank;
        for (; k > 3; --k) order_[k] = order_[k - 1];
        for (; k > 0 && fc >= freq_[k - 1]; --k) {
            order_[k] = order_[k - 1];
            freq_[k] = freq_[k - 1];
        }
        order_[k] = value;
        freq_[k] = fc;
    }

private:
    int fshift_;
    std::uint8_t order_[256];
    std::uint32_t freq_[4] = {};
    std::uint32_t fadd_ = 4;
};
}  // namespace bzz

}  // namespace djvu
