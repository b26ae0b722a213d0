/*
 * Checks the UTF-8 decoder and encoder on their own. DecodeUtf8 returns the length of the one
 * sequence it reads at an offset and writes its value, or returns 0 for anything that is not a
 * shortest-form encoding of a scalar value. AppendUtf8 writes a value's bytes, or U+FFFD's bytes
 * for surrogates and values past U+10FFFF.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf8, DecodesOnlyValidShortestFormSequences) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t length;  // 0: refused
        char32_t value;
    };
    const Case cases[] = {
        {"ASCII", "A", 1, U'A'},
        {"Cyrillic", "\xD0\xAF", 2, U'Я'},
        {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
        {"lone continuation byte", "\x80", 0, 0},
        {"overlong two bytes", "\xC0\xAF", 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
        {"encoded surrogate", "\xED\xA0\x80", 0, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"bad continuation", "\xD0" "A", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t value = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, 0, value), c.length) << c.what;
        // value is compared only when a length is expected; refused cases make no demand on it.
        if (c.length != 0) EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST(Utf8, EncodesScalarValuesAndReplacesEverythingElse) {
    struct Case {
        char32_t value;
        std::string bytes;
    };
    const Case cases[] = {
        {U'A', "A"},
        {U'Я', "\xD0\xAF"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendUtf8(out, c.value);
        EXPECT_EQ(out, c.bytes) << std::hex << static_cast<std::uint32_t>(c.value);
        char32_t back = 0;
        // A replaced value cannot round-trip, because decoding gives U+FFFD rather than the
        // original. So only the other values are decoded back, and each must consume all its
        // bytes.
        if (c.bytes != "\xEF\xBF\xBD") {
            EXPECT_EQ(DecodeUtf8(out, 0, back), out.size());
            EXPECT_EQ(back, c.value);
        }
    }
}

}  // namespace
}  // namespace platform
