#pragma once

#include <cstdint>
#include <vector>

namespace djvu {

// Compresses bytes into a BZZ stream that decodeBzz restores. Blocks hold at
// most `blockSize` bytes.
std::vector<std::uint8_t> encodeBzz(const std::uint8_t* data, std::size_t size, std::size_t blockSize = 1 << 20);
inline std::vector<std::uint8_t> encodeBzz(const std::vector<std::uint8_t>& data) {
    return encodeBzz(data.data(), data.size());
}

}  // namespace djvu
