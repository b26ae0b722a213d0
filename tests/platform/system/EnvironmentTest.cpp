/*
 * Checks HostEnvironment, which answers variable lookups in three ways: a fixed Windows folder,
 * values set on the object, and otherwise the host process's environment matched without regard to
 * case. It also maps the executable's folder onto a drive of its file system. FakeEnvironment
 * answers from scripted values and logs each call.
 */
#include "platform/system/Environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fs/HostFileSystem.h"
#include "tests/platform/fs/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

TEST(HostEnvironmentTest, WindowsFolderWhateverTheHostSays) {
    TempFolder c;
    HostFileSystem files({DriveEntry{'C', c.path(), ""}});
    ::setenv("windir", "/not/a/windows/path", 1);
    HostEnvironment env(files);
    // The host's own windir is ignored. The Windows folder defaults to C:\Windows unless the
    // constructor is given one, and SystemRoot and SYSTEMDRIVE follow from it.
    EXPECT_EQ(env.Get("windir"), "C:\\Windows");
    EXPECT_EQ(env.Get("WINDIR"), "C:\\Windows");
    EXPECT_EQ(env.Get("SystemRoot"), "C:\\Windows");
    EXPECT_EQ(env.Get("SYSTEMDRIVE"), "C:");
    HostEnvironment other(files, "D:\\WINNT");
    EXPECT_EQ(other.Get("windir"), "D:\\WINNT");
    ::unsetenv("windir");
}

TEST(HostEnvironmentTest, OtherNamesComeFromTheHostWithoutRegardToCase) {
    TempFolder c;
    HostFileSystem files({DriveEntry{'C', c.path(), ""}});
    HostEnvironment env(files);
    ::setenv("VIEWER_TEST_Variable", "value", 1);
    EXPECT_EQ(env.Get("VIEWER_TEST_Variable"), "value");
    EXPECT_EQ(env.Get("viewer_test_variable"), "value");
    EXPECT_EQ(env.Get("VIEWER_TEST_MISSING"), std::nullopt);
    // An empty name, or one holding '=', finds nothing.
    EXPECT_EQ(env.Get(""), std::nullopt);
    EXPECT_EQ(env.Get("A=B"), std::nullopt);
    // Set() stays inside the object and comes first.
    env.Set("viewer_test_variable", "mine");
    EXPECT_EQ(env.Get("VIEWER_TEST_VARIABLE"), "mine");
    EXPECT_STREQ(::getenv("VIEWER_TEST_Variable"), "value");
    // Setting nullopt hides the host's value rather than falling back to it.
    env.Set("Viewer_Test_Variable", std::nullopt);
    EXPECT_EQ(env.Get("VIEWER_TEST_Variable"), std::nullopt);
    env.Set("windir", "E:\\Win");
    EXPECT_EQ(env.Get("WinDir"), "E:\\Win");
    ::unsetenv("VIEWER_TEST_Variable");
}

TEST(HostEnvironmentTest, ProgramFolderIsTheExecutablesFolderOnADrive) {
    HostFileSystem whole({DriveEntry{'Z', "/", ""}});
    HostEnvironment env(whole);
    // Drive Z: maps the host root, so the expected folder is the executable's host folder with Z:
    // in front and slashes turned into backslashes.
    std::string expected = "Z:" + fs::read_symlink("/proc/self/exe").parent_path().string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(env.ProgramFolder(), expected);
    EXPECT_TRUE(whole.FolderExists(env.ProgramFolder()));

    // A trailing backslash is dropped except on a drive root such as C:\, and an empty folder
    // brings back the executable's folder.
    env.SetProgramFolder("C:\\Program Files\\Viewer\\");
    EXPECT_EQ(env.ProgramFolder(), "C:\\Program Files\\Viewer");
    env.SetProgramFolder("C:\\");
    EXPECT_EQ(env.ProgramFolder(), "C:\\");
    env.SetProgramFolder("");
    EXPECT_EQ(env.ProgramFolder(), expected);

    TempFolder c;
    HostFileSystem elsewhere({DriveEntry{'C', c.path(), ""}});
    // When the executable's folder lies outside every mapped drive, there is no Windows path for
    // it and the answer is empty.
    EXPECT_EQ(HostEnvironment(elsewhere).ProgramFolder(), "");
}

TEST(FakeEnvironmentTest, ScriptsVariablesAndRecordsCalls) {
    FakeEnvironment env;
    EXPECT_EQ(env.Get("WINDIR"), "C:\\Windows");
    env.Set("Path", "C:\\Tools");
    EXPECT_EQ(env.Get("PATH"), "C:\\Tools");
    env.Set("PATH", std::nullopt);
    EXPECT_EQ(env.Get("path"), std::nullopt);
    EXPECT_EQ(env.ProgramFolder(), "C:\\Program Files\\Viewer");
    env.SetProgramFolder("D:\\App");
    EXPECT_EQ(env.ProgramFolder(), "D:\\App");
    // The log names each Get, Set, unset and ProgramFolder call in order; SetProgramFolder leaves
    // no entry.
    EXPECT_EQ(env.calls, (std::vector<std::string>{"Get WINDIR", "Set Path=C:\\Tools", "Get PATH", "Unset PATH",
                                                   "Get path", "ProgramFolder", "ProgramFolder"}));
}

}  // namespace
}  // namespace platform
