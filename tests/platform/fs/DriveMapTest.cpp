/*
 * Tests the drive map in three parts. The file parser and the variable parser are checked case by
 * case. The loader must choose between the default map, a config file and the VIEWER_DRIVES
 * variable. The emulated Windows folder must be prepared on disk. Describe flattens a parse so
 * that each parser case is one string comparison. The load tests hand the loader a fake
 * environment seeded with HOME at a temporary folder, so the real environment and home are never
 * read.
 */
#include "platform/fs/DriveMap.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/platform/fs/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

std::string Describe(const DriveMapParse& parse) {
    std::string out;
    for (const auto& d : parse.drives) out += std::string(1, d.letter) + "=" + d.hostRoot.string() + "|" + d.label + ";";
    for (const auto& e : parse.errors) out += "!" + std::to_string(e.line) + ";";
    return out;
}

TEST(DriveMapTest, ParsesFile) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"C: /home/me/win\n", "C=/home/me/win|;"},
        {"c: /a  Label With Blanks  \r\nd:\t/b\n", "C=/a|Label With Blanks;D=/b|;"},
        {"# comment\n\n   \nC: /a # not a comment\n", "C=/a|# not a comment;"},
        {"D: \"/media/my disc\" Диск\n", "D=/media/my disc|Диск;"},
        {"\xEF\xBB\xBF" "C: /a", "C=/a|;"},
        {"C: ~/win\n", "C=/home/u/win|;"},
        {"C: /a/../b/./c/\n", "C=/b/c/|;"},
        {"C: /a\nC: /b\n", "C=/a|;!2;"},
        {"C: relative\n", "!1;"},
        {"C:/a\n", "!1;"},
        {"C:\n", "!1;"},
        {"1: /a\n", "!1;"},
        {"CD /a\n", "!1;"},
        {"X: \"/unclosed\n", "!1;"},
        {"X: \"/a\"b\n", "!1;"},
        {"X: /a\nbad\nY: /b\n", "X=/a|;Y=/b|;!2;"},
        {"X: /a \x01label\n", "!1;"},
        {"X: /a 123456789012345678901234567890123\n", "!1;"},
        {"", ""},
    };
    // Letters are upper-cased and a label runs to the end of the line, trimmed. '#' starts a
    // comment only at the start of a line, and quotes allow blanks. ~ expands against the home
    // given, and paths are normalized lexically. A repeated letter is an error on its later line,
    // and good lines around a bad one are kept. A 33-character label is rejected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Describe(ParseDriveMapFile(c.text, "/home/u")), c.expected);
    }
    // With an empty home, ~ cannot expand and the line is an error.
    EXPECT_EQ(Describe(ParseDriveMapFile("C: ~/win\n", "")), "!1;");
    // The explicit length keeps the NUL byte inside the path, which makes the line an error.
    EXPECT_EQ(Describe(ParseDriveMapFile(std::string("C: /a\0b\n", 8), "")), "!1;");
    EXPECT_EQ(Describe(ParseDriveMapFile("C: /" + std::string(5000, 'a') + "\nD: /d\n", "")), "D=/d|;!1;");
}

TEST(DriveMapTest, ParsesVariable) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"C=/path", "C=/path|;"},
        {"C=/path;D=/other|LABEL", "C=/path|;D=/other|LABEL;"},
        {" c = /x ; ;z=/ ", "Z=/|;!1;"},  // the letter must be followed by '='
        {"c= /x ;;z=/", "C=/x|;Z=/|;"},
        {"C=/with blank|Мой диск", "C=/with blank|Мой диск;"},
        {"C=/a:b", "C=/a:b|;"},
        {"C=~", "C=/home/u|;"},
        {"C=", "!1;"},
        {"C=rel", "!1;"},
        {"=/a", "!1;"},
        {"C/a", "!1;"},
        {"C=/a;C=/b", "C=/a|;!2;"},
        {";;;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Entries are split on ';' and blank entries are skipped; a label follows '|', and a blank
        // after '=' is trimmed.
        EXPECT_EQ(Describe(ParseDriveMapVariable(c.text, "/home/u")), c.expected);
    }
}

class DriveMapLoadTest : public ::testing::Test {
protected:
    GetEnvFunction Env() {
        // Names missing from env_ come back as nullopt, so the loader treats them as unset.
        return [this](const std::string& name) -> std::optional<std::string> {
            auto it = env_.find(name);
            if (it == env_.end()) return std::nullopt;
            return it->second;
        };
    }
    TempFolder home_;
    // env_ is declared after home_, so home_ is already built when its path seeds HOME.
    std::map<std::string, std::string> env_{{"HOME", home_.path().string()}};
};

TEST_F(DriveMapLoadTest, DefaultMapIsEmulatedWindowsAndTheWholeHost) {
    // The default maps C to the viewer folder under the XDG data default, and Z to the host root.
    const auto map = LoadDriveMap(Env());
    EXPECT_EQ(map.source, "default");
    ASSERT_EQ(map.drives.size(), 2u);
    EXPECT_EQ(map.drives[0].letter, 'C');
    EXPECT_EQ(map.drives[0].hostRoot, home_.path() / ".local/share/viewer/C");
    EXPECT_EQ(map.drives[1].letter, 'Z');
    EXPECT_EQ(map.drives[1].hostRoot, "/");
    EXPECT_EQ(map.emulatedWindows, home_.path() / ".local/share/viewer/C");
    EXPECT_FALSE(fs::exists(map.emulatedWindows));  // loading creates nothing

    env_["XDG_DATA_HOME"] = (home_.path() / "data").string();
    EXPECT_EQ(LoadDriveMap(Env()).drives[0].hostRoot, home_.path() / "data/viewer/C");
    // A relative XDG_DATA_HOME is ignored in favour of the default under HOME.
    env_["XDG_DATA_HOME"] = "relative/ignored";
    EXPECT_EQ(LoadDriveMap(Env()).drives[0].hostRoot, home_.path() / ".local/share/viewer/C");
}

TEST_F(DriveMapLoadTest, FileReplacesDefaultAndVariableWins) {
    // The bad second line becomes a message naming the file and line, while the good line is kept.
    home_.Write(".config/viewer/drives", "D: /data Data\nbad line\n");
    auto map = LoadDriveMap(Env());
    EXPECT_EQ(map.source, (home_.path() / ".config/viewer/drives").string());
    ASSERT_EQ(map.drives.size(), 1u);
    EXPECT_EQ(map.drives[0].letter, 'D');
    EXPECT_EQ(map.drives[0].label, "Data");
    // The emulated Windows folder is only set for the default map.
    EXPECT_TRUE(map.emulatedWindows.empty());
    ASSERT_EQ(map.messages.size(), 1u);
    EXPECT_NE(map.messages[0].find("drives:2:"), std::string::npos) << map.messages[0];

    env_["VIEWER_DRIVES"] = "Z=/;C=/c";
    map = LoadDriveMap(Env());
    EXPECT_EQ(map.source, "VIEWER_DRIVES");
    ASSERT_EQ(map.drives.size(), 2u);
    EXPECT_EQ(map.drives[0].letter, 'C');  // sorted by letter
    EXPECT_EQ(map.drives[1].letter, 'Z');

    // A variable without any good entry is passed over, and says so.
    env_["VIEWER_DRIVES"] = "nonsense";
    map = LoadDriveMap(Env());
    // The rejected variable falls back to the file, which still gives D.
    EXPECT_EQ(map.drives.size(), 1u);
    EXPECT_EQ(map.drives[0].letter, 'D');
    EXPECT_EQ(map.messages.size(), 3u);

    // So is a file without any.
    home_.Write(".config/viewer/drives", "# nothing\n");
    map = LoadDriveMap(Env());
    // A file without entries falls back to the default.
    EXPECT_EQ(map.source, "default");

    // XDG_CONFIG_HOME moves where the drives file is looked for.
    env_["XDG_CONFIG_HOME"] = (home_.path() / "cfg").string();
    home_.Write("cfg/viewer/drives", "E: /e\n");
    EXPECT_EQ(LoadDriveMap(Env()).drives[0].letter, 'E');
}

TEST_F(DriveMapLoadTest, PreparesEmulatedWindowsFolder) {
    const auto root = home_.path() / "viewer" / "C";
    ASSERT_TRUE(PrepareEmulatedWindows(root));
    EXPECT_TRUE(fs::is_directory(root / "Windows" / "system32"));
    EXPECT_TRUE(fs::is_directory(root / "Temp"));
    EXPECT_TRUE(fs::is_directory(root / "Program Files"));
    // Folders that already exist are not an error, so preparing twice succeeds.
    EXPECT_TRUE(PrepareEmulatedWindows(root));  // again: nothing to do

    home_.Write("blocked", "a file where the folder should be");
    std::string message;
    // A file standing where a folder must go makes preparation fail and fill the message.
    EXPECT_FALSE(PrepareEmulatedWindows(home_.path() / "blocked" / "C", &message));
    EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace platform
