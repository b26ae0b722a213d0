/*
 * Checks the path helpers. They join a folder and a relative path, reading backslashes as
 * separators and resolving dot segments. They also find a path's parent folder, tell folders from
 * files on disk, and recognize Windows-style paths.
 */
#include "control/base/FileName.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace control::base {
namespace {

// A leading slash on the relative part does not make it absolute; it is still appended to the
// folder.
TEST(FileNameTest, JoinsWithOneSeparatorAndReadsBackslashesAsSeparators) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"/a/b", "c", "/a/b/c"},
        {"/a/b/", "c", "/a/b/c"},
        {"/a/b", "DjVu\\profiles", "/a/b/DjVu/profiles"},
        {"/a/b", "/c", "/a/b/c"},
        {"/a/b", "../c", "/a/c"},
        {"/a/b", "./c/", "/a/b/c"},
        {"/", "profiles", "/profiles"},
        {"", "x/y", "x/y"},
        {"/a", "", "/a"},
    };
    for (const auto& [folder, relative, joined] : cases) {
        EXPECT_EQ(JoinPath(folder, relative), joined) << folder << " + " << relative;
    }
}

// A trailing slash is ignored, the root is its own parent, and a bare name's parent is ".".
TEST(FileNameTest, FindsTheFolderThatHoldsAPath) {
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/c.xml", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"c.xml", "."},
    };
    for (const auto& [path, parent] : cases) EXPECT_EQ(ParentFolder(path), parent) << path;
}

TEST(FileNameTest, TellsFoldersFromFilesOnDisk) {
    testing::TempTree tree;
    const std::string folder = tree.Folder("sub");
    const std::string file = tree.File("sub/f.txt", "x");
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(IsFile(folder));
    EXPECT_TRUE(IsFile(file));
    EXPECT_FALSE(IsFolder(file));
    EXPECT_FALSE(IsFolder(tree.Path("missing")));
    EXPECT_FALSE(IsFile(tree.Path("missing")));
    EXPECT_FALSE(IsFolder(""));
}

// Only a letter before the colon counts as a drive, and a double-backslash server prefix also
// counts.
TEST(FileNameTest, RecognisesWindowsPaths) {
    const std::pair<std::string, bool> cases[] = {
        {"C:\\Program Files", true}, {"c:/x", true}, {"\\\\server\\share", true},
        {"/usr/share", false},       {"relative", false}, {"1:/x", false}, {"", false},
    };
    for (const auto& [path, windows] : cases) EXPECT_EQ(LooksLikeWindowsPath(path), windows) << path;
}

}  // namespace
}  // namespace control::base
