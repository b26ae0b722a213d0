#pragma once
// Text with given characters taken off both ends.

#include <string_view>

namespace kernel {

constexpr std::string_view Trim(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

}  // namespace kernel
