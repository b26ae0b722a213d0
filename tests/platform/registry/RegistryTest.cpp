/*
 * Exercises the registry calls against a private file set up by the fixture. Keys and values are
 * created, read, enumerated and deleted through the Windows-style functions and the RegReadString
 * and RegWriteString helpers. Names compare without regard to case, and the roots are separate
 * trees, except that the classes root names a key under the machine root. The later tests cover
 * several processes writing one file, a leftover partial save, and a file that cannot be parsed,
 * which must be reported and left as it is.
 */
#include "platform/registry/Registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/platform/registry/RegistryTestFixture.h"

using namespace platform;

namespace {

using RegistryTest = TempRegistry;

TEST_F(RegistryTest, DefaultAndNamedValuesReadBackWithoutRegardToCase) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vellora\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    // The first create reports a new key; the same path in other letter case further down reports
    // an existing one.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char text[] = "hello";
    // A null value name sets the key's default value; sizeof text counts the zero byte.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("x\0junk"), 6), ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "SOFTWARE\\vellora\\TEST"), "hello");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Vellora\\Test", "NAME"), "x");   // cut at its zero byte
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software\\Vellora\\Test", "Other"));
    EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Vellora\\Test"));           // roots are separate

    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\VELLORA\\test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

// Writing through the classes root and reading through the machine root's Classes key give the
// same value, and so does the reverse, so both roots reach one tree.
TEST_F(RegistryTest, ClassesRootIsTheMachineClassesKey) {
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, ".djvu", "", "DjVu.Document"), ERROR_SUCCESS);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.djvu"), "DjVu.Document");
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{X}", "", "ctl"), ERROR_SUCCESS);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "clsid\\{x}"), "ctl");
}

TEST_F(RegistryTest, QueryValueReportsSizesAndRefusesSmallBuffers) {
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "K", "v", "abcdef"), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // Seven bytes: the six characters plus the zero byte stored with the string.
    EXPECT_EQ(size, 7u);
    char small[4] = {'#', '#', '#', '#'};
    size = sizeof small;
    // A four-byte buffer is too small for seven bytes. The call fails with ERROR_MORE_DATA, puts
    // the needed size in size and writes nothing, as the untouched '#' shows.
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(small[0], '#');
    char big[16];
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE*>(big), &size), ERROR_SUCCESS);
    EXPECT_STREQ(big, "abcdef");
    RegCloseKey(key);

    // The old-style query reads a subkey's default value; an existing key
    // without one reads as empty.
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "K\\Sub", "named", "x"), ERROR_SUCCESS);
    LONG longSize = sizeof big;
    big[0] = '#';
    // K\Sub exists because a named value was written into it, yet it has no default value, so the
    // query succeeds with an empty string.
    EXPECT_EQ(RegQueryValueA(HKEY_LOCAL_MACHINE, "K\\Sub", big, &longSize), ERROR_SUCCESS);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(RegQueryValueA(HKEY_LOCAL_MACHINE, "K\\Missing", big, &longSize), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SubkeysEnumerateInNameOrder) {
    // "a\\deeper" lands under the key already created as "A", so Root ends up with only three
    // subkeys, and the first spelling is kept.
    for (const char* name : {"b", "A", "c", "a\\deeper"}) ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, std::string("Root\\") + name, "", "x"), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Root", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::string> names;
    char name[8];
    DWORD size = 0;
    for (DWORD i = 0;; ++i) {
        size = sizeof name;
        LONG status = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        names.emplace_back(name);
    }
    // Sorted without regard to case, so "A" comes before "b" although "b" was created first.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
    size = 1;   // no room even for one character and the zero byte
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(key);
    EXPECT_EQ(RegSubkeyNames(HKEY_LOCAL_MACHINE, "Root\\A"), std::vector<std::string>{"deeper"});
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "T\\Child\\Grand", "", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "T\\Child", "v", "y"), ERROR_SUCCESS);
    HKEY child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "T\\Child", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "T\\Child"), ERROR_ACCESS_DENIED);   // it has a subkey
    EXPECT_EQ(RegDeleteValueA(child, "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(child, "v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(child, "Grand"), ERROR_SUCCESS);
    // Deleting the key succeeds now that Grand is gone, even though child still holds an open
    // handle to it.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "T\\Child"), ERROR_SUCCESS);
    // The open handle now names a deleted key.
    EXPECT_EQ(RegSetValueExA(child, "w", 0, REG_SZ, reinterpret_cast<const BYTE*>("z"), 2), ERROR_KEY_DELETED);
    RegCloseKey(child);

    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "T\\A\\B\\C", "", "x"), ERROR_SUCCESS);
    // Unlike RegDeleteKeyA, the tree delete removes T together with A, B and C below it.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "T"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "T\\A\\B", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);   // a root stays
}

TEST_F(RegistryTest, MalformedNamesAndHandlesAreRefused) {
    HKEY key = nullptr;
    // A doubled backslash makes an empty name inside the path, and a leading one makes an empty
    // first name; both are refused with ERROR_INVALID_NAME.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_INVALID_NAME);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\a", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_INVALID_NAME);
    EXPECT_EQ(RegOpenKeyExA(nullptr, "a", 0, 0, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a", 0, 0, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, ValuesSurviveInTheFileWithAwkwardCharacters) {
    // Tab, newline and percent sign take part in the file's own layout, and backslash separates
    // key names. The value must still come back unchanged.
    const std::string awkward = "tab\there\nnew line 100% \\back\\slash";
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, "Odd\\Key Name", "va\tl", awkward), ERROR_SUCCESS);
    std::string text = ReadFile();
    // rfind with a start of 0 can only match at the beginning, so this checks that the file opens
    // with its header line.
    EXPECT_EQ(text.rfind("VELLORA-REGISTRY 1\n", 0), 0u);
    // Re-read as another process would: drop the cached copy by rewriting
    // the same text into a new file.
    std::filesystem::remove(file_);
    WriteFile(text);
    // Key and value names are given in other letter case, and the tab in the value name must
    // survive the trip through the file.
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "odd\\key name", "VA\tL"), awkward);
}

// Four forked children each add ten values to the same key at once. Each child exits with its
// count of failed writes, so any nonzero status marks a failure. Afterwards all forty values and
// the parent's earlier one must be present, so a save that wrote back a stale copy of the file
// would show up as missing values.
TEST_F(RegistryTest, ChangesFromAnotherProcessAreSeenAndNotLost) {
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Shared", "parent", "1"), ERROR_SUCCESS);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Shared", "parent"), "1");
    constexpr int kChildren = 4;
    constexpr int kWrites = 10;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::string name = "c" + std::to_string(c) + "_" + std::to_string(i);
                failures += RegWriteString(HKEY_CURRENT_USER, "Shared", name, name) != ERROR_SUCCESS;
            }
            // _exit leaves the child without running the test framework's exit handlers.
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Shared", "parent"), "1");
    for (int c = 0; c < kChildren; ++c) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = "c" + std::to_string(c) + "_" + std::to_string(i);
            EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Shared", name), name);
        }
    }
}

TEST_F(RegistryTest, AnInterruptedSaveLeavesTheSavedFileWhole) {
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "Kept", "", "safe"), ERROR_SUCCESS);
    // A crash mid-save leaves at most a partial new file beside the registry.
    std::ofstream(file_ + ".Ab12Cd") << "VELLORA-REGISTRY 1\nK\tHKEY_CURR";
    // The stray partial file must be ignored both when reading and when the next save happens.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Kept"), "safe");
    ASSERT_EQ(RegWriteString(HKEY_CURRENT_USER, "More", "", "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Kept"), "safe");
}

TEST_F(RegistryTest, AnUnreadableFileIsReportedAndNeverOverwritten) {
    const std::string garbage = "not a registry\nat all\n";
    WriteFile(garbage);
    HKEY key = nullptr;
    // Reading and writing both report ERROR_BADDB, and the file keeps its bytes, so a write never
    // replaces text that could not be parsed.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, "Software", "", "x"), ERROR_BADDB);
    EXPECT_EQ(ReadFile(), garbage);
}

// An explicit path in the registry variable wins. Without it, the file is placed below
// XDG_CONFIG_HOME.
TEST(RegistryPath, EnvironmentChoosesTheFileElseAPerUserDefault) {
    setenv("VELLORA_REGISTRY", "/tmp/chosen.txt", 1);
    EXPECT_EQ(RegistryFilePath(), "/tmp/chosen.txt");
    unsetenv("VELLORA_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(RegistryFilePath(), "/tmp/cfg/vellora/registry.txt");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
