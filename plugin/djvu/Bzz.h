// BZZ: block-sorting compression coded through the ZP coder, used for the
// directory, outline, text, annotations and the blit colour list.
#pragma once

#include <cstdint>
#include <vector>

namespace djvu {

// Decodes a whole BZZ stream. Throws DecodeError on malformed data.
std::vector<std::uint8_t> bzzDecode(const std::uint8_t* data, std::size_t size);

namespace bzz {
constexpr int kContexts = 260;
}

}  // namespace djvu
