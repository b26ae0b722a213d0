/*
 * Tests the text pane's decoding. DecodeText turns a file's bytes into UTF-8 using a byte-order
 * mark, valid UTF-8, or otherwise a single-byte Windows code page. PaneText decodes a head of a
 * file that may have been cut short. RtfToText keeps only the body text of an RTF file, and
 * LooksLikeRtf recognises RTF by its opening bytes.
 */
#include "viewer/panes/PlainText.h"

#include <gtest/gtest.h>

namespace viewer::textpane {
namespace {

// One named input and its expected UTF-8 output, shared by the DecodeText and RtfToText tables.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// Invalid UTF-8, such as an overlong or truncated sequence, sends every byte to single-byte
// decoding rather than being partly read as UTF-8; a lone UTF-16 surrogate becomes the replacement
// character, and NUL bytes are dropped.
TEST(DecodeTextTest, EncodingsAsAWindowsTextFileMayHoldThem) {
    const Case cases[] = {
        {"ascii", "plain text\r\n", "plain text\r\n"},
        {"utf8 kept", "Привет", "Привет"},
        {"utf8 bom dropped", "\xEF\xBB\xBFok", "ok"},
        {"cp1251 read as Russian", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"cp1251 yo and numero", "\xA8\xB8\xB9", "Ёё№"},
        {"utf16le with bom", std::string("\xFF\xFEH\0\x1F\x04", 6), "HП"},
        {"utf16be with bom", std::string("\xFE\xFF\0H\x04\x1F", 6), "HП"},
        {"utf16 lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD"},
        {"nul bytes dropped", std::string("a\0b", 3), "ab"},
        {"overlong utf8 is not utf8", "\xC0\xAF", "АЇ"},
        {"truncated utf8 is not utf8", "ab\xD0", "abР"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeText(c.input), c.expected) << c.name;
}

// When cut is true, an incomplete trailing UTF-8 sequence or an odd trailing UTF-16 byte is
// dropped instead of making the text count as non-UTF-8. When cut is false, the same short ending
// sends the whole text to single-byte decoding.
TEST(PaneTextTest, TheHeadOfALongFileIsDecidedOnAWholeCharacter) {
    struct HeadCase {
        const char* name;
        std::string head;
        bool cut;
        std::string expected;
    };
    const HeadCase cases[] = {
        {"cut in a two-byte letter", "Привет\xD0", true, "Привет"},
        {"cut in a three-byte sign", "a\xE2\x82", true, "a"},
        {"cut in a four-byte sign", "a\xF0\x9F\x98", true, "a"},
        {"cut after a whole character", "Привет", true, "Привет"},
        {"a whole file ending short is not UTF-8", "ab\xD0", false, "abР"},
        {"a cut Windows text stays Windows text", "\xCF\xF0\xE8\xE2\xE5\xF2", true, "Привет"},
        {"a cut UTF-16 text drops its odd byte", std::string("\xFF\xFEH\0\x1F", 5), true, "H"},
        {"rich text gives its text", "{\\rtf1 one\\par two", true, "one\ntwo"},
        {"an empty head", "", true, ""},
    };
    for (const HeadCase& c : cases) EXPECT_EQ(PaneText(c.head, c.cut), c.expected) << c.name;
}

TEST(RtfToTextTest, BodyTextWithoutTablesAndControlWords) {
    const Case cases[] = {
        {"paragraphs and tabs", "{\\rtf1\\ansi one\\par two\\tab three\\par}", "one\ntwo\tthree"},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "При"},
        {"cp1252 bytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", "café"},
        {"cp1250 bytes", "{\\rtf1\\ansi\\ansicpg1250 \\'b3\\'f3d\\'9f}", "łódź"},
        {"unknown code page read as 1251", "{\\rtf1\\ansi\\ansicpg4242 \\'cf}", "П"},
        {"tables left out", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}Hi}", "Hi"},
        {"optional destinations left out", "{\\rtf1{\\*\\generator Writer 1.0;}A{\\*\\unknown x}B}", "AB"},
        {"unicode with fallback skipped", "{\\rtf1\\uc1 \\u1055?\\u1088?}", "Пр"},
        {"wider fallback", "{\\rtf1\\uc2 \\u1055??x}", "Пx"},
        {"negative unicode", "{\\rtf1 \\u-4064?}", "\xEF\x80\xA0"},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        {"escaped braces", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"delimiting blank eaten", "{\\rtf1\\b bold\\b0  plain}", "bold plain"},
        {"binary data skipped", "{\\rtf1 a\\bin3 xyzb}", "ab"},
        {"pictures skipped", "{\\rtf1 a{\\pict\\wmetafile8 0a0b0c}b}", "ab"},
        {"field result kept, instruction dropped",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
        {"unbalanced closing braces", "{\\rtf1 a}}}b", "ab"},
        {"unterminated", "{\\rtf1 a\\'c", "a"},
        {"dangling backslash", "{\\rtf1 a\\", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(RtfToText(c.input), c.expected) << c.name;
}

// A hundred thousand nested groups must be read without recursion exhausting the stack, and the
// text inside them is still kept.
TEST(RtfToTextTest, DeepNestingDoesNotExhaustTheStack) {
    std::string rtf = "{\\rtf1 ";
    rtf += std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
    EXPECT_EQ(RtfToText(rtf), "deep end");
    // Skipped destinations nested past the limit stay skipped.
    std::string skipped = "{\\rtf1 {\\fonttbl" + std::string(kMaxRtfDepth + 10, '{') + "x" +
                          std::string(kMaxRtfDepth + 10, '}') + "}shown}";
    // Groups nested beyond kMaxRtfDepth inside a skipped font table must not end the skip early,
    // so the x never shows.
    EXPECT_EQ(RtfToText(skipped), "shown");
}

TEST(RtfToTextTest, RecognisedByItsFirstBytes) {
    // Only an exact opening counts: a leading blank, or a prefix shorter than the full marker, is
    // rejected.
    EXPECT_TRUE(LooksLikeRtf("{\\rtf1\\ansi"));
    EXPECT_FALSE(LooksLikeRtf(" {\\rtf1"));
    EXPECT_FALSE(LooksLikeRtf("{\\rt"));
}

}  // namespace
}  // namespace viewer::textpane
