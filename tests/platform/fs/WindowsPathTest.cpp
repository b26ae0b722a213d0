/*
 * Tests the Windows path parser and formatter with a table of inputs and their expected error or
 * normalised form. It then checks the limits on embedded zero bytes and on length, and the two-way
 * mapping between host file names and Windows names.
 */
#include "platform/fs/WindowsPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct ParseCase {
    const char* input;
    FsError error;
    const char* formatted;  // when error is None
};

TEST(WindowsPathTest, ParsesAndNormalises) {
    // Normalising upper-cases the drive letter, turns slashes into backslashes, collapses repeated
    // separators, drops a trailing one and resolves . and ..; a .. at the root stays at the root,
    // as C:\..\..\Windows shows, and ... is kept as an ordinary name.
    const ParseCase cases[] = {
        {"C:\\", FsError::None, "C:\\"},
        {"c:", FsError::None, "C:\\"},
        {"c:/", FsError::None, "C:\\"},
        {"C:\\Temp\\a.txt", FsError::None, "C:\\Temp\\a.txt"},
        {"c:/temp/A.TXT", FsError::None, "C:\\temp\\A.TXT"},
        {"C:\\\\Temp//x\\", FsError::None, "C:\\Temp\\x"},
        {"C:Temp", FsError::None, "C:\\Temp"},
        {"C:\\.\\a\\.\\b", FsError::None, "C:\\a\\b"},
        {"C:\\a\\..\\b", FsError::None, "C:\\b"},
        {"C:\\..", FsError::None, "C:\\"},
        {"C:\\..\\..\\Windows", FsError::None, "C:\\Windows"},
        {"C:\\a\\b\\..\\..\\..\\c", FsError::None, "C:\\c"},
        {"z:\\Папка\\Файл.txt", FsError::None, "Z:\\Папка\\Файл.txt"},
        {"C:\\a b\\c d.txt", FsError::None, "C:\\a b\\c d.txt"},
        {"C:\\...", FsError::None, "C:\\..."},
        {"C:\\a?b", FsError::InvalidName, nullptr},
        {"C:\\*.txt", FsError::InvalidName, nullptr},
        {"C:\\a<b", FsError::InvalidName, nullptr},
        {"C:\\a>b", FsError::InvalidName, nullptr},
        {"C:\\a|b", FsError::InvalidName, nullptr},
        {"C:\\a\"b", FsError::InvalidName, nullptr},
        {"C:\\a:b", FsError::InvalidName, nullptr},
        {"C:\\a\tb", FsError::InvalidName, nullptr},
        {"1:\\a", FsError::InvalidName, nullptr},
        {"", FsError::PathNotFound, nullptr},
        {"C", FsError::PathNotFound, nullptr},
        {"Temp\\a.txt", FsError::PathNotFound, nullptr},
        {"\\Temp", FsError::PathNotFound, nullptr},
        {"\\\\server\\share\\a", FsError::PathNotFound, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // Wildcards and reserved characters in a name, or a drive that is not a letter, give
        // InvalidName; an input with no drive letter, a rooted path without one and a UNC path
        // give PathNotFound.
        const auto result = ParseWindowsPath(c.input);
        EXPECT_EQ(result.error, c.error);
        if (c.error == FsError::None) {
            EXPECT_EQ(FormatWindowsPath(result.path), c.formatted);
        }
    }
}

TEST(WindowsPathTest, RefusesEmbeddedZeroAndOverlongPaths) {
    // The length 6 must be passed so that the string keeps its zero byte and the byte after it.
    EXPECT_EQ(ParseWindowsPath(std::string("C:\\a\0b", 6)).error, FsError::InvalidName);
    // Three characters of prefix plus 40000 letters, far past the length the parser accepts, is
    // refused as InvalidName rather than PathNotFound.
    EXPECT_EQ(ParseWindowsPath("C:\\" + std::string(40000, 'a')).error, FsError::InvalidName);
}

TEST(WindowsPathTest, HostNamesMapToPrivateUseCharacters) {
    // Each character Windows forbids in a name becomes the private-use character U+F000 plus its
    // code, so ':' (0x3A) gives U+F03A and a tab (0x09) gives U+F009; other characters, Cyrillic
    // included, are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"plain.txt", "plain.txt"},
        {"a:b", "a\uF03Ab"},
        {"why?", "why\uF03F"},
        {"<*>|\"", "\uF03C\uF02A\uF03E\uF07C\uF022"},
        {"back\\slash", "back\uF05Cslash"},
        {"tab\there", "tab\uF009here"},
        {"Файл:1", "Файл\uF03A1"},
    };
    // Each pair is checked in both directions, and the mapped name must also pass
    // IsValidWindowsName.
    for (const auto& [host, windows] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(HostNameToWindows(host), windows);
        EXPECT_TRUE(IsValidWindowsName(HostNameToWindows(host)));
        EXPECT_EQ(WindowsNameToHost(windows), host);
    }
    // Private-use characters that stand for nothing, and one standing for '/',
    // pass unchanged.
    EXPECT_EQ(WindowsNameToHost("\uF041\uF02F\uF000\uF0FF"), "\uF041\uF02F\uF000\uF0FF");
}

}  // namespace
}  // namespace platform
