#include "control/base/CatalogueEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "control/base/FileName.h"
#include "platform/fs/DriveMap.h"
#include "tests/support/TempUserFolders.h"

namespace control::base {
namespace {

TEST(CatalogueEnvironmentTest, TheUserLocaleIsReadAndThePreviousSettingPutBack) {
    std::setlocale(LC_CTYPE, "C");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(UserLocaleName(), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    ::unsetenv("LC_ALL");
}

TEST(CatalogueEnvironmentTest, ProgramFolderIsTheRunningExecutablesFolder) {
    const std::string folder = RunningProgramFolder();
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_TRUE(IsFile(JoinPath(folder, "control_base_tests")));
}

TEST(CatalogueEnvironmentTest, TheProcessEnvironmentReadsVariables) {
    const CatalogueEnvironment env = CatalogueEnvironment::Process();
    ::setenv("DJVU_CONFIG_DIR", "/some/where", 1);
    EXPECT_EQ(env.getEnv("DJVU_CONFIG_DIR"), "/some/where");
    ::unsetenv("DJVU_CONFIG_DIR");
    EXPECT_FALSE(env.getEnv("DJVU_CONFIG_DIR").has_value());
}

// The process's file system is built from the user's drive map, whose
// emulated Windows folder is created on first use: in this test program it
// lies in the run's own temporary folder, never in the home folder.
TEST(CatalogueEnvironmentTest, TheProcessFileSystemStaysInTheTestsOwnFolders) {
    const CatalogueEnvironment env = CatalogueEnvironment::Process();
    ASSERT_NE(env.fileSystem, nullptr);
    const std::filesystem::path emulated = platform::DefaultDriveMap().emulatedWindows;
    ASSERT_FALSE(testsupport::TempUserFolder().empty());
    EXPECT_EQ(emulated, testsupport::TempUserFolder() / "data" / "viewer" / "C");
    EXPECT_TRUE(IsFolder((emulated / "Windows" / "system32").string()));
}

}  // namespace
}  // namespace control::base
