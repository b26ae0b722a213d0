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

// The default is built once a process, from the variables in force when a
// test first asks for it. Every test of the process shares one temporary
// home, set before the first test runs, so the tests agree whatever their
// order and never touch the real home folder.
class TemporaryHome final : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<TempFolder>();
        ::setenv("HOME", home_->path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_->path() / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_->path() / "config").c_str(), 1);
        ::unsetenv("VIEWER_DRIVES");
    }
    void TearDown() override { home_.reset(); }
    static const fs::path& Path() { return home_->path(); }

private:
    static inline std::unique_ptr<TempFolder> home_;
};

[[maybe_unused]] const auto* const kHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

TEST(DefaultFileSystemTest, DefaultIsBuiltFromTheDriveMapAndPreparesWindows) {
    const fs::path& home = TemporaryHome::Path();
    ASSERT_EQ(DefaultDriveMap().emulatedWindows, home / "data/viewer/C");
    IFileSystem& files = FileSystem();
    EXPECT_EQ(DefaultDriveMap().source, "default");
    EXPECT_TRUE(files.FolderExists("C:\\WINDOWS\\SYSTEM32"));
    EXPECT_TRUE(files.FolderExists("C:\\temp"));
    EXPECT_TRUE(files.FolderExists("C:\\Program Files"));
    EXPECT_TRUE(fs::is_directory(home / "data/viewer/C/Windows/system32"));
    EXPECT_TRUE(files.FolderExists("Z:\\"));
    EXPECT_EQ(files.ToWindows(home / "data/viewer/C/Temp"), "C:\\Temp");
    EXPECT_EQ(&FileSystem(), &files);
}

TEST(DefaultFileSystemTest, CanBeReplacedAndRestored) {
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
