/*
 * Checks that parseAnnotations fills an Annotations value from annotation text: initial view
 * settings, hyperlink map areas, headers, footers and metadata, and damaged input. Each check
 * parses one string into a default Annotations and compares its fields with values worked out by
 * hand from that string.
 */
#include <gtest/gtest.h>

#include "plugin/djvu/Annotations.h"

namespace djvu {
namespace {

TEST(Annotations, InitialViewSettings) {
    struct Case {
        const char* text;
        std::optional<Colour> background;
        std::string zoom, mode, alignH, alignV;
    };
    // Row two shows that "default" in an align list leaves alignH empty. Row three holds only
    // values the parser turns down (zooms d0 and d1000, an unknown mode, a five-digit colour), so
    // every field stays unset. Row four shows a later zoom replacing an earlier one.
    const Case cases[] = {
        {"(background #FF8000) (zoom d300) (mode bw) (align left top)", Colour{255, 128, 0}, "d300", "bw", "left", "top"},
        {"(zoom stretch)(mode fore)(align default bottom)", std::nullopt, "stretch", "fore", "", "bottom"},
        {"(zoom d0) (zoom d1000) (mode purple) (background #12345)", std::nullopt, "", "", "", ""},
        {"(zoom one2one) (zoom page)", std::nullopt, "page", "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh Annotations for each case, so nothing carries over from the previous row.
        Annotations a;
        parseAnnotations(c.text, a);
        EXPECT_EQ(a.background, c.background) << c.text;
        EXPECT_EQ(a.zoom, c.zoom) << c.text;
        EXPECT_EQ(a.mode, c.mode) << c.text;
        EXPECT_EQ(a.alignH, c.alignH) << c.text;
        EXPECT_EQ(a.alignV, c.alignV) << c.text;
    }
}

TEST(Annotations, HyperlinkAreas) {
    Annotations a;
    parseAnnotations(
        "(maparea \"http://example.com/\" \"a link\" (rect 543 2859 408 183) (xor))\n"
        "(maparea (url \"#p0002\" \"_self\") \"say \\\"hi\\\" (now)\" (oval 1 2 3 4) (border #00FF00) (border_avis))\n"
        "(maparea \"\" \"Arrow\" (line 591 3207 1512 3138) (arrow) (width 3) (lineclr #FF0000) (none))\n"
        "(maparea \"#3\" \"\" (poly 0 0 10 0 10 10) (hilite #FFFF00))\n"
        "(maparea \"#3\" \"note\" (text 5 5 50 20) (backclr #FFFFFF) (textclr #000080) (pushpin))\n"
        "(maparea \"#1\" \"bad\" (rect 1 2 3))\n"
        "(maparea \"#1\" \"shadow\" (rect 1 2 3 4) (shadow_in 40) (opacity 70))\n",
        a);
    // Seven maparea lists go in but six come out. The sixth gives rect only three numbers and is
    // dropped, so the shadow area lands at index 5.
    ASSERT_EQ(a.areas.size(), 6u);
    EXPECT_EQ(a.areas[0].url, "http://example.com/");
    EXPECT_EQ(a.areas[0].comment, "a link");
    EXPECT_EQ(a.areas[0].coords, (std::vector<int>{543, 2859, 408, 183}));
    EXPECT_EQ(a.areas[0].border, "xor");
    EXPECT_EQ(a.areas[1].url, "#p0002");
    EXPECT_EQ(a.areas[1].target, "_self");
    // Escaped quotes and parentheses inside a quoted string stay as text and are not read as list
    // syntax.
    EXPECT_EQ(a.areas[1].comment, "say \"hi\" (now)");
    EXPECT_EQ(a.areas[1].shape, MapArea::Shape::Oval);
    EXPECT_EQ(a.areas[1].borderColour, (Colour{0, 255, 0}));
    EXPECT_TRUE(a.areas[1].borderAlwaysVisible);
    EXPECT_TRUE(a.areas[2].arrow);
    EXPECT_EQ(a.areas[2].lineWidth, 3);
    EXPECT_EQ(a.areas[2].lineColour, (Colour{255, 0, 0}));
    EXPECT_EQ(a.areas[2].url, "");
    EXPECT_EQ(a.areas[3].shape, MapArea::Shape::Poly);
    EXPECT_FALSE(a.areas[3].hilite);  // only rectangles take a highlight
    EXPECT_TRUE(a.areas[4].pushpin);
    EXPECT_EQ(a.areas[4].textColour, (Colour{0, 0, 0x80}));
    EXPECT_EQ(a.areas[5].border, "shadow_in");
    // A shadow_in thickness of 40 is expected to read back as 32.
    EXPECT_EQ(a.areas[5].shadowThickness, 32);
    EXPECT_EQ(a.areas[5].opacity, 70);
}

TEST(Annotations, HeadersMetadataAndGarbage) {
    Annotations a;
    parseAnnotations("(phead \"left::Title\" \"right::3\") (pfoot \"center::p\") (metadata (Author \"Я\") (Year \"2020\"))"
                     " (xmp \"<x/>\") junk ) ((( (mode color",
                     a);
    EXPECT_EQ(a.headers, (std::vector<std::string>{"left::Title", "right::3"}));
    EXPECT_EQ(a.footers, (std::vector<std::string>{"center::p"}));
    ASSERT_EQ(a.metadata.size(), 2u);
    EXPECT_EQ(a.metadata[0].second, "Я");
    EXPECT_EQ(a.mode, "");  // the unterminated list is dropped
    // Deep nesting and unterminated strings end the parse quietly.
    Annotations b;
    // Ten thousand open parentheses followed by an unterminated string must end the parse without
    // adding anything.
    parseAnnotations(std::string(10000, '(') + "\"abc", b);
    parseAnnotations("(maparea \"x", b);
    EXPECT_TRUE(b.areas.empty());
}

}  // namespace
}  // namespace djvu
