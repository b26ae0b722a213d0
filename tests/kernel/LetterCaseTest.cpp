#include "kernel/LetterCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kernel {
namespace {

// One row per letter pair or letter that has no partner.
TEST(LetterCase, MapsEachLetterOfTheTable) {
    struct Case {
        char32_t upper;
        char32_t lower;
        char32_t toUpperOfLower;  // ToUpper(lower)
        char32_t toLowerOfUpper;  // ToLower(upper)
    };
    const Case cases[] = {
        {U'A', U'a', U'A', U'a'},
        {U'Z', U'z', U'Z', U'z'},
        {U'@', U'@', U'@', U'@'},
        {U'[', U'[', U'[', U'['},
        {0xC0, 0xE0, 0xC0, 0xE0},      // À à
        {0xD7, 0xD7, 0xD7, 0xD7},      // × has no case
        {0xF7, 0xF7, 0xF7, 0xF7},      // ÷ has no case
        {0xDF, 0xDF, 0xDF, 0xDF},      // ß keeps its form
        {0x178, 0xFF, 0x178, 0xFF},    // Ÿ ÿ
        {0x100, 0x101, 0x100, 0x101},  // Ā ā
        {0x141, 0x142, 0x141, 0x142},  // Ł ł (odd capitals)
        {0x179, 0x17A, 0x179, 0x17A},  // Ź ź
        {0x17D, 0x17E, 0x17D, 0x17E},  // Ž ž
        {0x130, U'i', U'I', U'i'},     // İ lower-cases to i; i upper-cases to I
        {0x131, 0x131, 0x131, 0x131},  // ı stays
        {0x17F, 0x17F, 0x17F, 0x17F},  // ſ stays
        {0x386, 0x3AC, 0x386, 0x3AC},  // Ά ά
        {0x38F, 0x3CE, 0x38F, 0x3CE},  // Ώ ώ
        {0x391, 0x3B1, 0x391, 0x3B1},  // Α α
        {0x3A3, 0x3C3, 0x3A3, 0x3C3},  // Σ σ
        {0x3AB, 0x3CB, 0x3AB, 0x3CB},  // Ϋ ϋ
        {0x401, 0x451, 0x401, 0x451},  // Ё ё
        {0x410, 0x430, 0x410, 0x430},  // А а
        {0x42F, 0x44F, 0x42F, 0x44F},  // Я я
        {0x462, 0x463, 0x462, 0x463},  // Ѣ ѣ
        {0x490, 0x491, 0x490, 0x491},  // Ґ ґ
        {0x4C0, 0x4CF, 0x4C0, 0x4CF},  // Ӏ ӏ
        {0x4C1, 0x4C2, 0x4C1, 0x4C2},  // Ӂ ӂ
        {0x4D8, 0x4D9, 0x4D8, 0x4D9},  // Ә ә
        {0x4E2D, 0x4E2D, 0x4E2D, 0x4E2D},
    };
    for (const Case& c : cases) {
        const auto hex = std::hex;
        EXPECT_EQ(ToUpper(c.lower), c.toUpperOfLower) << hex << static_cast<std::uint32_t>(c.lower);
        EXPECT_EQ(ToLower(c.upper), c.toLowerOfUpper) << hex << static_cast<std::uint32_t>(c.upper);
        EXPECT_EQ(ToUpper(c.upper), c.upper) << hex << static_cast<std::uint32_t>(c.upper);
        EXPECT_EQ(FoldCase(c.upper), FoldCase(c.lower)) << hex << static_cast<std::uint32_t>(c.upper);
    }
    // Final sigma has a capital but is not the capital's small letter.
    EXPECT_EQ(ToUpper(char32_t{0x3C2}), char32_t{0x3A3});
    EXPECT_EQ(ToLower(char32_t{0x3C2}), char32_t{0x3C2});
    EXPECT_EQ(FoldCase(char32_t{0x3C2}), char32_t{0x3C3});
}

TEST(LetterCase, ConvertsTextsKeepingBadBytes) {
    struct Case {
        std::string text, upper, lower;
    };
    const Case cases[] = {
        {"c:\\temp\\a.txt", "C:\\TEMP\\A.TXT", "c:\\temp\\a.txt"},
        {"C:\\Папка\\Ёлка", "C:\\ПАПКА\\ЁЛКА", "c:\\папка\\ёлка"},
        {"Łódź", "ŁÓDŹ", "łódź"},
        {"Ελλάδα", "ΕΛΛΆΔΑ", "ελλάδα"},
        {"c:\\фото\\ёжик.jpg", "C:\\ФОТО\\ЁЖИК.JPG", "c:\\фото\\ёжик.jpg"},
        {"über café", "ÜBER CAFÉ", "über café"},
        {"αβγ ς", "ΑΒΓ Σ", "αβγ ς"},
        {"ÿ", "Ÿ", "ÿ"},
        {"ЄЇІЎ", "ЄЇІЎ", "єїіў"},
        {"ѢѲ", "ѢѲ", "ѣѳ"},
        {"日本", "日本", "日本"},
        {"a\xFF" "b\xC3", "A\xFF" "B\xC3", "a\xFF" "b\xC3"},  // bytes that are not UTF-8 stay
        {"\xD0", "\xD0", "\xD0"},                               // a cut sequence
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUpper(c.text), c.upper) << c.text;
        EXPECT_EQ(ToLower(c.text), c.lower) << c.text;
        EXPECT_EQ(FoldCase(c.upper), FoldCase(c.lower)) << c.text;
        EXPECT_EQ(FoldCase(FoldCase(c.text)), FoldCase(c.text)) << c.text;
        EXPECT_EQ(FoldCase(c.text), ToLower(ToUpper(c.text))) << c.text;
    }
}

TEST(LetterCase, ComparesWithoutRegardToCase) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"README.TXT", "readme.txt", true},
        {"Отчёт.DOC", "ОТЧЁТ.doc", true},
        {"Отчет.doc", "Отчёт.doc", false},
        {"ÀÉÎÕÜ×", "àéîõü×", true},
        {"ĀĆŁŃŽ", "āćłńž", true},
        {"ΑΒΓΔΩ", "αβγδω", true},
        {"ПАПКА", "папка", true},
        {"ЁЖ", "ёж", true},
        {"ÆØÅ", "æøå", true},
        {"ΟΔΟΣ", "οδος", true},
        {"ΟΔΟΣ", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},  // final sigma
        {"οδός", "ΟΔΌΣ", true},
        {"a", "b", false},
        {"ß", "SS", false},
        {"a\xFF", "A\xFF", true},
        {"a\xFF", "a\xFE", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    // Equal folded texts are ordered by their bytes, so the order is total.
    EXPECT_TRUE(LessIgnoreCase("A", "a"));
    EXPECT_FALSE(LessIgnoreCase("a", "A"));
    EXPECT_TRUE(LessIgnoreCase("apple", "Banana"));
    EXPECT_TRUE(LessIgnoreCase("_x", "a"));  // folded to small letters: '_' sorts before them
    std::vector<std::string> names = {"b", "A", "a", "B", "Я", "а", "c"};
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) { return LessIgnoreCase(x, y); });
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "B", "b", "c", "а", "Я"}));
}

}  // namespace
}  // namespace kernel
