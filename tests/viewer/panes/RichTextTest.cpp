/*
 * Tests the rich-text model. ReadRtf turns RTF into paragraphs of runs, each holding formatted
 * text or an embedded picture, and WriteRtf writes a document back as ASCII RTF that reads back
 * equal. PlainTextOf and PlainDocument convert between a document and plain text. The PrintTo
 * overloads let gtest print runs, paragraphs and documents in failure messages.
 */
#include "viewer/panes/RichText.h"

#include <gtest/gtest.h>

namespace viewer::textpane {

// gtest finds PrintTo by argument-dependent lookup, so these overloads must live in textpane
// beside Run, Paragraph and RichDocument, not in the anonymous namespace.
void PrintTo(const Run& run, std::ostream* os) {
    const CharFormat& f = run.format;
    *os << "{\"" << run.text << "\" " << f.font << " " << f.halfPoints << (f.bold ? " b" : "") << (f.italic ? " i" : "")
        << (f.underline ? " u" : "") << (f.color ? " #" + std::to_string(*f.color) : "")
        << (run.picture ? " picture " + run.picture->format : "") << "}";
}

void PrintTo(const Paragraph& p, std::ostream* os) {
    *os << "[align " << static_cast<int>(p.alignment) << ":";
    for (const Run& run : p.runs) PrintTo(run, os);
    *os << "]";
}

void PrintTo(const RichDocument& d, std::ostream* os) {
    for (const Paragraph& p : d.paragraphs) PrintTo(p, os);
}

namespace {

// The parameters follow CharFormat's member order, since the return statement initialises the
// aggregate by position.
CharFormat Format(std::string font, int halfPoints, bool bold = false, bool italic = false, bool underline = false,
                  std::optional<std::uint32_t> color = std::nullopt) {
    return CharFormat{std::move(font), halfPoints, bold, italic, underline, color};
}

TEST(ReadRtfTest, CharacterFormatsBecomeRuns) {
    const RichDocument d = ReadRtf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        "plain {\\b bold} {\\i\\f1\\fs40 big}{\\ul under\\ulnone  not}{\\cf1 red}{\\cf2\\b0 green}\\par}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    const std::vector<textpane::Run> expected = {
        {"plain ", Format("Times New Roman", 24), std::nullopt},
        {"bold", Format("Times New Roman", 24, true), std::nullopt},
        {" ", Format("Times New Roman", 24), std::nullopt},
        {"big", Format("Arial", 40, false, true), std::nullopt},
        {"under", Format("Times New Roman", 24, false, false, true), std::nullopt},
        {" not", Format("Times New Roman", 24), std::nullopt},
        {"red", Format("Times New Roman", 24, false, false, false, 0xFF0000), std::nullopt},
        {"green", Format("Times New Roman", 24, false, false, false, 0x008000), std::nullopt},
    };
    EXPECT_EQ(d.paragraphs[0].runs, expected);
}

TEST(ReadRtfTest, ParagraphsKeepTheirAlignment) {
    // \pard resets the alignment to Left; the last paragraph counts even without a closing \par,
    // and PlainTextOf joins paragraphs with newlines.
    const RichDocument d = ReadRtf("{\\rtf1 \\pard\\qc middle\\par \\qr right\\par\\pard left\\par\\qj full}");
    ASSERT_EQ(d.paragraphs.size(), 4u);
    const Alignment expected[] = {Alignment::Center, Alignment::Right, Alignment::Left, Alignment::Justify};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.paragraphs[i].alignment, expected[i]) << i;
    EXPECT_EQ(PlainTextOf(d), "middle\nright\nleft\nfull");
}

TEST(ReadRtfTest, CodePagesComeFromTheFontOrTheDocument) {
    struct Case {
        const char* name;
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"font charset 204 over a western document",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0}", "Пр"},
        {"font charset 0 over a Russian document",
         "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}}\\f0 caf\\'e9 \\f1 \\'e9}",
         "café й"},
        {"greek font", "{\\rtf1{\\fonttbl{\\f2\\fcharset161 Arial;}}\\f2 \\'e1}", "α"},
        {"unknown charset keeps the document's page", "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset99 X;}}\\f0 \\'cf}", "П"},
        {"a font the table does not name", "{\\rtf1\\ansicpg1251 \\f7 \\'cf}", "П"},
        {"unicode needs no code page", "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}}\\f0\\uc1 \\u1046?}", "Ж"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainTextOf(ReadRtf(c.rtf)), c.text) << c.name;
}

// Every \cell, including the last in a row, adds a tab, and \row ends the paragraph, so each row
// becomes a line with a trailing tab.
TEST(ReadRtfTest, TablesReadAsTabbedRows) {
    const RichDocument d = ReadRtf(
        "{\\rtf1 \\trowd\\cellx1000\\cellx2000 \\intbl a\\cell b\\cell\\row \\trowd\\intbl c\\cell d\\cell\\row}");
    EXPECT_EQ(PlainTextOf(d), "a\tb\t\nc\td\t");
}

// Hex picture data may span line breaks. PNG and JPEG pictures become runs holding the decoded
// bytes, with \picwgoal and \pichgoal as their size. The \nonshppict fallback and the EMF picture
// are dropped, which leaves four runs.
TEST(ReadRtfTest, EmbeddedPngAndJpegPicturesAreKept) {
    const RichDocument d = ReadRtf(
        "{\\rtf1 before{\\*\\shppict{\\pict\\pngblip\\picw10\\pich10\\picwgoal150\\pichgoal300 89504e47\n0d0a}}"
        "{\\nonshppict{\\pict\\wmetafile8 0102}}{\\pict\\jpegblip ffd8ffe0}{\\pict\\emfblip 0102}after}");
    ASSERT_EQ(d.paragraphs.size(), 1u);
    const std::vector<textpane::Run>& runs = d.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "before");
    ASSERT_TRUE(runs[1].picture);
    EXPECT_EQ(*runs[1].picture, (Picture{"png", "\x89PNG\r\n", 150, 300}));
    ASSERT_TRUE(runs[2].picture);
    EXPECT_EQ(runs[2].picture->format, "jpeg");
    EXPECT_EQ(runs[2].picture->bytes, "\xFF\xD8\xFF\xE0");
    EXPECT_EQ(runs[3].text, "after");
}

TEST(ReadRtfTest, HostileInputGivesWhatCanBeRead) {
    struct Case {
        const char* name;
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"huge numbers", "{\\rtf1\\fs99999999999999 \\cf99999999999 \\f-99999999999 \\uc9999999 x\\u99999999999?}", "x\xEF\xBF\xBD"},
        {"colour index past the table", "{\\rtf1{\\colortbl;\\red1;}\\cf5 x}", "x"},
        {"picture that never ends", "{\\rtf1 a{\\pict\\pngblip 8950", "a"},
        {"odd hex digit count", "{\\rtf1 {\\pict\\pngblip 895}b}", "b"},
        {"font table that never ends", "{\\rtf1{\\fonttbl{\\f0 Arial", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainTextOf(ReadRtf(c.rtf)), c.text) << c.name;
    const RichDocument big = ReadRtf("{\\rtf1\\fs99999999999999 x}");
    ASSERT_EQ(big.paragraphs.size(), 1u);
    EXPECT_LE(big.paragraphs[0].runs[0].format.halfPoints, 3276);
}

// The document covers characters RTF must escape, non-ASCII text, a character beyond 16 bits, a
// tab and a newline inside a run, an empty paragraph, an empty font name and picture bytes
// containing NUL. Comparing the read-back document with d requires every field to survive the
// round trip.
TEST(WriteRtfTest, ReadsBackAsTheSameDocument) {
    RichDocument d;
    d.paragraphs.push_back(Paragraph{Alignment::Center,
                                     {{"Заголовок {1}\\", Format("Arial", 32, true), std::nullopt},
                                      {" и ещё", Format("", 24, false, true, true, 0x0000FF), std::nullopt}}});
    d.paragraphs.push_back(Paragraph{Alignment::Left, {}});
    d.paragraphs.push_back(
        Paragraph{Alignment::Right,
                  {{"tab\there\nline 😀", Format("Courier New", 20, false, false, false, 0x123456), std::nullopt},
                   {"", Format("", 24), Picture{"png", std::string("\x89PNG\0\x01", 6), 1440, 720}}}});
    const std::string rtf = WriteRtf(d);
    EXPECT_TRUE(rtf.starts_with("{\\rtf1"));
    // Non-ASCII text must be written as escapes, so every byte of the output stays below 0x80.
    for (unsigned char c : rtf) EXPECT_LT(c, 0x80) << "the file is plain ASCII";
    EXPECT_EQ(ReadRtf(rtf), d);
}

TEST(WriteRtfTest, PlainTextRoundTrips) {
    const std::string text = "Первая строка\nsecond\tline\n\nпосле пустой";
    EXPECT_EQ(PlainTextOf(ReadRtf(WriteRtf(PlainDocument(text)))), text);
    // CRLF, CR and LF each count as one line break, and the trailing break leaves no empty line in
    // the result.
    EXPECT_EQ(PlainTextOf(PlainDocument("a\r\nb\rc\n")), "a\nb\nc");
}

}  // namespace
}  // namespace viewer::textpane
