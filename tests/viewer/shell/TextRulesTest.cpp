/*
 * Checks the text rules used by the window. RotateLeft turns the title by whole characters. The
 * settings text is read as three lines, however they end, and written with CR LF after each line.
 * WordDocumentText reads UTF-16 text from a fixed offset in a document's bytes.
 */
#include "viewer/shell/TextRules.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(RotateLeft, MovesOneWholeCharacterToTheEnd) {
    EXPECT_EQ(RotateLeft("Вьювер   "), "ьювер   В");
    EXPECT_EQ(RotateLeft("-a.txt-    "), "a.txt-    -");
    EXPECT_EQ(RotateLeft("x"), "x");
    EXPECT_EQ(RotateLeft(""), "");
    // A byte that starts no valid sequence moves as a single unit; the split literal keeps it
    // apart from the letter a.
    EXPECT_EQ(RotateLeft("\xff" "ab"), "ab\xff");
    // A full turn gives the title back.
    std::string title = "-Фото.jpg-    ";
    std::string t = title;
    // The title has 14 characters, though more bytes, so 14 turns bring it back to the start.
    for (int i = 0; i < 14; ++i) t = RotateLeft(t);
    EXPECT_EQ(t, title);
}

struct SettingsCase {
    const char* what;
    std::string bytes;
    const char *file, *folder, *drive;
    // complete is false when fewer than three lines were found.
    bool complete;
};

TEST(Settings, ReadsThreeLinesWhateverTheLineEnds) {
    const SettingsCase cases[] = {
        {"CR LF", "C:\\A.TXT\r\nC:\\\r\nc: [SYS]\r\n", "C:\\A.TXT", "C:\\", "c: [SYS]", true},
        {"LF", "a\nb\nc", "a", "b", "c", true},
        {"CR", "a\rb\rc\r", "a", "b", "c", true},
        {"extra lines", "a\r\nb\r\nc\r\nd\r\ne\r\n", "a", "b", "c", true},
        {"two lines", "a\r\nb\r\n", "a", "b", "", false},
        {"empty", "", "", "", "", false},
        {"empty lines count", "\r\n\r\n\r\n", "", "", "", true},
    };
    for (const SettingsCase& c : cases) {
        SettingsLines lines = ParseSettings(c.bytes);
        EXPECT_EQ(lines.complete, c.complete) << c.what;
        EXPECT_EQ(lines.file, std::string(c.file)) << c.what;
        EXPECT_EQ(lines.folder, c.folder) << c.what;
    }
    // Bytes are kept as they are: the NUL and the other high bytes survive into the fields.
    SettingsLines binary = ParseSettings(std::string("\0\x01\xff\r\n\xfe\r\n\0", 9));
    EXPECT_TRUE(binary.complete);
    EXPECT_EQ(binary.folder, "\xfe");
    EXPECT_EQ(binary.file, std::string("\0\x01\xff", 3));
    EXPECT_EQ(binary.drive, std::string("\0", 1));
}

TEST(Settings, OverlongLineIsCutAndTheNextLinesStillRead) {
    std::string bytes = std::string(100000, 'x') + "\r\nC:\\Temp\r\nc:\r\n";
    SettingsLines lines = ParseSettings(bytes);
    EXPECT_TRUE(lines.complete);
    // The first line is cut to kMaxSettingsLine bytes, and reading picks up again after its line
    // end.
    EXPECT_EQ(lines.file.size(), kMaxSettingsLine);
    EXPECT_EQ(lines.folder, "C:\\Temp");
    EXPECT_EQ(lines.drive, "c:");
}

TEST(Settings, WrittenWithCrLfAfterEveryLine) {
    EXPECT_EQ(FormatSettings("C:\\TEMP\\A.JPG", "C:\\Temp", "c: [SYSTEM]"),
              "C:\\TEMP\\A.JPG\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    EXPECT_EQ(ParseSettings(FormatSettings("x", "y", "z")).drive, "z");
}

std::string Utf16(std::u16string_view text) {
    std::string out;
    for (char16_t ch : text) {
        // Writes each code unit low byte first.
        out += static_cast<char>(ch & 0xFF);
        out += static_cast<char>(ch >> 8);
    }
    return out;
}

TEST(WordDocumentText, ShowsUtf16FromOffset2560WithoutTheLastByte) {
    // The first 2560 bytes are skipped. After them the last byte is dropped and only whole
    // two-byte units are read. For example, "ab" gives 4 bytes, minus 1 leaves 3, which holds one
    // unit: "a".
    const std::string head(2560, '\x07');
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", "", ""},
        {"2560 bytes", head, ""},
        {"2561 bytes", head + "a", ""},
        {"2562 bytes: one byte, dropped", head + "ab", ""},
        {"text and a last byte", head + Utf16(u"Привет") + "Z", "Привет"},
        {"last byte is cut from the final unit", head + Utf16(u"ab"), "a"},
        {"odd byte at the end dropped", head + Utf16(u"ab") + "xy", "ab"},
        {"surrogate pair", head + Utf16(u"\U0001F600") + "!", "\xF0\x9F\x98\x80"},
        {"lone surrogate", head + Utf16(u"\xD800" "A") + "!", "\xEF\xBF\xBD" "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(WordDocumentText(c.bytes), c.text) << c.what;
}

}  // namespace
}  // namespace viewer
