/*
 * Checks the UTF-8 layer: decoding one sequence, stepping through text, encoding, validating and
 * repairing whole texts, and counting and cutting by character. DecodeUtf8 returns the length of
 * the sequence it accepted and writes the value, and a length of zero means refused. NextUtf8
 * always reports a step of at least one byte. A refusal there becomes a one-byte U+FFFD step
 * marked invalid, which lets a caller walk any bytes. AppendUtf8 is checked against DecodeUtf8 so
 * that the encoder and decoder agree. The counting helpers look at lead bytes only, so they give
 * answers even for invalid text.
 */
#include "kernel/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kernel {
namespace {

TEST(Utf8, DecodesOnlyValidShortestFormSequences) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t length;  // 0: refused
        char32_t value;
    };
    // Only the shortest encoding of a scalar value is accepted. Overlong forms, encoded
    // surrogates, values above U+10FFFF, five-byte leads, truncated sequences and leads followed
    // by a non-continuation byte all share the expectation of length zero.
    const Case cases[] = {
        {"ASCII", "A", 1, U'A'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"Cyrillic", "\xD0\xAF", 2, U'Я'},
        {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
        {"highest scalar value", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"lone continuation byte", "\x80", 0, 0},
        {"overlong two bytes", "\xC0\xAF", 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0, 0},
        {"encoded surrogate", "\xED\xA0\x80", 0, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"bad continuation", "\xD0" "A", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Reset before every call so an accepted case cannot pass on a value left over from the
        // previous one.
        char32_t value = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, 0, value), c.length) << c.what;
        // The value is compared only on success, because the test makes no claim about what a
        // refusal writes.
        if (c.length != 0) {
            EXPECT_EQ(value, c.value) << c.what;
        }
    }
}

TEST(Utf8, StepsOverABadByteAsOneReplacementCharacter) {
    struct Case {
        std::string bytes;
        std::size_t at;
        Utf8Step step;
    };
    // A truncated sequence is skipped one byte at a time, not as a whole fragment, so each of its
    // bytes becomes its own replacement. The case starting at index 1 shows that decoding begins
    // at the given offset.
    const Case cases[] = {
        {"a\xD0\xAF", 1, {U'Я', 2, true}},
        {"\xE2\x82", 0, {kReplacementCharacter, 1, false}},
        {"\xE2\x82", 1, {kReplacementCharacter, 1, false}},
        {"\xFF", 0, {kReplacementCharacter, 1, false}},
    };
    for (const Case& c : cases) {
        const Utf8Step step = NextUtf8(c.bytes, c.at);
        EXPECT_EQ(step.value, c.step.value) << c.bytes;
        EXPECT_EQ(step.length, c.step.length) << c.bytes;
        EXPECT_EQ(step.valid, c.step.valid) << c.bytes;
    }
}

TEST(Utf8, EncodesScalarValuesAndReplacesEverythingElse) {
    struct Case {
        char32_t value;
        std::string bytes;
    };
    // Surrogates and values above U+10FFFF are not scalar values, so AppendUtf8 writes the
    // three-byte replacement for them instead of failing.
    const Case cases[] = {
        {U'A', "A"},
        {0x7FF, "\xDF\xBF"},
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
        // Replaced values skip the round trip, since decoding the replacement gives U+FFFD and not
        // the original value.
        if (c.bytes != kReplacementUtf8) {
            // The decoder must consume exactly the bytes that were written, so the encoder and
            // decoder agree on length as well as value.
            EXPECT_EQ(DecodeUtf8(out, 0, back), out.size());
            EXPECT_EQ(back, c.value);
        }
    }
}

TEST(Utf8, ValidatesAndRepairsWholeTexts) {
    struct Case {
        std::string text;
        bool valid;
        std::string repaired;  // each bad byte as "?"
    };
    // Repair swaps each byte that cannot start a valid sequence for the given text. An overlong
    // two-byte form therefore becomes two marks, while a valid three-byte character before a
    // truncated tail is kept intact.
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xD0\x9F\xD1\x80\xD0\xB8", true, "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"a\xC3", false, "a?"},
        {"a\xC3(b", false, "a?(b"},
        {"\xED\xA0\x80z", false, "???z"},
        {"\xE2\x82\xAC\xE2\x82", false, "\xE2\x82\xAC??"},
        {"\xD0\x9F\xF0\x9F\x98\x80", true, "\xD0\x9F\xF0\x9F\x98\x80"},
        {"\xC0\x80", false, "??"},                  // overlong
        {"\xE0\x80\x80", false, "???"},            // overlong
        {"\xF4\x90\x80\x80", false, "????"},      // above U+10FFFF
        {"\x80", false, "?"},                        // stray continuation
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(ReplaceInvalidUtf8(c.text, "?"), c.repaired) << c.text;
    }
    // With no replacement argument, the UTF-8 bytes of U+FFFD are used.
    EXPECT_EQ(ReplaceInvalidUtf8("x\xFF"), "x\xEF\xBF\xBD");
}

TEST(Utf8, CountsAndCutsCharactersByTheirLeadBytes) {
    struct Case {
        std::string text;
        std::size_t characters;
        std::size_t prefixOfTwo;    // bytes of the first two characters
        std::size_t startBefore3;   // Utf8CharacterStart(text, 3)
    };
    // Utf8CharacterStart moves a byte index back to the lead byte of the character that contains
    // it. In the three-byte-plus-a case, index 3 is already the 'a' and stays 3. In the four-byte
    // case, index 3 is the last continuation byte and goes back to 0. Continuation bytes alone
    // count as zero characters, so the prefix of two runs to the end.
    const Case cases[] = {
        {"abcd", 4, 2, 3},
        {"Пр", 2, 4, 2},                            // 3 is inside "р"
        {"\xE2\x82\xAC" "a", 2, 4, 3},
        {"\xF0\x9F\x98\x80", 1, 4, 0},
        {"a", 1, 1, 1},                            // past the end: the size
        {"", 0, 0, 0},
        {"\x80\x80\x80\x80", 0, 4, 0},          // no lead byte at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountUtf8Characters(c.text), c.characters) << c.text;
        EXPECT_EQ(Utf8PrefixBytes(c.text, 2), c.prefixOfTwo) << c.text;
        EXPECT_EQ(Utf8CharacterStart(c.text, 3), c.startBefore3) << c.text;
    }
}

}  // namespace
}  // namespace kernel
