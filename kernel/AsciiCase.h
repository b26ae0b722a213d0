#pragma once
// Letter case of the 26 ASCII letters only, for names that the system
// compares that way (registry keys, member names, file endings, drive
// letters). Works on char and char16_t alike; other characters are kept.

#include <concepts>
#include <string>
#include <string_view>

namespace kernel {

template <class C>
concept CodeUnit = std::same_as<C, char> || std::same_as<C, char16_t> || std::same_as<C, char32_t> ||
                   std::same_as<C, wchar_t>;

template <CodeUnit Char>
constexpr bool IsAsciiLetter(Char c) {
    return (c >= Char('a') && c <= Char('z')) || (c >= Char('A') && c <= Char('Z'));
}

template <CodeUnit Char>
constexpr bool IsAsciiDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

template <CodeUnit Char>
constexpr Char AsciiUpper(Char c) {
    return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <CodeUnit Char>
constexpr Char AsciiLower(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

inline std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

template <CodeUnit Char>
constexpr bool EqualsIgnoreAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    return EqualsIgnoreAsciiCase<char>(a, b);
}

constexpr bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoreAsciiCase<char16_t>(a, b);
}

// The value of a hexadecimal digit, or -1.
template <CodeUnit Char>
constexpr int HexDigitValue(Char c) {
    if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
    if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
    return -1;
}

}  // namespace kernel
