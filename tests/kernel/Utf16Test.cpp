/*
 * Checks the UTF-16 helpers: converting to and from UTF-8 in both directions, the two BadText
 * policies for malformed input, building 16-bit units from raw bytes in a chosen byte order, and
 * the compile-time surrogate tests. Under Replace each bad piece becomes U+FFFD. Under Refuse the
 * same input gives a result that tests false, so one table covers both policies. Valid text must
 * come back unchanged after a round trip under Refuse.
 */
#include "kernel/Utf16.h"

#include <gtest/gtest.h>

namespace kernel {
namespace {

TEST(Utf16, ConvertsBothWays) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"Привет", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, u'\0'), std::string(1, '\0')},
    };
    // Each case runs in both directions, so the pair must convert to each other exactly; a single
    // zero unit and a single zero byte must behave like any other character.
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8, BadText::Refuse), c.wide);
        EXPECT_EQ(Utf16ToUtf8(c.wide, BadText::Refuse), c.utf8);
    }
}

TEST(Utf16, BadTextIsReplacedOrRefused) {
    struct Case {
        std::string utf8;
        std::u16string replaced;
    };
    // The expected results hold one U+FFFD for each byte at which no valid character starts, not
    // one per broken sequence: three bad bytes give three replacements.
    const Case utf8Cases[] = {
        {"a\xC3(", u"a\uFFFD("},
        {"\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz"},
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : utf8Cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8, BadText::Replace), c.replaced) << c.utf8;
        EXPECT_FALSE(Utf8ToUtf16(c.utf8, BadText::Refuse)) << c.utf8;
    }
    struct WideCase {
        std::u16string wide;
        std::string replaced;
    };
    // On the UTF-16 side, a high surrogate with no low one after it, or a low one with no high one
    // before it, becomes one U+FFFD. In the third case the first high unit is unpaired, and the
    // next two pair into U+10000.
    const WideCase wideCases[] = {
        {std::u16string{u'a', 0xD800, u'b'}, "a\xEF\xBF\xBD" "b"},
        {std::u16string{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string{0xD800, 0xD800, 0xDC00}, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {std::u16string{0xD83D}, "\xEF\xBF\xBD"},
    };
    for (const WideCase& c : wideCases) {
        EXPECT_EQ(Utf16ToUtf8(c.wide, BadText::Replace), c.replaced);
        EXPECT_FALSE(Utf16ToUtf8(c.wide, BadText::Refuse));
    }
}

TEST(Utf16, ReadsUnitsInEitherByteOrder) {
    struct Case {
        std::string bytes;
        ByteOrder order;
        std::u16string units;
    };
    // Units are built from byte pairs in the chosen order: bytes 0x2F then 0x04 give 0x042F in
    // little endian, and the reversed pair gives the same unit in big endian.
    const Case cases[] = {
        {std::string("A\0\x2F\x04", 4), ByteOrder::LittleEndian, u"AЯ"},
        {std::string("\0A\x04\x2F", 4), ByteOrder::BigEndian, u"AЯ"},
        {std::string("A\0B", 3), ByteOrder::LittleEndian, u"A"},  // odd byte dropped
        {"", ByteOrder::BigEndian, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16Units(c.bytes, c.order), c.units);
}

TEST(Utf16, TellsAndCombinesSurrogates) {
    static_assert(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF) && !IsHighSurrogate(0xDC00));
    static_assert(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF) && !IsLowSurrogate(0xDBFF) && !IsLowSurrogate(0xE000));
    // Worked through the standard formula: ((0xD83D - 0xD800) << 10) + (0xDE00 - 0xDC00) + 0x10000
    // = 0xF400 + 0x200 + 0x10000 = 0x1F600.
    static_assert(CombineSurrogates(0xD83D, 0xDE00) == 0x1F600);
    static_assert(CombineSurrogates(0xD800, 0xDC00) == 0x10000 && CombineSurrogates(0xDBFF, 0xDFFF) == 0x10FFFF);
}

}  // namespace
}  // namespace kernel
