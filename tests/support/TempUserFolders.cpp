/*
 * A global test environment that creates a fresh temporary folder before the first test, points
 * the XDG data and config homes at subfolders of it, and unsets VIEWER_DRIVES; after the last test
 * it deletes the folder. TempUserFolder returns that path.
 */
#include "tests/support/TempUserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

// A function-local static exists from its first use, whatever order static objects are set up in.
std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

class TempUserFolders final : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "user-folders-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place. On failure the assert returns from
        // SetUp, so Folder() stays empty.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder() = pattern;
        ::setenv("XDG_DATA_HOME", (Folder() / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Folder() / "config").c_str(), 1);
        ::unsetenv("VIEWER_DRIVES");
    }
    void TearDown() override {
        std::error_code ec;
        // The empty check skips removal when SetUp failed.
        if (!Folder().empty()) std::filesystem::remove_all(Folder(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const g_tempUserFolders =
    ::testing::AddGlobalTestEnvironment(new TempUserFolders);

}  // namespace

const std::filesystem::path& TempUserFolder() { return Folder(); }

}  // namespace testsupport
