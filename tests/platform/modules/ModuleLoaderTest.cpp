/*
 * Tests the Windows-style module calls (LoadLibraryA, GetProcAddress, GetModuleFileNameA,
 * FreeLibrary, ModuleFromAddress) against a real shared library, the one FixtureModule.cpp builds.
 * Before each test, the fixture makes a HostFileSystem the module file system, with drive Z:
 * mapped to the host's root, so a Windows path such as Z:\... reaches host files. TearDown clears
 * it again. OneFolderFileSystem maps a single folder and records every path it is asked to
 * translate, so a test can see what the loader queried. Each failure case checks both the result
 * and the last-error code.
 */
#include "platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "kernel/AsciiCase.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/modules/LastError.h"

using namespace platform;

namespace {

// FIXTURE_MODULE_PATH is a macro not defined in this file; the tests treat its value as a host
// path to the fixture library.
std::string FixturePath() { return FIXTURE_MODULE_PATH; }

// A host path as seen through drive Z:, which stands for the host's root.
std::string AsWindows(std::string path) {
    // For example, "/tmp/m.so" becomes "\tmp\m.so" here and "Z:\tmp\m.so" below, because the host
    // root maps to Z:.
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

// Maps one Windows folder onto one host folder; everything else is unmapped.
class OneFolderFileSystem final : public IFileSystem {
public:
    // windowsFolder must end in a separator: ToHost strips exactly its length and ToWindows
    // appends straight after it, as with "C:\Plugins\".
    OneFolderFileSystem(std::string windowsFolder, std::filesystem::path hostFolder)
        : windows_(std::move(windowsFolder)), host_(std::move(hostFolder)) {}
    std::vector<DriveEntry> Drives() const override { return {}; }
    DriveType GetDriveType(std::string_view) const override { return DriveType::Fixed; }
    std::optional<std::filesystem::path> ToHost(std::string_view path) const override {
        // Every query is recorded, including ones that fail to map, so the test can check which
        // path the loader asked about first.
        calls.push_back(std::string(path));
        // The prefix match is exact and case-sensitive, so "c:\plugins\x.dll" is unmapped while
        // "C:\Plugins\x.dll" maps to host_/"x.dll".
        if (path.substr(0, windows_.size()) != windows_) return std::nullopt;
        return host_ / std::string(path.substr(windows_.size()));
    }
    std::optional<std::string> ToWindows(const std::filesystem::path& host) const override {
        auto rel = std::filesystem::relative(host, host_);
        // An empty result means no relation, and a leading ".." means the path lies outside host_;
        // both are unmapped. For example, host_ /a and /a/m.so give "C:\Plugins\m.so".
        if (rel.empty() || rel.string().rfind("..", 0) == 0) return std::nullopt;
        return windows_ + rel.string();
    }
    // The remaining queries report nothing found and the writes return a default status.
    std::optional<std::string> Canonical(std::string_view) const override { return std::nullopt; }
    bool FileExists(std::string_view) const override { return false; }
    bool FolderExists(std::string_view) const override { return false; }
    std::optional<std::uint64_t> FileLength(std::string_view) const override { return std::nullopt; }
    std::vector<DirEntry> List(std::string_view, FsError*) const override { return {}; }
    FsStatus CreateFolder(std::string_view) override { return {}; }
    FsStatus RemoveFolder(std::string_view) override { return {}; }
    FsStatus CopyFile(std::string_view, std::string_view, bool) override { return {}; }
    FsStatus Move(std::string_view, std::string_view) override { return {}; }
    FsStatus DeleteFile(std::string_view) override { return {}; }
    std::optional<std::string> ReadAll(std::string_view, FsError*) const override { return std::nullopt; }
    std::optional<std::string> ReadHead(std::string_view, std::size_t, FsError*) const override { return std::nullopt; }
    FsStatus WriteAll(std::string_view, std::string_view) override { return {}; }

    // It is mutable so that the const ToHost can append to it.
    mutable std::vector<std::string> calls;

private:
    std::string windows_;
    std::filesystem::path host_;
};

// Each test maps paths through a file system of its own, with drive Z: for
// the host's root, so that no test depends on the user's drive map.
class ModuleLoader : public ::testing::Test {
protected:
    // A test that installs its own file system replaces this one, and TearDown clears the setting
    // so no later test reaches this fixture's member.
    void SetUp() override { SetModuleFileSystem(&drives_); }
    void TearDown() override { SetModuleFileSystem(nullptr); }

    // A single drive: letter Z with the host root "/".
    HostFileSystem drives_{{DriveEntry{'Z', "/", ""}}};
};

TEST_F(ModuleLoader, LoadsByWindowsPathAndFindsExports) {
    HMODULE module = LoadLibraryA(AsWindows(FixturePath()).c_str());
    ASSERT_NE(module, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "fixture_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // A second load of the same file is the same module, whatever the
    // letter case and separators of its name.
    std::string other = AsWindows(FixturePath());
    // "Z:\tmp\m.so" becomes "Z:/TMP/M.SO". The test expects the same handle, so the loader must
    // match names regardless of case and separator.
    std::replace(other.begin(), other.end(), '\\', '/');
    other = kernel::AsciiUpper(other);
    HMODULE again = LoadLibraryA(other.c_str());
    EXPECT_EQ(again, module);

    // The error is cleared first so that only the failed lookup can set ERROR_PROC_NOT_FOUND.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "no_such_export"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    char path[4096];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // The expected name is the canonical host path, with links resolved, in its Z: form.
    EXPECT_EQ(std::string(path, length), AsWindows(std::filesystem::canonical(FixturePath()).string()));
    // Two loads need two frees, and each succeeds. A third free of the released handle fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleLoader, FailuresSetTheSystemsCodes) {
    std::string text = ::testing::TempDir() + "/not-a-module.dll";
    // The file exists and starts with "MZ" but is not a module, so the expected code is bad format
    // rather than not found.
    std::ofstream(text) << "MZ but not really";
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {"Z:\\no\\such\\folder\\npdjvu.dll", ERROR_MOD_NOT_FOUND},
        {AsWindows(text), ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
        {AsWindows(::testing::TempDir()), ERROR_MOD_NOT_FOUND},   // a folder
        {"Q:\\npdjvu.dll", ERROR_MOD_NOT_FOUND},                // no such drive
        {FixturePath(), ERROR_MOD_NOT_FOUND},                    // a host path is no Windows path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The error is reset on each case so that a code left from an earlier case cannot pass.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ModuleLoader, ModuleFileNameIsCutToTheBuffer) {
    HMODULE module = LoadLibraryA(AsWindows(FixturePath()).c_str());
    ASSERT_NE(module, nullptr);
    char full[4096];
    DWORD length = GetModuleFileNameA(module, full, sizeof full);
    // The name must be longer than the 8-byte buffer below, or no cut would happen.
    ASSERT_GT(length, 8u);
    char small[8];
    // The '#' fill shows that the terminator checked below was written by the call rather than
    // left in the buffer.
    std::memset(small, '#', sizeof small);
    SetLastError(0);
    // When the name is cut, the call returns the buffer size, keeps 7 characters plus a
    // terminator, and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(module, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[7], '\0');
    EXPECT_EQ(std::string(small), std::string(full, 7));
    // A zero-size buffer yields 0.
    EXPECT_EQ(GetModuleFileNameA(module, small, 0), 0u);
    FreeLibrary(module);
}

TEST_F(ModuleLoader, PathsGoThroughTheFileSystemWhenOneIsSet) {
    auto folder = std::filesystem::path(FixturePath()).parent_path();
    auto name = std::filesystem::path(FixturePath()).filename().string();
    OneFolderFileSystem fs("C:\\Plugins\\", folder);
    // This replaces the fixture's Z: map for the rest of the test.
    SetModuleFileSystem(&fs);
    HMODULE module = LoadLibraryA(("C:\\Plugins\\" + name).c_str());
    char path[4096];
    // The guard avoids passing a null handle when the load failed; the assert just below then
    // stops the test.
    DWORD length = module ? GetModuleFileNameA(module, path, sizeof path) : 0;
    ASSERT_NE(module, nullptr);
    // The first path the loader asked this file system to map is the name exactly as given.
    EXPECT_EQ(fs.calls.front(), "C:\\Plugins\\" + name);
    // The reported name comes back through ToWindows as C:\Plugins\..., not in the host's Z: form.
    EXPECT_EQ(std::string(path, length), "C:\\Plugins\\" + name);
    FreeLibrary(module);

    SetLastError(0);
    // D: lacks the "C:\Plugins\" prefix, so ToHost gives no path and the load fails as not found.
    EXPECT_EQ(LoadLibraryA("D:\\elsewhere\\x.dll"), nullptr);   // unmapped
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleLoader, WithoutAFileSystemOfItsOwnTheProcessFileSystemMapsPaths) {
    auto folder = std::filesystem::path(FixturePath()).parent_path();
    auto name = std::filesystem::path(FixturePath()).filename().string();
    SetFileSystem(std::make_shared<HostFileSystem>(std::vector<DriveEntry>{{'P', folder, ""}}));
    // With no module file system set, the test expects the loader to map paths through the process
    // file system set just above.
    SetModuleFileSystem(nullptr);
    // Drive letters and names are found without regard to case, as Windows does.
    HMODULE module = LoadLibraryA(("p:\\" + name).c_str());
    char path[4096];
    DWORD length = module ? GetModuleFileNameA(module, path, sizeof path) : 0;
    // HostPathOf and WindowsPathOf translate through the same P: map, each the inverse of the
    // other here.
    EXPECT_EQ(HostPathOf("P:\\" + name), (folder / name).string());
    EXPECT_EQ(WindowsPathOf((folder / name).string()), "P:\\" + name);
    // This is cleared before the assert below, since a failing ASSERT returns early and TearDown
    // does not reset it.
    SetFileSystem(nullptr);
    ASSERT_NE(module, nullptr);
    // The name was loaded as "p:\..." but is reported with the drive's own upper-case letter.
    EXPECT_EQ(std::string(path, length), "P:\\" + name);
    FreeLibrary(module);
}

TEST_F(ModuleLoader, TheModuleOfAnAddressIsTheProgramOrTheLibrary) {
    // FixturePath lives in the test program itself, so its module's file name must equal the
    // program's, which GetModuleFileNameA gives for a null handle.
    HMODULE own = ModuleFromAddress(reinterpret_cast<const void*>(&FixturePath));
    ASSERT_NE(own, nullptr);
    char path[4096];
    DWORD length = GetModuleFileNameA(own, path, sizeof path);
    char program[4096];
    DWORD programLength = GetModuleFileNameA(nullptr, program, sizeof program);
    EXPECT_EQ(std::string(path, length), std::string(program, programLength));

    HMODULE module = LoadLibraryA(AsWindows(FixturePath()).c_str());
    ASSERT_NE(module, nullptr);
    // A data export, not only code, must resolve to the library that holds it.
    void* data = reinterpret_cast<void*>(GetProcAddress(module, "fixture_data"));
    EXPECT_EQ(ModuleFromAddress(data), module);
    FreeLibrary(module);
}

}  // namespace
