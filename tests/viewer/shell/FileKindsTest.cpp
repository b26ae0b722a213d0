/*
 * Checks the file-kind classifier. A parameterised table of names, each expected to have exactly
 * one kind or none, is run through KindsOf and through IsKind for every member of kAllFileKinds.
 * Further tests fix the order of that list, the ending comparison in exact and any-case modes, and
 * which names the slide show accepts. The rows show two kinds of ending. Endings such as jpg, pdf,
 * bat, exe or swf match only all-lower or all-upper names. Others, such as wmf, mp4, txt, iso,
 * djvu and doc, match in any case.
 */
#include "viewer/shell/FileKinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace viewer {
namespace {

// One row of the table: a file name and the single kind it must have, if it has one.
struct KindCase {
    const char* name;
    std::optional<FileKind> kind;  // empty: of no kind
};

// Carries no state of its own; it exists only so that TEST_P can receive one KindCase row at a
// time.
class FileKindTable : public testing::TestWithParam<KindCase> {};

TEST_P(FileKindTable, NameHasExactlyTheExpectedKind) {
    const KindCase& c = GetParam();
    // KindsOf returns every kind whose endings the name matches, so a name claimed by two kinds
    // gives a size of 2 and fails the size check below.
    std::vector<FileKind> kinds = KindsOf(c.name);
    if (!c.kind) {
        // The text after << is built only when the expectation fails, which is when kinds is
        // non-empty, so front() always has an element to name.
        EXPECT_TRUE(kinds.empty()) << c.name << " is " << KindName(kinds.front());
        return;
    }
    ASSERT_EQ(kinds.size(), 1u) << c.name;
    EXPECT_EQ(kinds.front(), *c.kind) << c.name << " is " << KindName(kinds.front());
    // IsKind has to agree with KindsOf kind by kind: true for the expected kind and false for each
    // of the others in kAllFileKinds.
    for (FileKind other : kAllFileKinds) EXPECT_EQ(IsKind(c.name, other), other == *c.kind) << c.name;
}

using K = FileKind;
// Rows are grouped by kind. "tune.smus" is audio but bare "smus" is not, and "main.c" is text but
// bare "c" is not, so a name only as long as a dotted ending's letters does not match it.
const KindCase kKindCases[] = {
    // exact mode lists both forms; mixed case has neither
    {"photo.jpg", K::Picture}, {"PHOTO.JPG", K::Picture}, {"Photo.Jpg", std::nullopt},
    {"photo.jpe", std::nullopt}, {"scan.jpeg", K::Picture}, {"SCAN.JPEG", K::Picture},
    {"scan.Jpeg", std::nullopt}, {"a.bmp", K::Picture}, {"A.BMP", K::Picture}, {"a.Bmp", std::nullopt},
    // the metafile ending is compared in any case
    {"drawing.wmf", K::Picture}, {"DRAWING.WMF", K::Picture}, {"Drawing.Wmf", K::Picture},
    {"anim.gif", K::AnimatedPicture}, {"ANIM.GIF", K::AnimatedPicture}, {"anim.Gif", std::nullopt},
    {"shot.png", K::AnimatedPicture}, {"SHOT.PNG", K::AnimatedPicture},
    {"book.pdf", K::PdfDocument}, {"BOOK.PDF", K::PdfDocument}, {"book.Pdf", std::nullopt},
    {"run.bat", K::BatchFile}, {"RUN.BAT", K::BatchFile}, {"run.Bat", std::nullopt},
    {"setup.exe", K::Program}, {"SETUP.EXE", K::Program}, {"setup.Exe", std::nullopt},
    {"page.html", K::WebPage}, {"page.htm", K::WebPage}, {"PAGE.HTM", K::WebPage},
    {"PAGE.HTML", K::WebPage}, {"Page.Html", std::nullopt},
    // audio and video in any case, endings without a dot match bare names too
    {"clip.Mp4", K::AudioVideo}, {"CLIP.MP4", K::AudioVideo}, {"clip.mp4", K::AudioVideo},
    {"theme.wms", K::AudioVideo}, {"x.midi", K::AudioVideo}, {"x.mid", K::AudioVideo},
    {"plateau", K::AudioVideo}, {"boxqt", K::AudioVideo}, {"swm", K::AudioVideo},
    {"song.mp3", K::AudioVideo}, {"xmp3", K::AudioVideo}, {"tune.smus", K::AudioVideo},
    {"smus", std::nullopt}, {"film.3gp", K::AudioVideo}, {"list.wpl", K::AudioVideo},
    // text
    {"notes.TXT", K::Text}, {"Notes.Txt", K::Text}, {"main.c", K::Text}, {"main.cc", std::nullopt},
    {"a.H", K::Text}, {"app.Manifest", K::Text}, {"boot.ini", K::Text}, {"doc.rtf", K::Text},
    {"web.config", K::Text}, {"unsed", K::Text}, {"c", std::nullopt}, {"x.rc2", K::Text},
    // the rest
    {"disc.iso", K::DiscImage}, {"DISC.Iso", K::DiscImage},
    {"book.djvu", K::DjVuDocument}, {"BOOK.DJVU", K::DjVuDocument}, {"Book.DjVu", K::DjVuDocument},
    {"book.djv", std::nullopt}, {"djvu", std::nullopt},
    {"letter.doc", K::WordDocument}, {"LETTER.Doc", K::WordDocument}, {"letter.docx", std::nullopt},
    {"movie.swf", K::FlashMovie}, {"MOVIE.SWF", K::FlashMovie}, {"movie.Swf", std::nullopt},
    // non-ASCII names, empty names, names shorter than the ending
    {"Фото.jpg", K::Picture}, {"песня.MP3", K::AudioVideo}, {"файл", std::nullopt},
    {"", std::nullopt}, {"g", std::nullopt}, {"\xff\xfe", std::nullopt},
};

// Runs NameHasExactlyTheExpectedKind once for each row of kKindCases.
INSTANTIATE_TEST_SUITE_P(Names, FileKindTable, testing::ValuesIn(kKindCases));

// kAllFileKinds must rise strictly by enum value. The two fixed values pin AnimatedPicture at 1
// and FlashMovie at 12, so inserting or reordering an enumerator breaks this test.
TEST(FileKinds, KindsAreTestedInTableOrder) {
    FileKind previous = kAllFileKinds[0];
    for (std::size_t i = 1; i < std::size(kAllFileKinds); ++i) {
        EXPECT_LT(static_cast<int>(previous), static_cast<int>(kAllFileKinds[i]));
        previous = kAllFileKinds[i];
    }
    EXPECT_EQ(static_cast<int>(FileKind::AnimatedPicture), 1);
    EXPECT_EQ(static_cast<int>(FileKind::FlashMovie), 12);
}

// Exact mode needs byte equality: "bc" is shorter than "abc" and fails, and "ABC" differs from
// "abc" and fails. AnyCase folds ASCII letters, so "xABC" ends with "abc". An empty ending matches
// any name.
TEST(FileKinds, EndingTestHonoursModeAndLength) {
    EXPECT_TRUE(HasEnding("abc", "abc", EndingMode::Exact));
    EXPECT_FALSE(HasEnding("bc", "abc", EndingMode::Exact));
    EXPECT_FALSE(HasEnding("ABC", "abc", EndingMode::Exact));
    EXPECT_TRUE(HasEnding("xABC", "abc", EndingMode::AnyCase));
    EXPECT_TRUE(HasEnding("x", "", EndingMode::Exact));
    // Only ASCII letters fold: a Cyrillic letter never equals a Latin one.
    EXPECT_FALSE(HasEnding("a.\xd0\xa1", ".c", EndingMode::AnyCase));
}

// One row: a file name and whether the slide show should take it.
struct SlideCase {
    const char* name;
    bool slide;
};

// Only jpg, jpeg and bmp, in all-lower or all-upper form, are slide-show pictures. Metafiles, gif,
// png, mixed case and the empty name are refused.
TEST(FileKinds, SlideShowListLeavesOutMetafilesAndMixedCase) {
    const SlideCase cases[] = {
        {"a.jpg", true},  {"A.JPG", true},   {"a.jpeg", true}, {"A.JPEG", true}, {"a.bmp", true},
        {"A.BMP", true},  {"a.Jpg", false},  {"a.wmf", false}, {"A.WMF", false}, {"a.gif", false},
        {"a.png", false}, {"", false},
    };
    for (const SlideCase& c : cases) EXPECT_EQ(IsSlideShowPicture(c.name), c.slide) << c.name;
}

}  // namespace
}  // namespace viewer
