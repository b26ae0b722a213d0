#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/fs/DriveMap.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostFileSystem.h"
#include "tests/platform/fs/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

// The default is built once a process, from the variables of the first test
// that asks for it; they point into a temporary folder, never at the real
// home folder. CTest runs each test in a process of its own.
void UseTemporaryHome(const TempFolder& home) {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    ::unsetenv("VIEWER_DRIVES");
}

TEST(DefaultFileSystemTest, DefaultIsBuiltFromTheDriveMapAndPreparesWindows) {
    TempFolder home;
    UseTemporaryHome(home);
    if (DefaultDriveMap().emulatedWindows != home.path() / "data/viewer/C")
        GTEST_SKIP() << "the default was built by an earlier test of this process";
    IFileSystem& files = FileSystem();
    EXPECT_EQ(DefaultDriveMap().source, "default");
    EXPECT_TRUE(files.FolderExists("C:\\WINDOWS\\SYSTEM32"));
    EXPECT_TRUE(files.FolderExists("C:\\temp"));
    EXPECT_TRUE(files.FolderExists("C:\\Program Files"));
    EXPECT_TRUE(fs::is_directory(home.path() / "data/viewer/C/Windows/system32"));
    EXPECT_TRUE(files.FolderExists("Z:\\"));
    EXPECT_EQ(files.ToWindows(home.path() / "data/viewer/C/Temp"), "C:\\Temp");
    EXPECT_EQ(&FileSystem(), &files);
}

TEST(DefaultFileSystemTest, CanBeReplacedAndRestored) {
    TempFolder home;
    UseTemporaryHome(home);
    TempFolder other;
    other.Write("only-here.txt", "x");
    IFileSystem& before = FileSystem();
    SetFileSystem(std::make_shared<HostFileSystem>(std::vector<DriveEntry>{DriveEntry{'Q', other.path(), ""}}));
    EXPECT_TRUE(FileSystem().FileExists("Q:\\ONLY-HERE.TXT"));
    EXPECT_FALSE(before.FileExists("Q:\\ONLY-HERE.TXT"));  // the old one is still usable
    SetFileSystem(nullptr);
    EXPECT_FALSE(FileSystem().FileExists("Q:\\ONLY-HERE.TXT"));
    EXPECT_EQ(FileSystem().Drives().size(), DefaultDriveMap().drives.size());
}

}  // namespace
}  // namespace platform
