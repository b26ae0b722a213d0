/*
 * Checks how a view's settings are changed by named properties and read back. Each test starts
 * from a fresh ViewSettings and changes it with ApplyPropertyText, or with ApplyProperty for typed
 * values. It then reads the settings back through QueryProperty, whose answer carries both text
 * and typed slots. The failing cases show the defaults, because a refused put leaves the settings
 * as they were: zoom "width", mode "COLOR", layout "single", VAlign "center", NavPane "none",
 * yes/no settings TRUE, MaxCacheSize 64 and DisplayGamma 2.2. Property names match whatever their
 * case, and several names share one setting, such as Mode and DisplayMode.
 */
#include "plugin/npdjvu/Properties.h"

#include <gtest/gtest.h>


using namespace npdjvu;

namespace {

// One put by text, and what the setting's answer reads afterwards.
struct TextCase {
    // The property name as sent; "ZOOM", "zoom" and "Zoom" all reach the same setting.
    const char* name;
    const char* value;
    // What ApplyPropertyText must return; false also means the setting kept its default, so the
    // answer shows that default.
    bool applied;
    const char* query;      // the property read back
    const char* answer;     // its text afterwards
};

// Lets gtest label each parameterised case as name=value instead of dumping the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name << "=" << c.value; }

class PropertyWords : public ::testing::TestWithParam<TextCase> {};

TEST_P(PropertyWords, TextSetsTheSettingOrIsIgnored) {
    const TextCase& c = GetParam();
    // A fresh settings object per case, so no earlier put leaks into this one's answer.
    ViewSettings settings;
    settings.page = 4;   // page 5, for relative page words
    EXPECT_EQ(ApplyPropertyText(settings, c.name, c.value), c.applied);
    auto answer = QueryProperty(settings, c.query);
    // An ASSERT, because the next line dereferences the answer and a nullopt would be undefined to
    // read.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->text, c.answer);
}

// The expected answers trace the rules. Zoom is held between 5 and 1600 (100000 becomes 1600, 1
// becomes 5), and zero or negative zoom is refused. From page 5, "+2" gives 7 and "-10" stops at
// 1, while a number past the document reads "last". Rotation is taken modulo 360, so -90 gives 270
// and 450 gives 90. MaxCacheSize is capped at 4096. An empty Keyboard value counts as yes, and one
// bad pair in a Flags list refuses the whole put.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, PropertyWords,
    ::testing::Values(
        // Zoom: fitted words, numbers with or without %, steps, absurd values.
        TextCase{"Zoom", "width", true, "Zoom", "width"},
        TextCase{"ZOOM", "Fit-Width", true, "Zoom", "width"},
        TextCase{"zoom", "page", true, "Zoom", "page"},
        TextCase{"Zoom", " fit page ", true, "Zoom", "page"},
        TextCase{"Zoom", "150", true, "Zoom", "150"},
        TextCase{"Zoom", "75%", true, "Zoom", "75"},
        TextCase{"Zoom", "100000", true, "Zoom", "1600"},
        TextCase{"Zoom", "1", true, "Zoom", "5"},
        TextCase{"Zoom", "0", false, "Zoom", "width"},
        TextCase{"Zoom", "-50", false, "Zoom", "width"},
        TextCase{"Zoom", "in", true, "Zoom", "125"},
        TextCase{"Zoom", "out", true, "Zoom", "75"},
        TextCase{"Zoom", "1:1", true, "Zoom", "1:1"},
        TextCase{"Zoom", "original size", true, "Zoom", "100"},
        TextCase{"Zoom", "huge", false, "Zoom", "width"},
        TextCase{"Zoom", "", false, "Zoom", "width"},
        // Mode.
        TextCase{"Mode", "bw", true, "Mode", "BW"},
        TextCase{"MODE", "Black and White", true, "DisplayMode", "BW"},
        TextCase{"DisplayMode", "background", true, "Mode", "BACK"},
        TextCase{"Mode", "fore", true, "Mode", "FORE"},
        TextCase{"Mode", "colour", true, "Mode", "COLOR"},
        TextCase{"Mode", "sepia", false, "Mode", "COLOR"},
        // Page: one-based numbers, words, relative steps.
        TextCase{"Page", "3", true, "PAGE", "3"},
        TextCase{"PAGE", "first", true, "Page", "1"},
        TextCase{"Page", "next", true, "Page", "6"},
        TextCase{"Page", "previous", true, "Page", "4"},
        TextCase{"Page", "+2", true, "Page", "7"},
        TextCase{"Page", "-10", true, "Page", "1"},
        TextCase{"Page", "0", false, "Page", "5"},
        TextCase{"Page", "three", false, "Page", "5"},
        TextCase{"Page", "99999999999999", true, "Page", "last"},
        TextCase{"Page", "last", true, "Page", "last"},
        // Rotate: multiples of 90 in either sense, words.
        TextCase{"Rotate", "90", true, "ROTATE", "90"},
        TextCase{"Rotate", "-90", true, "Rotate", "270"},
        TextCase{"Rotate", "450", true, "Rotate", "90"},
        TextCase{"Rotate", "45", false, "Rotate", "0"},
        TextCase{"Rotate", "right", true, "Rotate", "90"},
        TextCase{"Rotate", "left", true, "Rotate", "270"},
        // Layout.
        TextCase{"Layout", "continuous", true, "Layout", "continuous"},
        TextCase{"LAYOUT", "Single Page", true, "Layout", "single"},
        TextCase{"Layout", "facing", true, "Layout", "facing"},
        TextCase{"Layout", "Two-Pages", true, "Layout", "facing"},
        TextCase{"Layout", "side by side", true, "Layout", "facing"},
        TextCase{"Layout", "Continuous Facing", true, "Layout", "continuous facing"},
        TextCase{"Layout", "book", true, "Layout", "book"},
        TextCase{"Layout", "continuous_book", true, "Layout", "continuous book"},
        TextCase{"Layout", "three pages", false, "Layout", "single"},
        // Alignment.
        TextCase{"HAlign", "left", true, "HAlign", "left"},
        TextCase{"Align", "Right", true, "HAlign", "right"},
        TextCase{"VAlign", "top", true, "VAlign", "top"},
        TextCase{"VAlign", "left", false, "VAlign", "center"},
        // Navigation pane, also in the "Thumbnails,<word>" form.
        TextCase{"NavPane", "outline", true, "NavPane", "outline"},
        TextCase{"NavPane", "Thumbnails,", true, "NavPane", "thumbnails"},
        TextCase{"NavPane", "Thumbnails,no", true, "NavPane", "none"},
        TextCase{"THUMBNAILS", "yes", true, "NavPane", "thumbnails"},
        TextCase{"NavPane", "sideways", false, "NavPane", "none"},
        // Yes/no words.
        TextCase{"Toolbar", "no", true, "Toolbar", "FALSE"},
        TextCase{"TOOLBAR", "Off", true, "Toolbar", "FALSE"},
        TextCase{"ScrollBars", "FALSE", true, "ScrollBars", "FALSE"},
        TextCase{"Keyboard", "", true, "Keyboard", "TRUE"},
        TextCase{"Links", "perhaps", false, "Links", "TRUE"},
        // Numbers with ranges.
        TextCase{"MaxCacheSize", "16", true, "MaxCacheSize", "16"},
        TextCase{"MaxCacheSize", "-1", false, "MaxCacheSize", "64"},
        TextCase{"MaxCacheSize", "99999999", true, "MaxCacheSize", "4096"},
        TextCase{"DisplayGamma", "1.8", true, "DisplayGamma", "1.8"},
        TextCase{"DisplayGamma", "nan", false, "DisplayGamma", "2.2"},
        TextCase{"DisplayGamma", "1e300", false, "DisplayGamma", "2.2"},
        TextCase{"MAGSIZE", "120", true, "MagSize", "120"},
        TextCase{"Prefetch", "no", true, "Prefetch", "0"},
        TextCase{"PREFETCH", "3", true, "Prefetch", "3"},
        // A list of settings in one text.
        TextCase{"FLAGS", "zoom=200 mode=bw&page=2", true, "Zoom", "200"},
        TextCase{"Flags", "nonsense=1 zoom", false, "Zoom", "width"},
        // Unknown names change nothing.
        TextCase{"Sparkle", "yes", false, "Zoom", "width"}));

// Every name the control sends, as a creation parameter or a property put,
// is understood with a value it may carry.
TEST(Properties, EveryNameTheControlSendsIsUnderstood) {
    // Each pair must be accepted on its own, with values of the kinds the control really passes:
    // upper-case creation names and mixed-case property names.
    const std::pair<const char*, const char*> sent[] = {
        // Creation parameters, in the order the control passes them.
        {"SCROLLBARS", "TRUE"}, {"CACHE", "FALSE"}, {"FRAME", "TRUE"}, {"KEYBOARD", "TRUE"}, {"LINKS", "TRUE"},
        {"LOGO", "TRUE"}, {"POSTERROR", "TRUE"}, {"MODE", "BW"}, {"PAGE", "2"}, {"HIGHLIGHT", "10,10,50,20"},
        {"ZOOM", "150"}, {"ROTATE", "90"}, {"THUMBNAILS", "TRUE"}, {"MENU", "NO"}, {"TOOLBAR", "FALSE"},
        {"HALIGN", "left"}, {"VALIGN", "top"}, {"PASSIVE", "TRUE"}, {"FLAGS", "zoom=50"}, {"NAVPANE", "outline"},
        {"MOUSEMODE", "pan"}, {"MAGSIZE", "100"}, {"MAGZOOM", "200"}, {"SHOWPOSITION", "0.5,0.5"},
        {"LOGOIMAGE", "logo.png"}, {"LAYOUT", "continuous"}, {"PREFETCH", "TRUE"}, {"USERID", "reader"},
        {"PASSWORD", "secret"},
        // Property puts under their own names.
        {"Flags", "page=1"}, {"HAlign", "center"}, {"Cache", "yes"}, {"Frame", "no"}, {"Highlight", "1,1,2,2"},
        {"Keyboard", "no"}, {"Links", "no"}, {"Logo", "no"}, {"Menu", "yes"}, {"Mode", "COLOR"}, {"Page", "1"},
        {"ScrollBars", "no"}, {"Rotate", "0"}, {"NavPane", "Thumbnails,"}, {"Toolbar", "yes"}, {"VAlign", "bottom"},
        {"Zoom", "width"}, {"MouseMode", "select"}, {"DisplayGamma", "2.2"}, {"PrintGamma", "1.8"},
        {"PrintMatchScreen", "1"}, {"PrintHighQuality", "0"}, {"MagSize", "50"}, {"MagZoom", "150"},
        {"ZoomFast", "1"}, {"HyperlinkSimpleBorder", "0"}, {"HyperlinkShowAllKey", "ctrl"}, {"ThumbnailFast", "1"},
        {"ThumbnailSmart", "0"}, {"MaxCacheSize", "32"}, {"HelpURL", "http://example.org/help"}, {"PostError", "1"},
        {"LogoImage", "x.png"}, {"DisplayMode", "BACK"}, {"ShowPosition", "0,0"}, {"Layout", "single"},
        {"PREFETCH", "2"}};
    // A new ViewSettings for each pair, so a put never passes only because an earlier one prepared
    // the state.
    for (auto [name, value] : sent) {
        ViewSettings s;
        EXPECT_TRUE(ApplyPropertyText(s, name, value)) << name << "=" << value;
    }
    // And every name the control queries is answered.
    for (const char* name : {"HAlign", "Cache", "Frame", "Keyboard", "Links", "Logo", "Menu", "Mode", "PAGE",
                             "ScrollBars", "ROTATE", "VAlign", "ZOOM", "NavPane", "MouseMode", "DisplayGamma",
                             "PrintGamma", "PrintMatchScreen", "PrintHighQuality", "MagSize", "MagZoom", "ZoomFast",
                             "HyperlinkSimpleBorder", "HyperlinkShowAllKey", "ThumbnailFast", "ThumbnailSmart",
                             "MaxCacheSize", "HelpURL", "LogoImage", "DisplayMode", "ShowPosition", "Layout",
                             "PREFETCH"}) {
        // Queries are made on untouched settings, so every listed name must have an answer even at
        // its default.
        ViewSettings s;
        EXPECT_TRUE(QueryProperty(s, name).has_value()) << name;
    }
}

// The expectations fit pages shown two at a time. In facing layouts the pairs are 1-2, 3-4 and
// 5-6, so from page 5 "next" goes to 7 and "previous" to 3. In book layouts page 1 stands alone
// and then come 2-3, 4-5 and 6-7, so "next" gives 6 and "previous" gives 2. "prev" is accepted as
// a short form.
TEST(Properties, NextAndPreviousPagesGoByPairsInFacingLayouts) {
    struct Case {
        const char* layout;
        const char* word;
        const char* page;   // the Page answer afterwards, from page 5
    };
    const Case cases[] = {
        {"single", "next", "6"},       {"single", "previous", "4"},  {"facing", "next", "7"},
        {"facing", "previous", "3"},   {"book", "next", "6"},        {"book", "previous", "2"},
        {"continuous book", "prev", "2"},
    };
    for (const Case& c : cases) {
        ViewSettings s;
        s.page = 4;
        // The layout is set first because the size of the page step depends on it; an ASSERT, as a
        // refused layout would make the page check meaningless.
        ASSERT_TRUE(ApplyPropertyText(s, "Layout", c.layout));
        EXPECT_TRUE(ApplyPropertyText(s, "Page", c.word));
        EXPECT_EQ(QueryProperty(s, "Page")->text, c.page) << c.layout << ", " << c.word;
    }
}

TEST(Properties, FlagsListAppliesEveryPair) {
    ViewSettings s;
    // Pairs may be separated by space, "&" or ";". The nested "flags=zoom=50" pair still leaves
    // zoom at 200 while the whole put succeeds.
    EXPECT_TRUE(ApplyPropertyText(s, "Flags", "zoom=200 mode=bw&page=2;layout=continuous flags=zoom=50"));
    EXPECT_EQ(s.zoom, (Zoom{ZoomKind::Percent, 200}));
    EXPECT_EQ(s.mode, djvu::DisplayMode::BW);
    // Page 2 as sent is stored zero-based as 1.
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.layout, Layout::Continuous);
}

// Puts through the number slots, as the control sends typed properties.
TEST(Properties, TypedSlotsAreReadWhenNoTextIsGiven) {
    ViewSettings s;
    // Going by which slot each property reads, the slots are in order: text, a real, a 32-bit
    // number, a 16-bit number and a flag. With the text slot null, the typed slot for the
    // property's kind is used.
    EXPECT_TRUE(ApplyProperty(s, "MaxCacheSize", PropertyValue{nullptr, 0, 8, 0, 0}));
    EXPECT_EQ(s.maxCacheMegabytes, 8);
    EXPECT_TRUE(ApplyProperty(s, "DisplayGamma", PropertyValue{nullptr, 1.5, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(s.displayGamma, 1.5);
    EXPECT_TRUE(ApplyProperty(s, "MagZoom", PropertyValue{nullptr, 0, 0, 300, 0}));
    EXPECT_EQ(s.magZoom, 300);
    // Only the low byte of a flag counts.
    EXPECT_TRUE(ApplyProperty(s, "PostError", PropertyValue{nullptr, 0, 0, 0, 0x100}));
    // 0x100 has a low byte of zero, so the flag reads as false.
    EXPECT_FALSE(s.postError);
    EXPECT_TRUE(ApplyProperty(s, "ZoomFast", PropertyValue{nullptr, 0, 0, 0, 1}));
    EXPECT_TRUE(s.zoomFast);
    // A text property without a text changes nothing.
    EXPECT_FALSE(ApplyProperty(s, "Zoom", PropertyValue{}));
    // The zoom keeps its default FitWidth kind.
    EXPECT_EQ(s.zoom.kind, ZoomKind::FitWidth);
}

TEST(Properties, QueriesFillTheSlotOfTheirType) {
    ViewSettings s;
    s.maxCacheMegabytes = 12;
    s.printGamma = 1.9;
    s.cache = true;
    s.magSize = 77;
    EXPECT_EQ(QueryProperty(s, "MaxCacheSize")->i32, 12);
    EXPECT_DOUBLE_EQ(QueryProperty(s, "PrintGamma")->real, 1.9);
    EXPECT_EQ(QueryProperty(s, "Cache")->flag, 1);
    // Frame was never set; its default is true, so its flag reads 1.
    EXPECT_EQ(QueryProperty(s, "Frame")->flag, 1);
    EXPECT_EQ(QueryProperty(s, "MagSize")->i16, 77);
    // An unknown name gives no answer at all, not an empty one.
    EXPECT_FALSE(QueryProperty(s, "NoSuchThing").has_value());
}

TEST(Properties, CredentialsAreKeptButNeverAnswered) {
    ViewSettings s;
    EXPECT_TRUE(ApplyPropertyText(s, "USERID", "reader"));
    EXPECT_TRUE(ApplyPropertyText(s, "PASSWORD", "secret"));
    EXPECT_EQ(s.userId, "reader");
    EXPECT_EQ(s.password, "secret");
    // The stored user id and password come back as empty text, while the fields above still hold
    // them.
    EXPECT_EQ(QueryProperty(s, "UserId")->text, "");
    EXPECT_EQ(QueryProperty(s, "Password")->text, "");
}

}  // namespace
