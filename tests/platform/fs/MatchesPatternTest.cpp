/*
 * Checks MatchesPattern against the wildcard rules Windows applies to file lists. '*' and '?' are
 * wildcards, and case is ignored beyond ASCII too. Several patterns may be separated by ';', with
 * spaces around them ignored, and a trailing ".*" also accepts a name with no dot. Empty patterns,
 * empty names and empty ';' parts match nothing.
 */
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One name, one pattern, and whether the name must match.
struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(MatchesPatternTest, WindowsFileListRules) {
    // '?' stands for one UTF-8 character. The long run of a's against a pattern ending in c must
    // still fail, and *abd must find its match after a false start at abc.
    const PatternCase cases[] = {
        {"a.txt", "*", true},
        {"README", "*", true},
        {"README", "*.*", true},          // no dot, still listed
        {"a.b.c", "*.*", true},
        {"photo.JPG", "*.jpg", true},
        {"photo.jpg", "*.JPG", true},
        {"photo.jpeg", "*.jpg", false},
        {"photo.jpg.bak", "*.jpg", false},
        {"abc.txt", "a?c.txt", true},
        {"ac.txt", "a?c.txt", false},
        {"abbc.txt", "a?c.txt", false},
        {"x.bmp", "*.jpg;*.bmp", true},
        {"x.gif", "*.jpg;*.bmp", false},
        {"x.bmp", " *.jpg ; *.bmp ", true},
        {"x.bmp", "*.jpg;;", false},
        {"readme", "readme.*", true},
        {"readme.md", "README.*", true},
        {"Фото.JPG", "ф*.jpg", true},
        {"ДОКУМЕНТ.TXT", "документ.txt", true},
        {"Ёлка.png", "?лка.png", true},    // '?' stands for a whole letter, not a byte
        {"exact.txt", "exact.txt", true},
        {"exact.txt", "exact.tx", false},
        {"a.txt", "", false},
        {"a.txt", ";", false},
        {"", "*", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
        {"abcabcabd", "*abd", true},
        {"a", "**", true},
        {"a.txt", "\xD0\xB0.txt", false},  // a Cyrillic letter never matches a Latin one
        {"a.txt", "?.txt", true},
        {"\xD0\x90.TXT", "?.txt", true},
        {"README", "*.txt;*.*", true},
        {"README", "*.txt;*x", false},
        {"a\xFF", "A?", true},             // a byte outside UTF-8 is one character
        {"ab", "*.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches);
    }
}

}  // namespace
}  // namespace platform
