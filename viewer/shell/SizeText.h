#pragma once
// The size text of a file length: "1023 Байт", "1,5 Кбайт", "2 Мбайт".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

// The length in the largest unit below it, rounded to two decimals with ties
// to the even last digit, written with `decimalSeparator` and without
// trailing zeros. Empty for lengths of 1125899906842620 bytes and more, which
// have no unit (the caller keeps its previous text then).
std::optional<std::string> SizeText(std::uint64_t length, std::string_view decimalSeparator);

// A non-negative ratio numerator/denominator rounded to two decimals, ties to
// even, written without trailing zeros ("1,5", "2", "0,01"). Exact: no
// floating point is involved.
std::string RoundedRatioText(std::uint64_t numerator, std::uint64_t denominator,
                             std::string_view decimalSeparator);

}  // namespace viewer
