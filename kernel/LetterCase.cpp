#include "kernel/LetterCase.h"

#include "kernel/Utf8.h"

namespace kernel {

namespace {

// A run of capitals and the distance to their small letters. `Alternate`
// runs interleave the two: a capital, then its small letter, and so on.
enum class Run { Every, Alternate };
struct CasePairs {
    char32_t first;  // first capital
    char32_t last;   // last capital
    int delta;       // small = capital + delta
    Run run;
};

// Earlier rows win, so a letter whose case maps one way only (İ to i, ς to
// Σ) comes after the pair that owns the other letter.
constexpr CasePairs kPairs[] = {
    {0x41, 0x5A, 0x20, Run::Every},      // A..Z
    {0xC0, 0xD6, 0x20, Run::Every},      // À..Ö
    {0xD8, 0xDE, 0x20, Run::Every},      // Ø..Þ
    {0x100, 0x12E, 1, Run::Alternate},   // Ā..Į
    {0x130, 0x130, 0x69 - 0x130, Run::Every},  // İ lower-cases to i
    {0x132, 0x136, 1, Run::Alternate},   // Ĳ..Ķ
    {0x139, 0x147, 1, Run::Alternate},   // Ĺ..Ň
    {0x14A, 0x176, 1, Run::Alternate},   // Ŋ..Ŷ
    {0x178, 0x178, 0xFF - 0x178, Run::Every},  // Ÿ
    {0x179, 0x17D, 1, Run::Alternate},   // Ź..Ž
    {0x386, 0x386, 0x26, Run::Every},    // Ά
    {0x388, 0x38A, 0x25, Run::Every},    // Έ..Ί
    {0x38C, 0x38C, 0x40, Run::Every},    // Ό
    {0x38E, 0x38F, 0x3F, Run::Every},    // Ύ, Ώ
    {0x391, 0x3A1, 0x20, Run::Every},    // Α..Ρ
    {0x3A3, 0x3AB, 0x20, Run::Every},    // Σ..Ϋ
    {0x3A3, 0x3A3, 0x1F, Run::Every},    // final sigma upper-cases to Σ
    {0x400, 0x40F, 0x50, Run::Every},    // Ѐ..Џ
    {0x410, 0x42F, 0x20, Run::Every},    // А..Я
    {0x460, 0x480, 1, Run::Alternate},   // Ѡ..Ҁ
    {0x48A, 0x4BE, 1, Run::Alternate},   // Ҋ..Ҿ
    {0x4C0, 0x4C0, 0xF, Run::Every},     // Ӏ
    {0x4C1, 0x4CD, 1, Run::Alternate},   // Ӂ..Ӎ
    {0x4D0, 0x52E, 1, Run::Alternate},   // Ӑ..Ԯ
};

bool IsCapitalOf(const CasePairs& p, long c) {
    return c >= static_cast<long>(p.first) && c <= static_cast<long>(p.last) &&
           (p.run == Run::Every || (c - p.first) % 2 == 0);
}

template <class Map>
std::string MapText(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = NextUtf8(text, i);
        if (step.valid)
            AppendUtf8(out, map(step.value));
        else
            out += text[i];
        i += step.length;
    }
    return out;
}

}  // namespace

char32_t ToLower(char32_t c) {
    for (const CasePairs& p : kPairs)
        if (IsCapitalOf(p, c)) return static_cast<char32_t>(static_cast<long>(c) + p.delta);
    return c;
}

char32_t ToUpper(char32_t c) {
    for (const CasePairs& p : kPairs)
        if (IsCapitalOf(p, static_cast<long>(c) - p.delta)) return static_cast<char32_t>(static_cast<long>(c) - p.delta);
    return c;
}

char32_t FoldCase(char32_t c) {
    // ASCII folds to its small letters alone; the table is for the rest.
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    return ToLower(ToUpper(c));
}

std::string ToUpper(std::string_view text) { return MapText(text, [](char32_t c) { return ToUpper(c); }); }
std::string ToLower(std::string_view text) { return MapText(text, [](char32_t c) { return ToLower(c); }); }
std::string FoldCase(std::string_view text) {
    // Names are mostly ASCII: those bytes fold in place, and the table is
    // consulted from the first byte outside ASCII on.
    std::string out(text);
    std::size_t i = 0;
    for (; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 0x80) break;
        if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 0x20);
    }
    if (i == out.size()) return out;
    out.resize(i);
    out += MapText(text.substr(i), [](char32_t c) { return FoldCase(c); });
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return FoldCase(a) == FoldCase(b);
}

bool LessIgnoreCase(std::string_view a, std::string_view b) {
    const std::string fa = FoldCase(a);
    const std::string fb = FoldCase(b);
    if (fa != fb) return fa < fb;
    return a < b;
}

}  // namespace kernel
