#pragma once

#include <cstdint>
#include <vector>

namespace djvu {

// Compresses bytes into a BZZ stream that bzzDecode restores. Blocks hold at
// most `blockSize` bytes.
std::vector<std::uint8_t> bzzEncode(const std::uint8_t* data, std::size_t size, std::size_t blockSize = 1 << 20);
inline std::vector<std::uint8_t> bzzEncode(const std::vector<std::uint8_t>& data) {
    return bzzEncode(data.data(), data.size());
}

}  // namespace djvu
