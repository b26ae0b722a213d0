#include "control/base/AnsiText.h"

#include <gtest/gtest.h>

namespace control::base {
namespace {

struct CodePageCase {
    unsigned codePage;
    std::string ansi;
    std::string utf8;
};

TEST(AnsiTextTest, ConvertsBothWaysInTheCodePage) {
    const CodePageCase cases[] = {
        {1252, "caf\xE9", "caf\xC3\xA9"},
        {1252, "\x80 5", "\xE2\x82\xAC 5"},                        // euro sign
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // "Привет"
        {1251, "C:\\\xCF\xE0\xEF\xEA\xE0", "C:\\\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"},
        {65001, "\xD0\x9F", "\xD0\x9F"},
        {1252, "", ""},
    };
    for (const CodePageCase& c : cases) {
        EXPECT_EQ(AnsiToUtf8(c.ansi, c.codePage), c.utf8) << c.codePage << " " << c.ansi;
        EXPECT_EQ(Utf8ToAnsi(c.utf8, c.codePage), c.ansi) << c.codePage << " " << c.utf8;
    }
}

TEST(AnsiTextTest, EveryDefinedByteOfWindows1251SurvivesARoundTrip) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b == 0x98) continue;  // not defined in 1251
        const std::string ansi(1, static_cast<char>(b));
        const std::string utf8 = AnsiToUtf8(ansi, 1251);
        EXPECT_TRUE(IsValidUtf8(utf8));
        EXPECT_EQ(Utf8ToAnsi(utf8, 1251), ansi) << b;
    }
}

TEST(AnsiTextTest, WhatTheCodePageCannotHoldBecomesAMark) {
    // A Cyrillic letter has no place in 1252, a malformed sequence none anywhere.
    EXPECT_EQ(Utf8ToAnsi("a\xD0\x96" "b", 1252), "a?b");
    EXPECT_EQ(Utf8ToAnsi("a\xC3" "b", 1252), "a?b");
    EXPECT_EQ(Utf8ToAnsi("a\xC3", 65001), "a?");
    // 0x98 is undefined in 1251; a byte of an unknown code page stays unknown.
    EXPECT_EQ(AnsiToUtf8("x\x98", 1251), "x\xEF\xBF\xBD");
    EXPECT_EQ(AnsiToUtf8("x\xE9y", 4242), "x\xEF\xBF\xBDy");
    EXPECT_EQ(AnsiToUtf8("x\xFF", 65001), "x\xEF\xBF\xBD");
}

TEST(AnsiTextTest, TheProcessCodePageIsTheDefaultOfTheShortForms) {
    const unsigned saved = AnsiCodePage();
    SetAnsiCodePage(1251);
    EXPECT_EQ(AnsiToUtf8("\xC0"), "\xD0\x90");
    EXPECT_EQ(Utf8ToAnsi("\xD0\x90"), "\xC0");
    SetAnsiCodePage(1252);
    EXPECT_EQ(AnsiToUtf8("\xC0"), "\xC3\x80");
    SetAnsiCodePage(saved);
}

// The catalogue reads texts in the code page the rest of the process uses.
TEST(AnsiTextTest, TheCodePageIsThePlatformsOne) {
    const unsigned saved = AnsiCodePage();
    EXPECT_EQ(saved, platform::GetACP());
    platform::SetProcessAnsiCodePage(1252);
    EXPECT_EQ(AnsiCodePage(), 1252u);
    SetAnsiCodePage(1251);
    EXPECT_EQ(platform::GetACP(), 1251u);
    SetAnsiCodePage(saved);
}

TEST(AnsiTextTest, TellsWellFormedUtf8) {
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},
        {"\xD0\x9F\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false},          // overlong
        {"\xE0\x80\x80", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE2\x82", false},          // cut short
        {"\x80", false},              // stray continuation
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

}  // namespace
}  // namespace control::base
