/*
 * Checks the ASCII-only helpers: upper and lower case of whole strings, name comparison that
 * ignores case, and hex digit values. Only the ASCII letters and digits are ever changed or
 * matched, and every other byte or code unit is left as it is.
 */
#include "kernel/AsciiCase.h"

#include <gtest/gtest.h>

namespace kernel {
namespace {

TEST(AsciiCase, ChangesOnlyTheAsciiLetters) {
    struct Case {
        std::string text, upper, lower;
    };
    const Case cases[] = {
        {"Software\\Classes", "SOFTWARE\\CLASSES", "software\\classes"},
        {"@[`{", "@[`{", "@[`{"},        // the neighbours of the letter ranges
        {"\xD0\xB0\xC3\xA9", "\xD0\xB0\xC3\xA9", "\xD0\xB0\xC3\xA9"},  // а, é untouched
        {"", "", ""},
    };
    // Each row checks both directions on the same text, so an empty string and bytes above ASCII
    // must come back unchanged from either call.
    for (const Case& c : cases) {
        EXPECT_EQ(AsciiUpper(c.text), c.upper);
        EXPECT_EQ(AsciiLower(c.text), c.lower);
    }
    // These run at compile time, so the helpers are constexpr and also take single char16_t and
    // char values.
    static_assert(AsciiUpper(u'q') == u'Q' && AsciiLower(u'Q') == u'q' && AsciiUpper(u'\u0444') == u'\u0444');
    static_assert(IsAsciiLetter('z') && !IsAsciiLetter('{') && !IsAsciiLetter('@'));
}

TEST(AsciiCase, ComparesNamesIgnoringAsciiCase) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT", "hkey_classes_root", true},
        {"Src", "SRC", true},
        {"ab", "abc", false},
        {"\xD0\x90", "\xD0\xB0", false},  // А and а differ here
        {"", "", true},
    };
    // Length counts, so a prefix is not equal to the longer name, while two empty names are.
    for (const Case& c : cases) EXPECT_EQ(EqualsIgnoreAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_TRUE(EqualsIgnoreAsciiCase(u"AutoSize", u"AUTOSIZE"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(u"\u0421", u"C"));  // Cyrillic С is not Latin C
}

TEST(AsciiCase, ReadsHexDigits) {
    struct Case {
        char c;
        int value;
    };
    // The characters just outside '0'-'9', 'a'-'f' and 'A'-'F' all give -1.
    const Case cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1}, {'G', -1},
                          {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}};
    for (const Case& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.value) << c.c;
}

}  // namespace
}  // namespace kernel
