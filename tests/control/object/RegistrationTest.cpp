// Registering the control library: every entry of the tables, in a fresh
// registry, through the library's own exports and through the tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "control/object/IDjVuCtl.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/registry/Registry.h"
#include "platform/system/ShellNotify.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace platform;
using namespace testing_support;

namespace {

// The class key and the type library key under HKEY_CLASSES_ROOT, used both in the expected
// entries and for the subkey checks.
const std::string kClass = "CLSID\\{0e8d0700-75df-11d3-8b4a-0008c7450c4a}";
const std::string kLibrary = "TypeLib\\{A4ACA0B6-144A-11D3-A271-0008C7450C4A}";

// One string value: its root, key path, value name (empty for a key's default value) and data.
struct Value {
    HKEY root;
    std::string key, name, data;
};

// Everything the registration writes, with the module path in place of %MODULE%.
std::vector<Value> Expected(const std::string& module) {
    // Every expectation is a string value; subkeys without values, such as Control or
    // Programmable, are checked through subkey names instead.
    const std::string clsid = "{0e8d0700-75df-11d3-8b4a-0008c7450c4a}";
    const std::string mime = "MIME\\Database\\Content Type\\";
    HKEY cr = HKEY_CLASSES_ROOT, lm = HKEY_LOCAL_MACHINE;
    // File types are written under HKEY_CLASSES_ROOT and, for some entries, also under
    // SOFTWARE\Classes in HKEY_LOCAL_MACHINE; the unregistration check later tells these apart by
    // key prefix.
    return {
        {cr, ".djvu", "", "DjVuFile"},
        {lm, "SOFTWARE\\Classes\\.djvu", "", "DjVuFile"},
        {cr, ".djv", "", "DjVuFile"},
        {cr, ".djvu", "Content Type", "image/vnd.djvu"},
        {cr, ".djv", "Content Type", "image/vnd.djvu"},
        {lm, "SOFTWARE\\Classes\\.djv", "Content Type", "image/vnd.djvu"},
        {cr, mime + "image/x.djvu", "Extension", ".djvu"},
        {cr, mime + "image/x-djvu", "Extension", ".djv"},
        {cr, mime + "image/vnd.djvu", "Extension", ".djvu"},
        {cr, mime + "image/x.djvu", "CLSID", clsid},
        {cr, mime + "image/x-djvu", "CLSID", clsid},
        {cr, mime + "image/vnd.djvu", "CLSID", clsid},
        {cr, "DjVuFile", "", "Vantrell DjVu File"},
        {cr, "DjVuFile\\DefaultIcon", "", module + ",0"},
        {cr, "Vellora.DjVuCtl.3.6.1.52", "", "DjVuCtl Class"},
        {cr, "Vellora.DjVuCtl.3.6.1.52\\CLSID", "", clsid},
        {cr, "Vellora.DjVuCtl", "", "DjVuCtl Class"},
        {cr, "Vellora.DjVuCtl\\CLSID", "", clsid},
        {cr, "Vellora.DjVuCtl\\CurVer", "", "Vellora.DjVuCtl.3.6.1.52 "},
        {cr, kClass, "", "DjVuCtl Class"},
        {cr, kClass + "\\ProgID", "", ""},
        {cr, kClass + "\\VersionIndependentProgID", "", "Vellora.DjVuCtl"},
        {cr, kClass + "\\InprocServer32", "", module},
        {cr, kClass + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cr, kClass + "\\ToolboxBitmap32", "", module + ", 101"},
        {cr, kClass + "\\MiscStatus", "", "0"},
        {cr, kClass + "\\MiscStatus\\1", "", "131473"},
        {cr, kClass + "\\TypeLib", "", "{A4ACA0B6-144A-11D3-A271-0008C7450C4A}"},
        {cr, kClass + "\\Version", "", "1.0"},
        {cr, kLibrary + "\\1.0\\0\\win32", "", module},
        {cr, "Interface\\{A4ACA0C2-144A-11D3-A271-0008C7450C4A}\\TypeLib", "", "{A4ACA0B6-144A-11D3-A271-0008C7450C4A}"},
    };
}

// Subkey names as a set, so comparisons ignore the order in which they are listed.
std::set<std::string> Names(HKEY root, const std::string& key) {
    auto names = RegSubkeyNames(root, key);
    return {names.begin(), names.end()};
}

class Registration : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        // The library is loaded into the test's own process, so its exports act on the same
        // registry this test reads back.
        module_ = LoadLibraryA(WindowsForm(VELLORA_LIBRARY_PATH).c_str());
        ASSERT_NE(module_, nullptr);
        // Both entry points are looked up by their exported names and called directly by the
        // tests.
        registerServer_ = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, "DllRegisterServer"));
        unregisterServer_ = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module_, "DllUnregisterServer"));
        char path[4096];
        // GetModuleFileNameA returns the length it wrote, so only that many characters of the
        // buffer become the path expected in place of %MODULE%.
        modulePath_.assign(path, GetModuleFileNameA(module_, path, sizeof path));
    }
    HMODULE module_ = nullptr;
    HRESULT (*registerServer_)() = nullptr;
    HRESULT (*unregisterServer_)() = nullptr;
    std::string modulePath_;
};

// Seeds leftovers the registration must clean, registers twice, then unregisters, checking the
// registry after each step.
TEST_F(Registration, WritesEveryEntryAndRemovesTheClassButNotTheFileTypes) {
    // Left-overs of the shell's open-with choice, and a stale class key.
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "djvu_auto_file\\shell\\open", "", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, "djv_auto_file", "", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_CLASSES_ROOT, kClass + "\\Control\\Stale", "", "x"), ERROR_SUCCESS);
    // Taken before registering, so exactly one new shell notification can be asserted.
    unsigned notices = ShellNotificationCount();

    ASSERT_EQ(registerServer_(), S_OK);
    for (const Value& v : Expected(modulePath_))
        EXPECT_EQ(RegReadString(v.root, v.key, v.name), v.data) << v.key << " " << v.name;
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "djvu_auto_file"), std::nullopt);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, "djv_auto_file"), std::nullopt);
    // The class key must hold exactly these subkeys, including ones Expected does not list because
    // they carry no string value.
    EXPECT_EQ(Names(HKEY_CLASSES_ROOT, kClass),
              (std::set<std::string>{"Control", "EnableFullPage", "InprocServer32", "Insertable", "MiscStatus", "ProgID",
                                     "Programmable", "ToolboxBitmap32", "TypeLib", "Version", "VersionIndependentProgID"}));
    // Control had the seeded Stale subkey; after registration it has none.
    EXPECT_TRUE(Names(HKEY_CLASSES_ROOT, kClass + "\\Control").empty());   // replaced: the stale key went
    EXPECT_EQ(Names(HKEY_CLASSES_ROOT, kClass + "\\EnableFullPage"), (std::set<std::string>{".djvu", ".djv"}));
    // One association-change notice with the flush flag, whatever count came before.
    EXPECT_EQ(ShellNotificationCount(), notices + 1);
    EXPECT_EQ(LastShellNotification().eventId, SHCNE_ASSOCCHANGED);
    EXPECT_EQ(LastShellNotification().flags, SHCNF_FLUSH);
    // Registered twice, the same entries.
    ASSERT_EQ(registerServer_(), S_OK);
    for (const Value& v : Expected(modulePath_))
        EXPECT_EQ(RegReadString(v.root, v.key, v.name), v.data) << v.key << " " << v.name;

    // Unregistering removes the ProgIDs, the class, the type library and the interface entry,
    // while the file-type entries stay.
    ASSERT_EQ(unregisterServer_(), S_OK);
    for (const char* gone : {"Vellora.DjVuCtl.3.6.1.52", "Vellora.DjVuCtl"})
        EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, gone), std::nullopt) << gone;
    EXPECT_FALSE(Names(HKEY_CLASSES_ROOT, "").count("Vellora.DjVuCtl"));
    // CLSID has no subkeys left yet still exists, as the next check shows.
    EXPECT_TRUE(Names(HKEY_CLASSES_ROOT, "CLSID").empty());   // the class went, CLSID itself stays
    EXPECT_TRUE(Names(HKEY_CLASSES_ROOT, "").count("CLSID"));
    EXPECT_FALSE(Names(HKEY_CLASSES_ROOT, "TypeLib").count("{A4ACA0B6-144A-11D3-A271-0008C7450C4A}"));
    EXPECT_TRUE(Names(HKEY_CLASSES_ROOT, "Interface").empty());
    for (const Value& v : Expected(modulePath_)) {
        // rfind(prefix, 0) == 0 is a starts-with test; these four prefixes pick out the file-type
        // entries, the only ones expected to survive unregistration.
        bool fileType = v.key.rfind(".dj", 0) == 0 || v.key.rfind("DjVuFile", 0) == 0 || v.key.rfind("MIME", 0) == 0 ||
                        v.key.rfind("SOFTWARE", 0) == 0;
        if (fileType) EXPECT_EQ(RegReadString(v.root, v.key, v.name), v.data) << v.key;
    }
}

// Runs the registration tool as a child process on the library and checks both the registry and
// the tool's exit codes.
TEST_F(Registration, TheToolRunsTheLibrarysEntryPointsAndReportsFailures) {
    auto run = [](const std::string& arguments) {
        // Output is discarded so the child's messages do not mix with the test's.
        std::string command = std::string(VELLORA_REGSVR_PATH) + " " + arguments + " >/dev/null 2>&1";
        int status = std::system(command.c_str());
        // std::system returns a wait status; a child that did not exit normally gives -1, which
        // matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The child process shares this test's registry file through VELLORA_REGISTRY.
    EXPECT_EQ(run(std::string("/s ") + VELLORA_LIBRARY_PATH), 0);
    // With /s the tool registers silently, and the class's server path must equal the path the
    // loaded library reports.
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, kClass + "\\InprocServer32"), modulePath_);
    // With /u the class goes but the .djvu file type stays.
    EXPECT_EQ(run(std::string("/u /s ") + VELLORA_LIBRARY_PATH), 0);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, kClass + "\\InprocServer32"), std::nullopt);
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, ".djvu"), "DjVuFile");

    // The codes seen here: 1 with no arguments, 3 when the library cannot be loaded, 4 when it
    // lacks the entry point.
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(run("/no/such/library.so"), 3);
    EXPECT_EQ(run(VariantFolder("full") + "/Plugins/npdjvu.dll"), 4);   // a library without the entry
}

}  // namespace
