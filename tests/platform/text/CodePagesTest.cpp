/*
 * Checks the code-page conversions against the rules of the Windows functions they mirror. It
 * covers round trips between UTF-16 and single-byte pages or UTF-8 through ToNarrow and ToWide,
 * and the thread's ANSI page falling back to the process's. It also covers default characters for
 * unmapped text, buffer lengths, the last-error codes set on failure, replacement of invalid
 * UTF-8, and which code pages are accepted at all. The process and thread ANSI pages are global
 * settings, and the thread test leaves the process page at 1251.
 */
#include "platform/text/CodePages.h"

#include <gtest/gtest.h>

#include "platform/modules/LastError.h"

using namespace platform;

namespace {

struct NarrowCase {
    UINT codePage;
    std::u16string wide;
    std::string narrow;
};

class CodePageRoundTrip : public ::testing::TestWithParam<NarrowCase> {};

// Both directions are checked from one pair, so a case fits here only if its page maps each
// character to exactly those bytes and back again.
TEST_P(CodePageRoundTrip, ConvertsBothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(ToNarrow(c.codePage, c.wide), c.narrow);
    EXPECT_EQ(ToWide(c.codePage, c.narrow), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageRoundTrip,
    ::testing::Values(NarrowCase{CP_UTF8, u"abc", "abc"},
                      NarrowCase{CP_UTF8, u"Привет", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
                      NarrowCase{CP_UTF8, u"\U0001F600", "\xF0\x9F\x98\x80"},
                      NarrowCase{1251, u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
                      NarrowCase{1251, u"Ёё№", "\xA8\xB8\xB9"},
                      NarrowCase{1252, u"café €", "caf\xE9 \x80"},
                      NarrowCase{866, u"Да", "\x84\xA0"},
                      NarrowCase{1251, u"a\u0098", "a\x98"}));  // an undefined byte stands for itself

// After the thread page is set to 1252, CP_ACP still reads the process page, which is untouched.
// Setting the thread page to 0 clears it, and the thread page then follows the process's 1251
// again.
TEST(CodePages, ThreadAnsiCodePageFollowsProcessUnlessSet) {
    SetProcessAnsiCodePage(1251);
    EXPECT_EQ(GetThreadAnsiCodePage(), 1251u);
    EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"Я"), "\xDF");
    SetThreadAnsiCodePage(1252);
    EXPECT_EQ(ToNarrow(CP_THREAD_ACP, u"é"), "\xE9");
    EXPECT_EQ(ToNarrow(CP_ACP, u"Я"), "\xDF");   // the process's page is unchanged
    SetThreadAnsiCodePage(0);
    EXPECT_EQ(GetThreadAnsiCodePage(), 1251u);
}

// In 1252 both the Cyrillic letter and the Han character are unmapped, so each becomes '?' and
// usedDefault is set. In 1251 only the Han character is unmapped, and it takes the caller's '*'
// instead.
TEST(CodePages, CharactersOutsideTheCodePageBecomeTheDefaultCharacter) {
    const char16_t text[] = u"aЖ\u4E2D";
    char out[8] = {};
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(1252, 0, text, 3, out, sizeof out, nullptr, &usedDefault);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::string(out, 3), "a??");
    EXPECT_TRUE(usedDefault);
    const char star = '*';
    n = WideCharToMultiByte(1251, 0, text, 3, out, sizeof out, &star, &usedDefault);
    EXPECT_EQ(std::string(out, n), "a\xC6*");
}

TEST(CodePages, LengthRulesFollowTheSystemFunctions) {
    // -1 converts and counts the ending zero.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
    WCHAR wide[3];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 3), 3);
    EXPECT_EQ(wide[2], u'\0');
    // Too small a buffer fails without writing past it.
    WCHAR small[2] = {u'x', u'x'};
    SetLastError(0);
    // Three characters need three WCHARs but only 1 is offered. The call therefore returns 0 with
    // ERROR_INSUFFICIENT_BUFFER, and small[1] keeps its 'x'.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, small, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[1], u'x');
    char narrow[2];
    // Я takes two UTF-8 bytes, one more than the single byte offered.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Я", 1, narrow, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // UTF-8 accepts no default character.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 2, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null source with a positive length fails with 0.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 3), 0);
}

// Without flags, the bad bytes turn into U+FFFD and the valid 'a' and 'z' around them survive.
// With MB_ERR_INVALID_CHARS, the whole call fails with ERROR_NO_UNICODE_TRANSLATION instead.
TEST(CodePages, InvalidUtf8IsReplacedOrRefused) {
    const char bad[] = "a\xC3(\xED\xA0\x80z";   // truncated sequence, encoded surrogate
    auto wide = ToWide(CP_UTF8, bad);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->front(), u'a');
    EXPECT_EQ(wide->back(), u'z');
    EXPECT_NE(wide->find(u'\xFFFD'), std::u16string::npos);
    WCHAR out[16];
    SetLastError(0);
    // sizeof bad - 1 leaves out the array's terminating zero, so only the test bytes are
    // converted.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, sizeof bad - 1, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // A lone surrogate becomes U+FFFD in UTF-8.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string_view(lone, 3)), "a\xEF\xBF\xBD" "b");
}

TEST(CodePages, UnknownCodePagesAreRefused) {
    // 4242 is refused both by IsValidCodePage and by the converters, which return nothing or 0 and
    // set ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(IsValidCodePage(4242));
    EXPECT_FALSE(ToWide(4242, "x"));
    WCHAR out[4];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(4242, 0, "x", 1, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(IsValidCodePage(932));   // double-byte pages are not converted here
    EXPECT_TRUE(IsValidCodePage(1251));
    EXPECT_TRUE(IsValidCodePage(1250));
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
}

}  // namespace
