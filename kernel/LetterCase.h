#pragma once
// Letter case for the alphabets names and texts here use: Latin (ASCII,
// Latin-1, Latin Extended-A), Greek and Cyrillic (with its extensions).
// One table of capital/small pairs serves upper case, lower case and
// case-insensitive comparison. Texts are UTF-8; bytes that are not valid
// UTF-8 are kept as they are.

#include <string>
#include <string_view>

namespace kernel {

char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
// The form two letters share when they differ only in case (the small form
// of the capital: final sigma and sigma fold alike).
char32_t FoldCase(char32_t c);

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
std::string FoldCase(std::string_view text);

// Equal without regard to letter case (compares FoldCase of both).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Orders without regard to case; texts equal that way are ordered by their
// bytes, so the order is total and fixed.
bool LessIgnoreCase(std::string_view a, std::string_view b);

}  // namespace kernel
