/*
 * Writes a byte length in bytes or in 1024-step units. SizeText picks the unit by comparing with
 * powers of 1024, and RoundedRatioText rounds the quotient to hundredths using only integers.
 */
#include "viewer/shell/SizeText.h"

namespace viewer {

std::string RoundedRatioText(std::uint64_t numerator, std::uint64_t denominator,
                             std::string_view decimalSeparator) {
    // Work in hundredths. numerator * 100 cannot overflow for the lengths the
    // size rule accepts (below 2^50 * 100 < 2^64).
    const unsigned __int128 scaled = static_cast<unsigned __int128>(numerator) * 100u;
    // The quotient truncates; comparing twice the rest with the divisor decides the rounding
    // without fractions.
    unsigned __int128 hundredths = scaled / denominator;
    const unsigned __int128 rest = scaled % denominator;
    const unsigned __int128 twice = rest * 2u;
    // Ties go to the even digit: 1408 / 1024 is 137.5 hundredths, rounded up to 138 ("1,38"); 1152
    // / 1024 is 112.5, kept at 112.
    if (twice > denominator || (twice == denominator && (hundredths % 2u) == 1u)) ++hundredths;

    std::string text = std::to_string(static_cast<std::uint64_t>(hundredths / 100u));
    unsigned fraction = static_cast<unsigned>(hundredths % 100u);
    if (fraction != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + fraction / 10);
        // A zero second decimal is dropped: 1536 bytes make 150 hundredths, written "1,5".
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

std::optional<std::string> SizeText(std::uint64_t length, std::string_view decimalSeparator) {
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = kKilo * 1024;
    constexpr std::uint64_t kGiga = kMega * 1024;
    constexpr std::uint64_t kTera = kGiga * 1024;
    // Not 1024^5: the largest size with a unit stops a few bytes short of it.
    constexpr std::uint64_t kLimit = 1125899906842620ull;

    if (length < kKilo) return std::to_string(length) + " Байт";
    if (length < kMega) return RoundedRatioText(length, kKilo, decimalSeparator) + " Кбайт";
    if (length < kGiga) return RoundedRatioText(length, kMega, decimalSeparator) + " Мбайт";
    if (length < kTera) return RoundedRatioText(length, kGiga, decimalSeparator) + " Гбайт";
    if (length < kLimit) return RoundedRatioText(length, kTera, decimalSeparator) + " Тбайт";
    return std::nullopt;
}

}  // namespace viewer
