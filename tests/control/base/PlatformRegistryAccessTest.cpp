/*
 * Checks the Windows registry reader against values written with the raw registry calls. It then
 * checks that the process catalogue environment passes that reader and the process file system
 * into the base profile folder search. Values are written without a terminating zero, so the
 * reader must return exactly the stored bytes, and only for string types within the byte limit it
 * is given. The last test sets a process file system and clears it again before its assertions, so
 * no later test sees it.
 */
#include "control/base/PlatformRegistryAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "control/base/CatalogueEnvironment.h"
#include "control/base/ProfileFolders.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostFileSystem.h"
#include "platform/registry/Registry.h"
#include "tests/control/base/TestSupport.h"
#include "tests/platform/registry/RegistryTestFixture.h"

namespace control::base {
namespace {

using namespace platform;

// Creates or opens the key and stores the bytes with their exact count. For string types no
// terminating zero is written, so the reader must rely on the stored length. If the create fails,
// ASSERT_EQ returns from this helper before any key is opened.
void WriteValue(HKEY root, const char* key, const char* name, DWORD type, const std::string& bytes) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    // EXPECT_EQ rather than ASSERT_EQ, so a failed write still reaches the close below.
    EXPECT_EQ(RegSetValueExA(opened, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

// Gives the tests their own suite name while each runs in the TempRegistry fixture.
class PlatformRegistryAccessTest : public TempRegistry {};

TEST_F(PlatformRegistryAccessTest, ReadsStringValuesAsStoredAndNothingElse) {
    // The default value (empty name) is written under both roots with different text, so a read
    // from the wrong root would show.
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "", REG_SZ, "user folder");
    WriteValue(HKEY_LOCAL_MACHINE, "Software\\Test", "", REG_SZ, "machine folder");
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Named", REG_SZ, "named");
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Expand", REG_EXPAND_SZ, "%TEMP%\\x");
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Ansi", REG_SZ, "\xCF\xF0\xEE\xF4\xE8\xEB\xE8");
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Empty", REG_SZ, "");
    // The four bytes of a DWORD value; since it is not a string type, it must read as nothing.
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Binary", REG_BINARY, "abc");
    WriteValue(HKEY_CURRENT_USER, "Software\\Test", "Ten", REG_SZ, "0123456789");

    // Each row reads one value. maxBytes is an inclusive limit on the stored byte count, so the
    // ten bytes of Ten are read at 10 but not at 9 or 0. A name holding a zero byte must not be
    // cut short to match Ten.
    const struct {
        RegistryRoot root;
        const char* key;
        std::string_view name;
        std::size_t maxBytes;
        std::optional<std::string> expected;
    } cases[] = {
        {RegistryRoot::CurrentUser, "Software\\Test", "", 1023, "user folder"},
        {RegistryRoot::LocalMachine, "Software\\Test", "", 1023, "machine folder"},
        {RegistryRoot::CurrentUser, "SOFTWARE\\test", "named", 1023, "named"},   // names without regard to case
        {RegistryRoot::CurrentUser, "Software\\Test", "Expand", 1023, "%TEMP%\\x"},   // not expanded
        {RegistryRoot::CurrentUser, "Software\\Test", "Ansi", 1023, "\xCF\xF0\xEE\xF4\xE8\xEB\xE8"},
        {RegistryRoot::CurrentUser, "Software\\Test", "Empty", 1023, ""},
        {RegistryRoot::CurrentUser, "Software\\Test", "Number", 1023, std::nullopt},
        {RegistryRoot::CurrentUser, "Software\\Test", "Binary", 1023, std::nullopt},
        {RegistryRoot::CurrentUser, "Software\\Test", "Missing", 1023, std::nullopt},
        {RegistryRoot::CurrentUser, "Software\\Missing", "", 1023, std::nullopt},
        {RegistryRoot::LocalMachine, "Software\\Test", "Named", 1023, std::nullopt},   // only under HKCU
        {RegistryRoot::CurrentUser, "Software\\Test", "Ten", 10, "0123456789"},
        {RegistryRoot::CurrentUser, "Software\\Test", "Ten", 9, std::nullopt},   // one byte too long
        {RegistryRoot::CurrentUser, "Software\\Test", "Ten", 0, std::nullopt},
        {RegistryRoot::CurrentUser, "Software\\Test", std::string_view("Ten\0x", 5), 1023, std::nullopt},
    };
    const PlatformRegistryAccess& registry = PlatformRegistryAccess::Instance();
    for (const auto& c : cases) {
        // Labels any failure with key, name and limit; the string_view length keeps a name with a
        // zero byte whole.
        SCOPED_TRACE(std::string(c.key) + " / " + std::string(c.name) + " / " + std::to_string(c.maxBytes));
        EXPECT_EQ(registry.ReadString(c.root, c.key, c.name, c.maxBytes), c.expected);
    }
}

TEST_F(PlatformRegistryAccessTest, AnUnreadableRegistryReadsAsEmpty) {
    // WriteFile comes from the TempRegistry fixture; once these bytes are written, the read below
    // is expected to give no value rather than fail.
    WriteFile("this is no registry\n\x01\x02");
    EXPECT_EQ(PlatformRegistryAccess::Instance().ReadString(RegistryRoot::CurrentUser, kProfilesKey, "", 1023),
              std::nullopt);
}

// The process's catalogue environment finds its profile folders through the
// registry and maps Windows folders through the process's file system.
TEST_F(PlatformRegistryAccessTest, ProcessEnvironmentUsesRegistryAndDriveMap) {
    testing::TempTree tree;
    const std::string user = tree.Folder("user profiles");
    const std::string machine = tree.Folder("c/Vellora Profiles");
    const std::string fixed = tree.Folder("c/Program Files/Vantrell/Profiles");
    // The user's value is the host path itself, read as it is stored.
    WriteValue(HKEY_CURRENT_USER, kProfilesKey, "", REG_SZ, user);
    // The machine's value is a Windows path on drive C:, in another letter case.
    WriteValue(HKEY_LOCAL_MACHINE, kProfilesKey, "", REG_SZ, "c:\\vellora profiles");
    // Drive C: of the host file system is the tree's c folder, so the machine's Windows path and
    // the fixed folder on C: both resolve inside the tree.
    SetFileSystem(std::make_shared<HostFileSystem>(std::vector<DriveEntry>{{'C', tree.Path("c"), ""}}));

    CatalogueEnvironment env = CatalogueEnvironment::Process();
    // With no variables and no program folder, only the registry and drive-C candidates are left.
    env.getEnv = [](const char*) { return std::nullopt; };
    env.programFolder = [] { return std::string(); };
    const std::vector<std::string> folders = BaseProfileFolders(env);
    // The address is taken while the file system is still set and is only compared after it is
    // cleared.
    const IFileSystem* processFileSystem = &FileSystem();
    SetFileSystem(nullptr);

    EXPECT_EQ(env.registry, &PlatformRegistryAccess::Instance());
    EXPECT_EQ(env.fileSystem, processFileSystem);
    // The machine value comes back as the created folder's host path, not in the letter case it
    // was written in.
    EXPECT_EQ(folders, (std::vector<std::string>{user, machine, fixed}));
}

}  // namespace
}  // namespace control::base
