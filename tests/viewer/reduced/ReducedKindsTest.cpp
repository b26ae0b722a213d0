// The reduced program's kinds: exact endings on the name or the path label.
#include "viewer/reduced/ReducedKinds.h"

#include <gtest/gtest.h>

#include <optional>

namespace viewer {
namespace {

// The kind the text has among the rows that test this way, if any.
std::optional<ReducedKind> KindOf(std::string_view text, ReducedTested tested) {
    // The first row in table order whose tested field matches and whose endings match the text
    // gives the kind. An earlier row therefore wins over a later one.
    for (const ReducedKindRow& row : ReducedKinds()) {
        if (row.tested == tested && Matches(row, text)) return row.kind;
    }
    return std::nullopt;
}

// The cases show that endings match exactly, including case. "logo.PNG" and "logo.gif" match, but
// the mixed-case "logo.Png" does not. Empty text matches nothing.
TEST(ReducedKinds, EndingsAreComparedExactlyOverTheirOwnLength) {
    struct Case {
        const char* text;
        ReducedTested tested;
        std::optional<ReducedKind> kind;
    };
    using K = ReducedKind;
    // Name rows are tested against the bare file name, PathLabel rows against the full path text.
    // Each case names which kind of row it tests.
    const auto name = ReducedTested::Name, path = ReducedTested::PathLabel;
    const Case cases[] = {
        {"anim.gif", name, K::AnimatedPicture}, {"logo.PNG", name, K::AnimatedPicture},
        {"logo.Png", name, std::nullopt},      {"run.BAT", name, K::BatchFile},
        {"setup.exe", name, K::Program},       {"Setup.Exe", name, std::nullopt},
        {"page.htm", name, K::WebPage},        {"Page.Html", name, std::nullopt},
        {"photo.jpeg", name, K::Picture},      {"photo.Jpg", name, std::nullopt},
        {"drawing.wmf", name, std::nullopt},   {"movie.SWF", name, K::FlashMovie},
        {"C:\\A\\song.mp3", path, K::AudioVideo}, {"C:\\A\\SONG.MP3", path, K::AudioVideo},
        {"C:\\A\\Song.Mp3", path, std::nullopt}, {"C:\\A\\list.M3U", path, K::AudioVideo},
        {"C:\\A\\x.au", path, K::AudioVideo},  {"C:\\A\\tune.midi", path, K::AudioVideo},
        {"C:\\A\\clip.mp4", path, std::nullopt}, {"C:\\A\\readme.TXT", path, K::Text},
        {"C:\\A\\Readme.Txt", path, std::nullopt}, {"C:\\A\\notes.rtf", path, K::Text},
        {"C:\\A\\main.c", path, std::nullopt}, {"", name, std::nullopt},
        {"", path, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.text, c.tested), c.kind) << c.text;
}

TEST(ReducedKinds, AreTestedInTheirOrderWithTheirOwnLists) {
    // The expected order is the table's own order, which KindOf relies on when more than one row
    // could match.
    const ReducedKind order[] = {ReducedKind::AnimatedPicture, ReducedKind::BatchFile, ReducedKind::Program,
                                 ReducedKind::WebPage,         ReducedKind::Picture,   ReducedKind::AudioVideo,
                                 ReducedKind::Text,            ReducedKind::FlashMovie};
    ASSERT_EQ(ReducedKinds().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(ReducedKinds()[i].kind, order[i]) << i;
    // Index 5 is AudioVideo and index 6 is Text in the order above. These counts pin the lengths
    // of their ending lists.
    EXPECT_EQ(ReducedKinds()[5].endings.size(), 70u);
    EXPECT_EQ(ReducedKinds()[6].endings.size(), 12u);
}

}  // namespace
}  // namespace viewer
