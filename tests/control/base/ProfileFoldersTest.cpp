/*
 * Tests the profile folder search: the shorter forms made from a locale name, and the fixed order
 * and de-duplication of base folders. Base folders come from the config variable, the program
 * folder and its neighbours, and two registry roots. The tests also cover the language and osi
 * folders placed before and after them. Candidates live in a fresh temporary tree, the registry is
 * a fake that records its reads, and a fake file system maps drive C: to a tree folder. The last
 * test covers the process-wide search, which runs once and is kept until reset.
 */
#include "control/base/ProfileFolders.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "control/base/AnsiText.h"
#include "control/base/DjVuMessage.h"

namespace control::base {
namespace {

using testing::FakeFileSystem;
using testing::FakeRegistry;
using testing::TempTree;
using testing::TestEnvironment;

using Folders = std::vector<std::string>;

// Forms are cut from the end at separators such as '@', '.' and '_', longest first. A name with no
// separator, or whose only separator is its first character, yields only itself.
TEST(ProfileFoldersTest, TriesTheLocaleNameAndItsShorterForms) {
    const std::pair<std::string, Folders> cases[] = {
        {"en_US.UTF-8", {"en_US.UTF-8", "en_US", "en"}},
        {"Russian_Russia.1251", {"Russian_Russia.1251", "Russian_Russia", "Russian"}},
        {"sr_RS@latin", {"sr_RS@latin", "sr_RS", "sr"}},
        {"de_DE.UTF-8@euro", {"de_DE.UTF-8@euro", "de_DE.UTF-8", "de_DE", "de"}},
        {"Chinese (Simplified)_China.936",
         {"Chinese (Simplified)_China.936", "Chinese (Simplified)_China", "Chinese (Simplified)", "Chinese"}},
        {"C", {"C"}},
        {".utf8", {".utf8"}},  // a character at the very start makes no form
        {"_x", {"_x"}},
    };
    for (const auto& [locale, variants] : cases) EXPECT_EQ(LocaleVariants(locale), variants) << locale;
}

// Each test gets its own temporary tree and an empty fake registry.
class ProfileFoldersFixture : public ::testing::Test {
protected:
    TempTree tree;
    FakeRegistry registry;
};

TEST_F(ProfileFoldersFixture, BaseFoldersComeInTheirOrderWithoutRepeats) {
    // <root>/a/b/bin is the program's folder; every candidate exists.
    const std::string config = tree.Folder("config");
    const std::string program = tree.Folder("a/b/bin");
    const std::string djvu = tree.Folder("a/b/bin/DjVu/profiles");
    const std::string own = tree.Folder("a/b/bin/profiles");
    const std::string parent = tree.Folder("a/b/profiles");
    const std::string grandparent = tree.Folder("a/profiles");
    const std::string user = tree.Folder("user");
    const std::string machine = tree.Folder("machine");
    const std::string fixed = tree.Folder("driveC/Program Files/Vantrell/Profiles");
    registry.Set(RegistryRoot::CurrentUser, kProfilesKey, "", user);
    registry.Set(RegistryRoot::LocalMachine, kProfilesKey, "", machine);
    // Drive C: maps to driveC in the tree, where the fixed folder was made.
    FakeFileSystem fs(tree.Path("driveC"));

    // The config variable names the first folder. The program folder is bin, so the parent and
    // grandparent profiles folders are those under a/b and a.
    CatalogueEnvironment env = TestEnvironment({{"DJVU_CONFIG_DIR", config}}, program);
    env.registry = &registry;
    env.fileSystem = &fs;
    // Order: config variable, program folder, the two profiles folders under it, those of its
    // parent and grandparent, the user's and then the machine's registry value, and the fixed
    // folder on C:.
    EXPECT_EQ(BaseProfileFolders(env),
              (Folders{config, program, djvu, own, parent, grandparent, user, machine, fixed}));

    // The registry is read exactly twice, user root first. Each read asks for the default value of
    // the same key with a limit of 1023 bytes.
    ASSERT_EQ(registry.calls.size(), 2u);
    EXPECT_EQ(registry.calls[0].root, RegistryRoot::CurrentUser);
    EXPECT_EQ(registry.calls[1].root, RegistryRoot::LocalMachine);
    for (const auto& call : registry.calls) {
        EXPECT_EQ(call.key, "Software\\Vantrell\\DjVu\\Profiles");
        EXPECT_EQ(call.valueName, "");
        EXPECT_EQ(call.maxBytes, 1023u);
    }
    // The fixed folder is translated once, as a drive-C path written with forward slashes.
    EXPECT_EQ(fs.toHostCalls, Folders{"C:/Program Files/Vantrell/Profiles"});

    // The same address met again, or written differently, is added once.
    registry.Set(RegistryRoot::LocalMachine, kProfilesKey, "", config + "/./");
    // The config variable now names the program folder, so that folder appears once, in the
    // program folder's place. env.fileSystem is null again, so the fixed folder drops out.
    env = TestEnvironment({{"DJVU_CONFIG_DIR", program}}, program);
    env.registry = &registry;
    // The machine's value, config/./, comes back as plain config in the machine's place at the
    // end.
    EXPECT_EQ(BaseProfileFolders(env), (Folders{program, djvu, own, parent, grandparent, user, config}));
}

TEST_F(ProfileFoldersFixture, MissingEmptyAndUnreadableCandidatesAreSkipped) {
    const std::string program = tree.Folder("bin");
    // The user's value names a folder that does not exist.
    registry.Set(RegistryRoot::CurrentUser, kProfilesKey, "", tree.Path("nowhere"));
    // 1024 bytes is one over the 1023-byte limit, so the fake registry gives no value.
    registry.Set(RegistryRoot::LocalMachine, kProfilesKey, "", std::string(1024, 'x'));
    // An empty variable and a missing folder are skipped, and a missing program folder leaves
    // nothing. A file named by the variable is not a folder, and an empty program folder adds
    // none.
    const std::pair<CatalogueEnvironment, Folders> cases[] = {
        {TestEnvironment({{"DJVU_CONFIG_DIR", ""}}, program), {program}},
        {TestEnvironment({{"DJVU_CONFIG_DIR", tree.Path("missing")}}, program), {program}},
        {TestEnvironment({}, tree.Path("missing-bin")), {}},
        {TestEnvironment({{"DJVU_CONFIG_DIR", tree.File("file", "x")}}, ""), {}},
    };
    // Each pair is copied so its environment can be given the registry.
    for (auto [env, expected] : cases) {
        env.registry = &registry;
        EXPECT_EQ(BaseProfileFolders(env), expected);
    }
    // Without a Windows-path file system the fixed folder is not present,
    // nor is a registry value written as a Windows path.
    registry.Set(RegistryRoot::CurrentUser, kProfilesKey, "", "C:\\Profiles");
    // No variables, no program folder and no file system: only the registry values could add
    // anything, and neither names a usable folder.
    CatalogueEnvironment env = TestEnvironment();
    env.registry = &registry;
    EXPECT_EQ(BaseProfileFolders(env), Folders{});
}

TEST_F(ProfileFoldersFixture, RegistryValuesAreAnsiTextAndMayBeWindowsPaths) {
    // The folder name is written in UTF-8.
    const std::string accented = tree.Folder("caf\xC3\xA9");
    const std::string onC = tree.Folder("driveC/Profiles");
    // The same name, ending in one code page 1252 byte; it must be converted to UTF-8 to match the
    // folder above.
    registry.Set(RegistryRoot::CurrentUser, kProfilesKey, "", tree.Root() + "/caf\xE9");  // 1252
    // A Windows path, found only through the fake file system's drive C:.
    registry.Set(RegistryRoot::LocalMachine, kProfilesKey, "", "C:\\Profiles");
    FakeFileSystem fs(tree.Path("driveC"));
    CatalogueEnvironment env = TestEnvironment();
    env.registry = &registry;
    env.fileSystem = &fs;
    // The ANSI code page is process-wide, so it is set only around the call and restored before
    // any assertion.
    const unsigned saved = AnsiCodePage();
    SetAnsiCodePage(1252);
    const Folders folders = BaseProfileFolders(env);
    SetAnsiCodePage(saved);
    EXPECT_EQ(folders, (Folders{accented, onC}));
}

TEST_F(ProfileFoldersFixture, LanguageFoldersComeFirstAndOsiFoldersLast) {
    const std::string base = tree.Folder("base");
    const std::string program = tree.Folder("prog");
    // The map sends en_US to english and fr to french.
    tree.File("base/languages.xml",
              "<DjVuXML><BODY><LANGUAGE locale=\"en_US\" src=\"english\"/><LANGUAGE locale=\"fr\" src=\"french\"/>"
              "</BODY></DjVuXML>");
    const std::string english = tree.Folder("base/english");
    const std::string progEnglish = tree.Folder("prog/english");
    tree.Folder("base/en_US.UTF-8");  // tried first but not found in the map: added
    const std::string osiEnglish = tree.Folder("base/osi/english");
    // base/osi already exists from the line above, so Path is enough.
    const std::string osi = tree.Path("base/osi");
    const std::string progOsi = tree.Folder("prog/osi");
    tree.Folder("base/en");  // never reached: "en_US" was found first

    // The locale gives the forms en_US.UTF-8, en_US and en, tried in that order.
    const CatalogueEnvironment env = TestEnvironment({{"DJVU_CONFIG_DIR", base}}, program, "en_US.UTF-8");
    const ProfileSearch search = SearchProfileFolders(env);
    EXPECT_EQ(search.error, "");
    // Traced: en_US.UTF-8 has no entry but its folder exists, so it is added. en_US maps to
    // english, which is found under both base and prog and ends the language forms. Then come the
    // base folders, then the language folder under osi, osi itself in base, and prog/osi.
    EXPECT_EQ(search.folders, (Folders{tree.Path("base/en_US.UTF-8"), english, progEnglish, base, program,
                                       osiEnglish, osi, progOsi}));
}

TEST_F(ProfileFoldersFixture, VariantsWithoutAnEntryAddTheirOwnFolders) {
    const std::string base = tree.Folder("base");
    const std::string ru = tree.Folder("base/ru");
    const std::string osiRuRU = tree.Folder("base/osi/ru_RU");
    const CatalogueEnvironment env = TestEnvironment({{"DJVU_CONFIG_DIR", base}}, "", "ru_RU.CP1251");
    // With no languages file, each form of ru_RU.CP1251 is tried as a folder. Only ru exists in
    // base and only ru_RU under osi, and the empty program folder adds nothing.
    EXPECT_EQ(SearchProfileFolders(env).folders, (Folders{ru, base, osiRuRU, tree.Path("base/osi")}));
}

TEST_F(ProfileFoldersFixture, MatchesDowncasedNamesStopsAtAnEntryWithoutSource) {
    const std::string base = tree.Folder("base");
    // The downcase^ entry matches ru_RU once lower-cased; the de_DE entry has no src.
    tree.File("base/languages.xml",
              "<DjVuXML><BODY><LANGUAGE locale=\"downcase^ru_ru\" src=\"russian\"/>"
              "<LANGUAGE locale=\"de_DE\"/></BODY></DjVuXML>");
    const std::string russian = tree.Folder("base/russian");
    // Neither de nor C is added in the first search, because ru_RU has already found its entry.
    tree.Folder("base/de");
    tree.Folder("base/C");

    CatalogueEnvironment env = TestEnvironment({{"DJVU_CONFIG_DIR", base}}, "", "ru_RU.KOI8-R");
    // ru_RU.KOI8-R matches through ru_ru and adds base/russian, then base; there is no osi folder.
    EXPECT_EQ(SearchProfileFolders(env).folders, (Folders{russian, base}));

    // "de_DE" is found without a source: nothing is added, "de" is not
    // tried, and with no language folder the name "C" is tried instead.
    env.localeName = [] { return std::string("de_DE.UTF-8"); };
    EXPECT_EQ(SearchProfileFolders(env).folders, (Folders{tree.Path("base/C"), base}));
}

TEST_F(ProfileFoldersFixture, TheFirstLanguagesFileWithTheNameDecides) {
    const std::string first = tree.Folder("first");
    const std::string second = tree.Folder("prog");
    tree.File("first/languages.xml", "<X><BODY><LANGUAGE locale=\"fr\" src=\"one\"/></BODY></X>");
    tree.File("prog/languages.xml", "<X><BODY><LANGUAGE locale=\"fr\" src=\"two\"/></BODY></X>");
    const std::string one = tree.Folder("prog/one");
    tree.Folder("first/two");
    const CatalogueEnvironment env = TestEnvironment({{"DJVU_CONFIG_DIR", first}}, second, "fr");
    // Only the first file's src, one, counts. first/one is missing and prog/one exists, while
    // first/two is never looked at.
    EXPECT_EQ(SearchProfileFolders(env).folders, (Folders{one, first, second}));
}

TEST_F(ProfileFoldersFixture, ALanguagesFileThatCannotBeHadEndsTheSearchEmpty) {
    // A LANGUAGE outside BODY, and an unclosed document, each with the error name it should
    // produce.
    const std::pair<std::string, std::string> cases[] = {
        {"<DjVuXML><LANGUAGE locale=\"C\" src=\"c\"/></DjVuXML>", "XMLAnno.extra_body"},
        {"<DjVuXML><BODY>", "XMLParser.parse_error"},
    };
    for (const auto& [content, errorName] : cases) {
        TempTree local;
        const std::string base = local.Folder("base");
        local.File("base/languages.xml", content);
        // base/C exists, so an empty result shows that the error stopped the search, not that
        // nothing was found.
        local.Folder("base/C");
        const ProfileSearch search = SearchProfileFolders(TestEnvironment({{"DJVU_CONFIG_DIR", base}}));
        EXPECT_TRUE(search.folders.empty()) << content;
        // The error text starts with its name, up to the first tab.
        EXPECT_EQ(search.error.substr(0, search.error.find('\t')), errorName) << content;
    }
}

TEST_F(ProfileFoldersFixture, TheProcessSearchRunsOnceAndIsKept) {
    const std::string base = tree.Folder("base");
    // Clears the kept process result so this test starts fresh.
    DjVuMessageLite::ResetProcessCatalogueForTesting();
    DjVuMessageLite::SetProcessEnvironment(TestEnvironment({{"DJVU_CONFIG_DIR", base}}));
    EXPECT_EQ(DjVuMessage::FindProfileFolders(), Folders{base});
    const std::string osi = tree.Folder("base/osi");
    // osi now exists, yet the kept result is returned unchanged.
    EXPECT_EQ(DjVuMessage::FindProfileFolders(), Folders{base});
    DjVuMessageLite::ResetProcessCatalogueForTesting();
    DjVuMessageLite::SetProcessEnvironment(TestEnvironment({{"DJVU_CONFIG_DIR", base}}));
    // After a reset the search runs again and finds osi.
    EXPECT_EQ(DjVuMessage::FindProfileFolders(), (Folders{base, osi}));
    // Reset again so later tests do not inherit this result.
    DjVuMessageLite::ResetProcessCatalogueForTesting();
}

}  // namespace
}  // namespace control::base
