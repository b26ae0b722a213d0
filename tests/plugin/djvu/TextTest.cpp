/*
 * Tests the hidden text layer. They cover the encodeText/parseText round trip, hand-built zone
 * records that pin down how relative coordinates decode, search with case folding and whole-word
 * matching, text read from an encoded page with and without compression, and rejection of
 * truncated or corrupted records.
 */
#include <gtest/gtest.h>

#include "plugin/djvu/Bzz.h"
#include "plugin/djvu/Text.h"
#include "tests/plugin/djvu/TestDocuments.h"

namespace djvu {
namespace {

using namespace testing;

// Two lines of words with their boxes (origin bottom-left).
TextLayer sampleLayer() {
    // Page size 300x200; each box is {left, bottom, right, top}, as the line box checked in the
    // first test shows.
    return buildTextLayer({{{"Hello", {10, 100, 60, 120}}, {"wide", {70, 98, 110, 120}}, {"World!", {120, 100, 180, 121}}},
                           {{"Привет", {10, 60, 80, 80}}, {"мир", {90, 60, 130, 80}}, {"helloworld", {140, 60, 230, 80}}}},
                          300, 200);
}

TEST(Text, ZonesRoundTripWithAbsoluteBoxes) {
    const TextLayer in = sampleLayer();
    const auto raw = encodeText(in);
    const TextLayer out = parseText(raw.data(), raw.size());
    // Words are joined by single spaces, and every line, the last one too, ends with a newline.
    EXPECT_EQ(out.text, "Hello wide World!\nПривет мир helloworld\n");
    ASSERT_EQ(out.zones.size(), 1u);
    const auto words = out.words();
    const auto expected = in.words();
    ASSERT_EQ(words.size(), 6u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i]->box, expected[i]->box) << i;
        EXPECT_EQ(words[i]->textStart, expected[i]->textStart) << i;
        EXPECT_EQ(words[i]->textLength, expected[i]->textLength) << i;
    }
    // A line's box is the union of its word boxes: left 10 and right 230 from its outer words,
    // bottom 60 and top 80 shared by all three.
    EXPECT_EQ(out.zones[0].children[1].box, (PageRect{10, 60, 230, 80}));
}

TEST(Text, ZoneRecordsFollowTheRelativeRules) {
    // Hand-made records: page, a line as first child, two words.
    std::vector<std::uint8_t> d;
    // A 24-bit text length comes first, then the text bytes, then a single byte of 1 before the
    // zone records.
    putBE24(d, 6);
    for (char c : std::string("ab cd\n")) d.push_back(static_cast<std::uint8_t>(c));
    d.push_back(1);
    // Record layout: type byte, four 16-bit values biased by 0x8000 so negative offsets fit, a
    // fifth 16-bit value written as zero, a 24-bit text length and a 24-bit child count.
    auto zone = [&](int type, int x, int y, int w, int h, int len, int children) {
        d.push_back(static_cast<std::uint8_t>(type));
        for (int v : {x, y, w, h}) putBE16(d, static_cast<std::uint32_t>(v + 0x8000));
        putBE16(d, 0x8000);
        putBE24(d, static_cast<std::uint32_t>(len));
        putBE24(d, static_cast<std::uint32_t>(children));
    };
    zone(1, 0, 0, 100, 50, 6, 1);   // page 0..100 x 0..50
    zone(5, 5, 10, 80, 20, 6, 2);   // line: top-left 10 below the page top: y 20..40
    zone(6, 0, 0, 30, 20, 3, 0);    // first word: at the line's top-left: 5..35, 20..40
    zone(6, 7, 2, 20, 15, 3, 0);    // next word: 7 right of the previous, bottom 2 up: 42..62, 22..37
    const TextLayer t = parseText(d.data(), d.size());
    const auto words = t.words();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0]->box, (PageRect{5, 20, 35, 40}));
    EXPECT_EQ(words[1]->box, (PageRect{42, 22, 62, 37}));
    // The first word's length of 3 covers "ab ", so the second word starts at byte 3.
    EXPECT_EQ(words[1]->textStart, 3u);
}

TEST(Text, SearchFindsRectangles) {
    const TextLayer t = sampleLayer();
    struct Case {
        const char* needle;
        bool matchCase;
        bool wholeWords;
        std::vector<std::vector<PageRect>> rects;  // per match
    };
    // Without matchCase, "hello" also hits inside "helloworld", and wholeWords drops that hit; a
    // match that crosses words yields one rectangle per word in order.
    const Case cases[] = {
        {"hello", false, false, {{{10, 100, 60, 120}}, {{140, 60, 230, 80}}}},
        {"hello", true, false, {{{140, 60, 230, 80}}}},
        {"hello", false, true, {{{10, 100, 60, 120}}}},
        {"world! привет", false, false, {{{120, 100, 180, 121}, {10, 60, 80, 80}}}},  // across a line end
        {"ПРИВЕТ", false, true, {{{10, 60, 80, 80}}}},
        {"ПРИВЕТ", true, false, {}},
        {"wide world", false, true, {{{70, 98, 110, 120}, {120, 100, 180, 121}}}},
        {"orl", false, true, {}},
        {"", false, false, {}},
    };
    for (const Case& c : cases) {
        const auto matches = t.search(c.needle, c.matchCase, c.wholeWords);
        ASSERT_EQ(matches.size(), c.rects.size()) << c.needle << " case=" << c.matchCase << " whole=" << c.wholeWords;
        for (std::size_t i = 0; i < matches.size(); ++i) EXPECT_EQ(matches[i].rects, c.rects[i]) << c.needle;
    }
    // start and length are byte offsets into t.text.
    const auto m = t.search("wide", false, false);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(t.text.substr(m[0].start, m[0].length), "wide");
}

// Case folding covers Latin Extended-A and Greek as well as ASCII, Latin-1
// and Cyrillic; a byte that is not UTF-8 matches only itself, never the
// Latin-1 letter of the same number.
TEST(Text, SearchFoldsEveryAlphabetAndKeepsStrayBytesApart) {
    TextLayer t;
    // The lone \xC0 is not a valid UTF-8 sequence.
    t.text = "Łódź Ελλάδα \xC0x";
    struct Case {
        const char* needle;
        std::size_t matches;
    };
    const Case cases[] = {
        {"łÓDŹ", 1},
        {"ΕΛΛΆΔΑ", 1},
        {"\xC3\x80x", 0},  // "Àx"
        {"\xC0x", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(t.search(c.needle, false, false).size(), c.matches) << c.needle;
}

TEST(Text, PageTextFromDocument) {
    PageSpec spec = bilevelPage(300, 200, 5);
    spec.text = sampleLayer();
    // Covers both the compressed and the plain text chunk.
    for (bool compress : {true, false}) {
        spec.compressText = compress;
        auto doc = Document::open(encodePage(spec));
        auto page = doc->page(0);
        ASSERT_TRUE(page.ok());
        auto text = (*page)->text();
        ASSERT_TRUE(text.ok()) << text.error().describe();
        EXPECT_EQ(text->text, spec.text->text);
        // at() throws if there is no match, so a missing match fails the test instead of reading
        // out of range.
        EXPECT_EQ(text->search("мир", false, true).at(0).rects.at(0), (PageRect{90, 60, 130, 80}));
    }
    auto plain = Document::open(encodePage(bilevelPage(30, 30, 1)));
    // A page without text still yields an ok result holding an empty layer.
    EXPECT_TRUE((*(*plain->page(0))->text()).empty());
}

TEST(Text, MalformedTextIsRejected) {
    const auto raw = encodeText(sampleLayer());
    // Cuts of 1 byte, 10 bytes and all but the last 5 bytes must each throw.
    for (std::size_t cut : {std::size_t(1), std::size_t(10), raw.size() - 5}) {
        EXPECT_THROW(parseText(raw.data(), cut), DecodeError) << cut;
    }
    auto badType = raw;
    // 3 bytes of length, then the text, then the byte of 1: the index lands on the first zone's
    // type byte.
    badType[3 + sampleLayer().text.size() + 1] = 9;
    EXPECT_THROW(parseText(badType.data(), badType.size()), DecodeError);
    // A child count far beyond the data.
    auto many = raw;
    const std::size_t first = 3 + sampleLayer().text.size() + 1;
    // Type byte (1) plus five 16-bit fields (10) plus the 24-bit length (3) gives 14, the high
    // byte of the child count, so the count becomes at least 0xFF0000.
    many[first + 14] = 0xFF;
    EXPECT_THROW(parseText(many.data(), many.size()), DecodeError);
}

}  // namespace
}  // namespace djvu
