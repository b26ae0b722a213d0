/*
 * Checks that FindExecutableA looks up a file's extension under the classes root and follows the
 * named type to its open command. It then returns the program from that command line. The fixture
 * maps drive D: onto the test folder and installs that file system for module lookups. It removes
 * it again before the base fixture's cleanup.
 */
#include "platform/registry/ShellAssociation.h"

#include <cstring>
#include <memory>

#include "platform/fs/HostFileSystem.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace platform;

namespace {

// Files are named by Windows paths; drive D: stands for the test's folder.
class ShellAssociationTest : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        drives_ = std::make_unique<HostFileSystem>(std::vector<DriveEntry>{{'D', folder_, ""}});
        // TearDown clears this before drives_ is destroyed, so the installed pointer never
        // outlives the file system.
        SetModuleFileSystem(drives_.get());
    }
    void TearDown() override {
        SetModuleFileSystem(nullptr);
        TempRegistry::TearDown();
    }

    std::unique_ptr<HostFileSystem> drives_;
};

TEST_F(ShellAssociationTest, FindsTheProgramOfAnAssociatedFile) {
    std::string page = folder_ + "/page.htm";
    std::ofstream(page) << "<html>";
    char result[MAX_PATH];
    // With the file present but no entry for .htm, the call answers SE_ERR_NOASSOC and leaves an
    // empty string.
    EXPECT_EQ(FindExecutableA("D:\\page.htm", nullptr, result), SE_ERR_NOASSOC);
    EXPECT_STREQ(result, "");

    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, ".htm", "", "htmlfile"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", "",
                             "\"C:\\Program Files\\Browser\\browser.exe\" -nohome \"%1\""),
              ERROR_SUCCESS);
    // Results above 32 mean success. The drive letter, slash direction and file name case all
    // differ from what is on disk. The returned program has lost its quotes and arguments.
    EXPECT_GT(FindExecutableA("d:/PAGE.htm", nullptr, result), 32u);
    EXPECT_STREQ(result, "C:\\Program Files\\Browser\\browser.exe");
    // Relative to a folder, and an unquoted command line.
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", "", "C:\\b\\x.exe %1"), ERROR_SUCCESS);
    EXPECT_GT(FindExecutableA("page.htm", "D:\\", result), 32u);
    EXPECT_STREQ(result, "C:\\b\\x.exe");
}

TEST_F(ShellAssociationTest, MissingFilesAndOverlongProgramsAreHandled) {
    char result[MAX_PATH];
    EXPECT_EQ(FindExecutableA("D:\\none.htm", nullptr, result), SE_ERR_FNF);
    EXPECT_EQ(FindExecutableA("Q:\\p.htm", nullptr, result), SE_ERR_FNF);   // no such drive
    std::string page = folder_ + "/p.htm";
    std::ofstream(page) << "x";
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, ".htm", "", "h"), ERROR_SUCCESS);
    std::string longProgram = "C:\\" + std::string(1000, 'a') + ".exe";
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "h\\shell\\open\\command", "", longProgram), ERROR_SUCCESS);
    EXPECT_GT(FindExecutableA("D:\\p.htm", nullptr, result), 32u);
    // The thousand-character program is cut to MAX_PATH - 1 characters, leaving room for the zero
    // byte.
    EXPECT_EQ(std::strlen(result), MAX_PATH - 1);
}

}  // namespace
