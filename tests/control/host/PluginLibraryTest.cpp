/*
 * Tests how PluginLibrary finds, loads, counts and shuts down the plug-in, and how PluginInstance
 * uses it. Each test points a TestPluginEnvironment at one build variant of the recording plug-in
 * and then runs the library. It checks the result in three places: the library's own accessors,
 * what the environment saw (loads, registry reads, HTML look-ups), and the plug-in's call log read
 * through a Recorder. Browser registry keys are written into the TempRegistry fixture before the
 * library is created, because candidate folders are gathered during Acquire. The later tests
 * register a host record so that plug-in callbacks reach a RecordingHost.
 */
#include "control/host/PluginLibrary.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "control/host/BrowserFunctions.h"
#include "control/host/PluginHost.h"
#include "control/host/PluginInstance.h"
#include "platform/registry/Registry.h"
#include "tests/control/host/RecordingPluginAccess.h"
#include "tests/platform/registry/RegistryTestFixture.h"

using namespace vellora;
using namespace testing_support;

namespace {

// Gives each test the TempRegistry fixture: the registry that the browser keys are written into,
// and the folder_ that the HTML test changes into.
class PluginLibraryTest : public TempRegistry {};

// One row of the load table: the plug-in build variant, the Status expected after one Acquire, and
// the LoadErrorText expected with it.
struct LoadCase {
    const char* variant;
    std::int32_t status;
    const char* text;
};

// Lets gtest name a failing row by its variant instead of dumping the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.variant; }

class PluginLoadCodes : public TempRegistry, public ::testing::WithParamInterface<LoadCase> {};

// Ready() must follow the sign of the status: a row with status 1 expects true, and any negative
// row expects false.
TEST_P(PluginLoadCodes, GivesItsCodeAndText) {
    const auto& c = GetParam();
    TestPluginEnvironment environment(BesidePlugin(c.variant));
    PluginLibrary library(environment);
    library.Acquire();
    EXPECT_EQ(library.Status(), c.status);
    EXPECT_STREQ(library.LoadErrorText(), c.text);
    EXPECT_EQ(library.Ready(), c.status > 0);
}

// Several missing exports share a code: pages count and redraw both give -8, error and event
// functions both give -9. Those rows, like the successful ones, expect an empty text, so only the
// entry-point and DLL failures describe themselves. The lambda names each generated test after its
// variant.
INSTANTIATE_TEST_SUITE_P(
    Variants, PluginLoadCodes,
    ::testing::Values(
        LoadCase{"full", 1, ""},
        LoadCase{"no_debuginfo", 1, ""},   // the one optional export
        LoadCase{"missing_variant", -1, "InternalError: ErrorCode 126 : Plugin DLL(npdjvu.dll) can not be loaded"},
        LoadCase{"no_getentrypoints", -2, "InternalError: ErrorCode 127 : NP_GetEntryPoints function can not be obtained"},
        LoadCase{"fail_getentrypoints", -3, "InternalError:  NP_GetEntryPoints function call was failed"},
        LoadCase{"no_initialize", -5, "InternalError: ErrorCode 127 : NP_Initialize function can not be obtained"},
        LoadCase{"fail_initialize", -6, "InternalError:  NP_Initialize function call was failed"},
        LoadCase{"no_shutdown", -7, "InternalError: ErrorCode 127 : NP_Shutdown function can not be obtained"},
        LoadCase{"no_pagescount", -8, ""},
        LoadCase{"no_redraw", -8, ""},
        LoadCase{"no_errorfunc", -9, ""},
        LoadCase{"no_eventfunc", -9, ""},
        LoadCase{"no_complexeventfunc", -10, ""},
        LoadCase{"no_dohyperlink", -11, ""},
        LoadCase{"no_setpasswordfunc", -12, ""},
        // A later failure replaces the code; the text of the earlier one stays.
        LoadCase{"fail_initialize_no_password", -12, "InternalError:  NP_Initialize function call was failed"}),
    [](const auto& info) { return std::string(info.param.variant); });

// The plug-in logs its calls in order. The host must fill the size field of each table before the
// call, so the logged sizes equal sizeof of the two structs.
TEST_F(PluginLibraryTest, LoadingCallsTheEntryPointsAndRegistersTheCallbacks) {
    Recorder recorder("full");
    ASSERT_TRUE(recorder.Loaded());
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("full"));
    PluginLibrary library(environment);
    library.Acquire();
    char expected[64];
    std::snprintf(expected, sizeof expected, "NP_GetEntryPoints size=%zu", sizeof(NPPluginFuncs));
    std::vector<std::string> log = recorder.Log();
    // Two entry-point lines plus four callback registrations. The comparison below then pins the
    // tail exactly, so no other call may be logged.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], expected);
    std::snprintf(expected, sizeof expected, "NP_Initialize size=%zu version=9", sizeof(NPNetscapeFuncs));
    EXPECT_EQ(log[1], expected);
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
              (std::vector<std::string>{"djvup_ErrorFunc set", "djvup_EventFunc set", "djvup_ComplexEventFunc set",
                                        "djvup_SetPasswordFunc set"}));
    // The plug-in asks the browser table for the user agent with a null instance and gets this
    // fixed string.
    EXPECT_EQ(recorder.UserAgent(), "Mozilla/3.0 (compatible; MSIE 3.0; Windows NT)");
    // With withInstance false the plug-in passes a null NPP to geturl. The host has no record for
    // it and refuses with NPERR_GENERIC_ERROR.
    EXPECT_EQ(recorder.GetURL("x.djvu", nullptr, false), NPERR_GENERIC_ERROR);   // no instance
    const auto& entries = library.Entries();
    EXPECT_NE(entries.SetProperty, nullptr);
    EXPECT_NE(entries.SetPasswordFunc, nullptr);
    EXPECT_NE(library.PluginFunctions().newp, nullptr);
    // The library's own folder held the plug-in: no registry key was read.
    EXPECT_TRUE(environment.registryReads.empty());
    // Finding the plug-in in the first candidate folder also means the HTML program was never
    // looked up.
    EXPECT_EQ(environment.htmlLookups, 0);
    // Exactly one load: the test drops the last eleven characters of the BesidePlugin path and
    // appends npdjvu.dll.
    EXPECT_EQ(environment.loads, std::vector<std::string>{BesidePlugin("full").substr(0, BesidePlugin("full").size() - 11) + "npdjvu.dll"});
}

TEST_F(PluginLibraryTest, PrivateExportsTakeTheirArgumentsAsTheContractSays) {
    Recorder recorder("full");
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("full"));
    PluginLibrary library(environment);
    library.Acquire();
    // Clears again after Acquire so the load-time lines are gone and only the SaveAs call remains
    // to compare.
    recorder.Clear();
    const auto& entries = library.Entries();
    ASSERT_NE(entries.SaveAs, nullptr);
    NPP_t record{};
    entries.SaveAs(&record, "C:\\Docs\\a.djvu", "bundled");   // the document type is a text
    // Text() in the plug-in wraps each string in quotes, which is why the expected line quotes
    // both the path and the type.
    EXPECT_EQ(recorder.Log(), std::vector<std::string>{"djvup_SaveAs \"C:\\Docs\\a.djvu\" type=\"bundled\""});
}

// Status doubles as the holder count while loaded. The two Release flags decide whether a count of
// zero also shuts the plug-in down, as the steps below show.
TEST_F(PluginLibraryTest, HolderCountLifeCycle) {
    Recorder recorder("full");
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("full"));
    PluginLibrary library(environment);

    library.Acquire();                                   // first holder loads
    EXPECT_EQ(library.Status(), 1);
    EXPECT_EQ(recorder.Lines("NP_Initialize").size(), 1u);
    library.Acquire();                                   // a second one only counts
    EXPECT_EQ(library.Status(), 2);
    EXPECT_EQ(recorder.Lines("NP_GetEntryPoints").size(), 1u);
    EXPECT_EQ(recorder.Lines("NP_Initialize").size(), 1u);

    // Two Acquires need two Releases before the count reaches 0. A plain release never calls
    // NP_Shutdown by itself.
    library.Release(false, false);
    library.Release(false, false);                       // the last one goes; unloading not yet allowed
    EXPECT_EQ(library.Status(), 0);
    EXPECT_TRUE(recorder.Lines("NP_Shutdown").empty());

    library.Release(true, true);                         // the unload query finds nobody
    EXPECT_EQ(recorder.Lines("NP_Shutdown").size(), 1u);
    library.Release(true, true);                         // asked again: nothing left to shut down
    EXPECT_EQ(recorder.Lines("NP_Shutdown").size(), 1u);

    library.Acquire();                                   // loaded and initialised again
    EXPECT_EQ(library.Status(), 1);
    EXPECT_EQ(recorder.Lines("NP_GetEntryPoints").size(), 2u);
    EXPECT_EQ(recorder.Lines("NP_Initialize").size(), 2u);
    // Once an unload query has passed, the library remembers it. A later release to zero shuts
    // down without another query.
    library.Release(false, false);                       // unloading still allowed: shut down at once
    EXPECT_EQ(recorder.Lines("NP_Shutdown").size(), 2u);

    library.Acquire();
    // With the first flag false, the query marks unloading as not allowed, so the final release
    // below keeps the plug-in loaded.
    library.Release(false, true);                        // a query while an object lives
    EXPECT_FALSE(library.UnloadAllowed());
    library.Release(false, false);
    EXPECT_EQ(recorder.Lines("NP_Shutdown").size(), 2u);
    EXPECT_EQ(library.Status(), 0);
}

// A failed load does not stick: every Acquire searches again until one succeeds.
TEST_F(PluginLibraryTest, AFailedLoadIsTriedAgainByTheNextHolder) {
    TestPluginEnvironment environment(BesidePlugin("missing_variant"));
    PluginLibrary library(environment);
    EXPECT_FALSE(library.Acquire());
    EXPECT_EQ(library.Status(), -1);
    EXPECT_FALSE(library.Acquire());
    // The third argument tells Release whether this holder's own Acquire succeeded. With false,
    // the count of a library that never loaded stays at its failure code.
    library.Release(false, false, false);                // the failure code is kept
    EXPECT_EQ(library.Status(), -1);
    // The plug-in turns up beside the library through the browser keys.
    ASSERT_EQ(platform::RegWriteString(platform::HKEY_LOCAL_MACHINE,
                                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe", "",
                                       "\"" + WindowsForm(VariantFolder("full") + "/netscape.exe") + "\""),
              platform::ERROR_SUCCESS);
    // The key names the full variant's folder, so the search now reaches its Plugins subfolder and
    // the load succeeds.
    EXPECT_TRUE(library.Acquire());
    EXPECT_EQ(library.Status(), 1);
    // The text of the earlier failure survives a later success. Only Status reflects the new
    // state.
    EXPECT_STREQ(library.LoadErrorText(), "InternalError: ErrorCode 126 : Plugin DLL(npdjvu.dll) can not be loaded");
    // The first holder, whose load failed, goes: the one that loaded still holds.
    library.Release(false, false, false);
    EXPECT_EQ(library.Status(), 1);
    EXPECT_TRUE(library.Ready());
    // The holder whose Acquire succeeded passes true and brings the count from 1 to 0.
    library.Release(false, false, true);
    EXPECT_EQ(library.Status(), 0);
}

TEST_F(PluginLibraryTest, FurtherCandidatesComeFromTheBrowserKeysInOrderAndOnce) {
    using platform::HKEY_LOCAL_MACHINE;
    const std::string browser = "C:\\Browser\\";
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe", "",
                                       "\"" + browser + "netscape.exe\""), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\netscp6.exe", "",
                                       browser + "netscp6.exe"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\NetscapeMarkup\\shell\\open\\command", "",
                                       "\"C:\\Other\\nav.exe\" \"%1\""), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\HtmlDefBrowser\\shell\\open\\command", "",
                                       "nobackslash.exe"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\4.7\\Main",
                                       "Plugins Directory", "D:\\Nav\\Plug"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\4.8\\Main",
                                       "Install Directory", "E:\\Nav48\\"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\5.0\\NoMain", "",
                                       "x"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape 6\\6.0\\Main",
                                       "Install Directory", "E:\\Nav48\\"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape 6\\6.1\\Main",
                                       "Plugins Directory", WindowsForm(VariantFolder("full") + "/Plugins")),
              platform::ERROR_SUCCESS);

    TestPluginEnvironment environment(std::string("C:\\Own\\Vellora.dll"));
    PluginLibrary library(environment);
    library.Acquire();
    // Only the last candidate holds the full variant, so success shows the search ran through
    // every earlier folder.
    EXPECT_EQ(library.Status(), 1);
    EXPECT_EQ(library.TriedFolders(),
              (std::vector<std::string>{"C:\\Own\\", "C:\\Browser\\Plugins\\", "C:\\Other\\Plugins\\", "Plugins\\",
                                        "D:\\Nav\\Plug\\", "E:\\Nav48\\Plugins\\",
                                        WindowsForm(VariantFolder("full") + "/Plugins") + "\\"}));
    // The environment's HTML program look-up is asked exactly once during the search.
    EXPECT_EQ(environment.htmlLookups, 1);
}

// Thirty-five Navigator keys named 00 to 34, each with a Plugins Directory lacking its trailing
// backslash. The library is expected to add the backslash and to take the keys in name order.
TEST_F(PluginLibraryTest, AtMostThirtyCandidatesTheLibrarysOwnFolderAmongThem) {
    std::vector<std::string> browsers;
    for (int i = 0; i < 35; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", i);
        browsers.push_back(std::string("C:\\P\\") + name + "\\");
        ASSERT_EQ(platform::RegWriteString(platform::HKEY_LOCAL_MACHINE,
                                           std::string("SOFTWARE\\Netscape\\Netscape Navigator\\") + name + "\\Main",
                                           "Plugins Directory", browsers.back().substr(0, browsers.back().size() - 1)),
                  platform::ERROR_SUCCESS);
    }
    TestPluginEnvironment environment(std::string("C:\\Own\\Vellora.dll"));
    PluginLibrary library(environment);
    library.Acquire();
    std::vector<std::string> expected{"C:\\Own\\"};
    // The own folder takes the first of the thirty places, which leaves room for browser folders
    // 00 to 28.
    expected.insert(expected.end(), browsers.begin(), browsers.begin() + 29);
    EXPECT_EQ(library.TriedFolders(), expected);
    // None of the made-up folders holds the plug-in, so the load fails with -1.
    EXPECT_EQ(library.Status(), -1);

    // Without a folder of its own the browser folders fill all thirty places.
    environment.SetOwnModulePath(std::nullopt);
    PluginLibrary second(environment);
    second.Acquire();
    // Here the list is folders 00 to 29.
    EXPECT_EQ(second.TriedFolders(), std::vector<std::string>(browsers.begin(), browsers.begin() + 30));
}

TEST_F(PluginLibraryTest, WithoutItsOwnPathTheEarlierModuleIsUsedAgain) {
    Recorder recorder("full");
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("full"));
    PluginLibrary library(environment);
    library.Acquire();
    // The unload query comes first, so the holder's release afterwards shuts the plug-in down at
    // once.
    library.Release(true, true);
    library.Release(false, false);
    ASSERT_EQ(library.Status(), 0);
    environment.SetOwnModulePath(std::nullopt);
    environment.loads.clear();
    library.Acquire();
    EXPECT_EQ(library.Status(), 1);
    // No new load and no registry reads: the module loaded earlier is initialised again instead,
    // as the second NP_Initialize line shows.
    EXPECT_TRUE(environment.loads.empty());
    EXPECT_TRUE(environment.registryReads.empty());
    EXPECT_EQ(recorder.Lines("NP_Initialize").size(), 2u);
}

TEST_F(PluginLibraryTest, OwnPathWithoutAFolderGivesAnEmptyCandidate) {
    // A path with no backslash has no folder part.
    TestPluginEnvironment environment(std::string("Vellora.dll"));
    PluginLibrary library(environment);
    library.Acquire();
    ASSERT_FALSE(library.TriedFolders().empty());
    // The first candidate is then the empty string. The search still runs and fails with -1.
    EXPECT_EQ(library.TriedFolders().front(), "");
    EXPECT_EQ(library.Status(), -1);
}

// Uses the real SystemPluginEnvironment. The test changes into the fixture folder so that the
// scratch file in the working directory is one the test owns.
TEST_F(PluginLibraryTest, TheHtmlLookUpNeverTouchesAUsersScratchFile) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    const std::string users = "my own page, not to be lost";
    // A file under the name the look-up might use, with content the test can check afterwards.
    std::ofstream("temphtml.HTM") << users;
    ASSERT_EQ(platform::RegWriteString(platform::HKEY_CLASSES_ROOT, ".htm", "", "htmlfile"), platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(platform::HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", "",
                                       "\"C:\\Web\\browser.exe\" %1"), platform::ERROR_SUCCESS);
    vellora::SystemPluginEnvironment environment(nullptr);
    auto program = environment.HtmlProgram();
    std::ifstream in("temphtml.HTM");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(chdir(cwd), 0);
    // The program is the quoted path from the htmlfile command, without its quotes and the %1
    // argument.
    EXPECT_EQ(program, "C:\\Web\\browser.exe");
    EXPECT_EQ(kept, users);
}

// A 5000-character App Path and a Plugins Directory of 4093 characters, which grows by one more
// with its trailing backslash.
TEST_F(PluginLibraryTest, OverlongRegistryValuesAreNotUsed) {
    ASSERT_EQ(platform::RegWriteString(platform::HKEY_LOCAL_MACHINE,
                                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe", "",
                                       "C:\\" + std::string(5000, 'x') + "\\netscape.exe"),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegWriteString(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape 6\\6.1\\Main",
                                       "Plugins Directory", "C:\\" + std::string(4090, 'y')),
              platform::ERROR_SUCCESS);
    TestPluginEnvironment environment(std::string("C:\\Own\\Vellora.dll"));
    PluginLibrary library(environment);
    library.Acquire();
    EXPECT_EQ(library.Status(), -1);
    // Neither value is cut short to fit; each is dropped, so only the own folder, which fails, is
    // tried.
    for (const auto& folder : library.TriedFolders()) EXPECT_LT(folder.size(), PluginLibrary::kFolderBytes);
    EXPECT_EQ(library.TriedFolders(), std::vector<std::string>{"C:\\Own\\"});
}

// A host object that records what reaches it.
class RecordingHost : public IPluginHost {
public:
    // Each callback appends one line, so a test can compare both the order and the arguments of
    // everything that reached the host.
    void OnPluginError(const char* message) override { calls.push_back(std::string("error ") + message); }
    void OnPluginEvent(const char* name, const char* text, std::int32_t v1, std::int32_t v2) override {
        calls.push_back(std::string("event ") + name + " " + text + " " + std::to_string(v1) + " " + std::to_string(v2));
    }
    void OnPluginComplexEvent(const char* name, const char* url, const char* target, const char* comment,
                              std::int32_t flag) override {
        calls.push_back(std::string("complex ") + name + " " + url + " " + target + " " + comment + " " +
                        std::to_string(flag));
    }
    // Writes through snprintf bounded by each array's size and reports one supplied credential.
    // recorder_FirePassword turns this into "1 me pw".
    void OnPasswordRequest(DjvupPasswordRequest* request, std::uint32_t* supplied) override {
        calls.push_back(std::string("password ") + request->url + " " + std::to_string(request->retryCount));
        std::snprintf(request->userId, sizeof request->userId, "%s", "me");
        std::snprintf(request->password, sizeof request->password, "%s", "pw");
        *supplied = 1;
    }
    NPError OnGetURL(const char* url, const char* target) override {
        // A null target is printed as "null", which tells a missing target apart from an empty
        // one.
        calls.push_back(std::string("geturl ") + url + " " + (target ? target : "null"));
        return NPERR_NO_ERROR;
    }
    // Status text is ignored; no test here checks it.
    void OnStatus(const char*) override {}
    std::vector<std::string> calls;
};

TEST_F(PluginLibraryTest, InstancesPassParametersWindowAndSavedData) {
    Recorder recorder("full");
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("full"));
    PluginLibrary library(environment);
    library.Acquire();
    RecordingHost host;
    PluginInstance instance;
    // The host is found through the record's ndata. The record must also be registered, or browser
    // functions called with this NPP would not find it.
    instance.record.ndata = static_cast<IPluginHost*>(&host);
    RegisterHostRecord(&instance.record);   // as a control does for its own record
    instance.mimeType = "image/vnd.djvu";
    int windowHandle = 0;
    // Any non-null address will do; the plug-in only logs whether the window is set.
    instance.window.window = &windowHandle;
    instance.window.width = 300;
    instance.window.height = 200;
    // Two parameters give argc=2. "ends=null" shows that both name and value arrays carry a null
    // entry after the last pair.
    ASSERT_TRUE(instance.Create(library, {{"SCROLLBARS", "TRUE"}, {"PAGE", "3"}}));
    EXPECT_TRUE(instance.Exists());
    EXPECT_EQ(recorder.Lines("NPP_"),
              (std::vector<std::string>{
                  "NPP_New type=\"image/vnd.djvu\" mode=1 argc=2 SCROLLBARS=\"TRUE\" PAGE=\"3\" ends=null saved=null",
                  "NPP_SetWindow window=set x=0 y=0 width=300 height=200"}));

    // Callbacks and browser functions find the host through the record.
    recorder.FireError("bad page");
    recorder.FireEvent("PageChange", "2", 2, 0);
    // With an instance, geturl reaches the host's OnGetURL and returns its NPERR_NO_ERROR.
    EXPECT_EQ(recorder.GetURL("doc.djvu", "_self", true), NPERR_NO_ERROR);
    recorder.FireComplexEvent("HyperlinkClick", "a.djvu", "_blank", "note", 1);
    EXPECT_EQ(recorder.FirePassword("file:///x.djvu", 2), "1 me pw");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"error bad page", "event PageChange 2 2 0", "geturl doc.djvu _self",
                                                    "complex HyperlinkClick a.djvu _blank note 1",
                                                    "password file:///x.djvu 2"}));

    recorder.Clear();
    // Makes NPP_Destroy save five bytes allocated through the browser's memalloc. The library
    // keeps them as shared saved data, and the next NPP_New receives them, logged as saved=5.
    recorder.Answer("save", "5");
    instance.Destroy(library);
    EXPECT_FALSE(instance.Exists());
    ASSERT_NE(library.SharedSavedData(), nullptr);
    EXPECT_EQ(library.SharedSavedData()->len, 5);
    ASSERT_TRUE(instance.Create(library, {}));
    EXPECT_EQ(recorder.Lines("NPP_New"),
              std::vector<std::string>{"NPP_New type=\"image/vnd.djvu\" mode=1 argc=0 ends=null saved=5"});
    instance.Destroy(library);
    instance.Destroy(library);   // no second NPP_Destroy for an instance already gone
    // One NPP_Destroy for each of the two Creates.
    EXPECT_EQ(recorder.Lines("NPP_Destroy").size(), 2u);
    UnregisterHostRecord(&instance.record);
    library.Release(false, false);
    library.Release(true, true);
    // After the last release and the unload query, the shared saved data has been freed along with
    // the plug-in.
    EXPECT_EQ(library.SharedSavedData(), nullptr);
}

TEST_F(PluginLibraryTest, NoInstanceWhileTheStatusIsNotPositive) {
    Recorder recorder("no_shutdown");
    recorder.Clear();
    TestPluginEnvironment environment(BesidePlugin("no_shutdown"));
    PluginLibrary library(environment);
    library.Acquire();
    // The entry points loaded but NP_Shutdown is missing, so the status is negative.
    EXPECT_EQ(library.Status(), -7);
    PluginInstance instance;
    EXPECT_FALSE(instance.Create(library, {{"A", "1"}}));
    // Create refuses before calling into the plug-in, so NPP_New is never logged.
    EXPECT_TRUE(recorder.Lines("NPP_New").empty());
}

}  // namespace
