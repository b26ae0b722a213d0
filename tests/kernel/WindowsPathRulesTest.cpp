/*
 * Checks the Windows path helpers: joining a folder and a name, splitting at the last separator,
 * reading the drive letter, normalising an absolute drive path into components and formatting it
 * back, and the per-character rules for names. Slash and backslash both count as separators. A
 * drive root is recognised only when an ASCII letter comes before the colon. NormaliseWindowsPath
 * returns either an error with no components or a path that FormatWindowsPath writes with
 * backslashes and an uppercase drive letter.
 */
#include "kernel/WindowsPathRules.h"

#include <gtest/gtest.h>

namespace kernel {
namespace {

TEST(WindowsPathRules, JoinsAFolderAndAName) {
    struct Case {
        std::string_view folder, name, joined;
    };
    // A separator is added only when the folder does not already end in one. A bare drive such as
    // C: still gets a backslash, an empty folder gives the name alone, and an empty name leaves a
    // trailing separator.
    const Case cases[] = {
        {"C:\\Temp", "a.txt", "C:\\Temp\\a.txt"},
        {"C:\\", "a.txt", "C:\\a.txt"},
        {"C:/", "a.txt", "C:/a.txt"},
        {"C:\\Temp\\", "a.txt", "C:\\Temp\\a.txt"},
        {"C:\\Temp", "", "C:\\Temp\\"},
        {"", "a.txt", "a.txt"},
        {"C:", "a.txt", "C:\\a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinWindowsPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(WindowsPathRules, SplitsAtTheLastSeparator) {
    struct Case {
        std::string_view path, folder, name;
        bool hasFolder;
    };
    const Case cases[] = {
        {"C:\\Temp\\a.txt", "C:\\Temp", "a.txt", true},
        {"C:\\a.txt", "C:\\", "a.txt", true},
        {"C:/a/b/", "C:/a/b", "", true},
        {"C:a.txt", "C:", "a.txt", true},
        {"C:", "C:", "", true},
        {"\\a.txt", "\\", "a.txt", true},
        {"sub\\a.txt", "sub", "a.txt", true},
        {"a.txt", "", "a.txt", false},
        {"1:\\a", "1:", "a", true},  // not a drive letter, so not a root
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        const WindowsPathSplit split = SplitWindowsPath(c.path);
        EXPECT_EQ(split.folder, c.folder) << c.path;
        EXPECT_EQ(split.name, c.name) << c.path;
        EXPECT_EQ(split.hasFolder, c.hasFolder) << c.path;
    }
}

TEST(WindowsPathRules, FindsTheDriveLetterAndSeparators) {
    struct Case {
        std::string_view path;
        char drive;
        bool endsWithSeparator;
    };
    const Case cases[] = {
        {"c:\\", 'C', true}, {"D:", 'D', false}, {"z:/x/", 'Z', true}, {"1:\\", 0, true},
        {"\\\\server\\share", 0, false}, {"C", 0, false}, {"", 0, false}, {"C;\\", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriveLetterOf(c.path), c.drive) << c.path;
        EXPECT_EQ(EndsWithPathSeparator(c.path), c.endsWithSeparator) << c.path;
    }
}

TEST(WindowsPathRules, TakesAbsolutePathsApart) {
    struct Case {
        std::string_view text;
        WindowsPathError error;
        std::string_view formatted;  // of the path taken apart, when no error
    };
    // Normalising resolves . and .., collapses repeated separators and drops a trailing one. A ..
    // above the root stays at the root, and a bare C: or C:name is taken as rooted at C:. A name
    // that a later .. cancels, such as a|b, is still checked and refused.
    const Case cases[] = {
        {"c:/Temp\\.\\a\\..\\B.txt", WindowsPathError::None, "C:\\Temp\\B.txt"},
        {"C:", WindowsPathError::None, "C:\\"},
        {"C:name", WindowsPathError::None, "C:\\name"},
        {"C:\\..\\..\\x", WindowsPathError::None, "C:\\x"},
        {"C:\\\\a//b\\", WindowsPathError::None, "C:\\a\\b"},
        {"relative\\x", WindowsPathError::NoDrive, ""},
        {"\\\\server\\share", WindowsPathError::NoDrive, ""},
        {"1:\\x", WindowsPathError::InvalidName, ""},
        {"C:\\a?b", WindowsPathError::InvalidName, ""},
        {"C:\\a|b\\..", WindowsPathError::InvalidName, ""},
        {"", WindowsPathError::NoDrive, ""},
    };
    for (const Case& c : cases) {
        const NormalisedWindowsPath n = NormaliseWindowsPath(c.text);
        EXPECT_EQ(n.error, c.error) << c.text;
        // A failed normalisation must leave no components behind, so callers cannot use half a
        // path.
        if (c.error == WindowsPathError::None) EXPECT_EQ(FormatWindowsPath(n.path), c.formatted) << c.text;
        else EXPECT_TRUE(n.path.components.empty()) << c.text;
    }
    // A path longer than kMaxWindowsPathBytes is reported as InvalidName, not as a separate kind
    // of error.
    EXPECT_EQ(NormaliseWindowsPath("C:\\" + std::string(kMaxWindowsPathBytes, 'a')).error, WindowsPathError::InvalidName);
}

TEST(WindowsPathRules, RefusesTheCharactersWindowsRefusesInNames) {
    // Both separators, the reserved punctuation and control bytes are refused. DEL and bytes above
    // 0x7F, such as those in UTF-8 names, are allowed.
    for (const char c : std::string_view("<>:\"|?*\\/\x01\x1F"))
        EXPECT_TRUE(IsRefusedInWindowsName(c)) << static_cast<int>(c);
    for (const char c : std::string_view(" .-_~#%&'()[]{}+,;=@^`!$a\x7F\x80\xD0"))
        EXPECT_FALSE(IsRefusedInWindowsName(c)) << static_cast<int>(c);
    // Zero is checked on its own because a string_view built from a literal stops before its
    // terminator.
    EXPECT_TRUE(IsRefusedInWindowsName('\0'));
    // Non-ASCII UTF-8 letters, spaces and parentheses pass, while a single colon makes the whole
    // name invalid.
    EXPECT_TRUE(IsValidWindowsName("Отчёт (1).doc"));
    EXPECT_FALSE(IsValidWindowsName("a:b"));
}

}  // namespace
}  // namespace kernel
