// How the scenario driver cuts a message box into the lines that
// expect-box and expect-line match, and how it reaches the controls of every
// open window of the program.
#include "viewer/script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace viewer::script {
namespace {

using Lines = std::vector<std::string>;

struct LinesCase {
    const char* text;
    Lines lines;
};

TEST(MessageLines, BreakAtCrLfLfOrALoneCr) {
    const LinesCase cases[] = {
        {"one line", {"one line"}},
        {"", {""}},
        // The file information box breaks its lines with CR LF.
        {"Файл: C:\\A.TXT\r\nРазмер файла: 3 Байт\r\n", {"Файл: C:\\A.TXT", "Размер файла: 3 Байт", ""}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"trailing blanks  \r\nkept ", {"trailing blanks  ", "kept "}},
    };
    for (const LinesCase& c : cases) EXPECT_EQ(MessageLines(c.text), c.lines) << c.text;
}

// A scratch folder of its own, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("script-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(ScriptRunner, ReachesTheControlsOfEveryOpenWindowByWindowAndControl) {
    ScratchFolder scratch;
    std::ostringstream out;
    ScriptRunner::Options options;
    options.scratch = scratch.path();
    ScriptRunner runner(options, out);
    std::string setUp = "drive C: $SCRATCH/c SYSTEM\nmkdir $SCRATCH/c/Windows/system32\n";
    for (std::string_view name : kComponents) setUp += "write $SCRATCH/c/Viewer/" + std::string(name) + " x\n";
    setUp += "picture $SCRATCH/c/Pics/a.bmp bmp 30 20\nprogdir $SCRATCH/c/Viewer\nstart\n"
             "set Dir1.Path C:\\Pics\nclick File1 a.bmp\n";
    runner.RunText(setUp);
    ASSERT_EQ(runner.failed(), 0) << out.str();
    ASSERT_NE(runner.Root(), nullptr);

    // The full-screen window is not open yet: its controls cannot be read.
    runner.RunText("expect FullImage.Image1.Visible = true\n");
    EXPECT_EQ(runner.failed(), 1);
    EXPECT_NE(out.str().find("window FullImage is not open"), std::string::npos) << out.str();

    ASSERT_NE(runner.Root()->Load("FullImage"), nullptr);
    const int passedBefore = runner.passed();
    runner.RunText(
        "expect FullImage.Image1.Picture = C:\\PICS\\A.BMP\n"
        // The window measures in twips: 30 pixels at 15 twips a pixel.
        "expect FullImage.Image1.Width = 450\n"
        "expect FullImage.List1.Left = -20000\n"
        "expect FullImage.Timer1.Interval = 2000\n"
        "expect FullImage.Timer1.Enabled = false\n"
        "expect Form1.Image1.Picture = C:\\PICS\\A.BMP\n"
        "expect Image1.Visible = true\n"
        "expect Form1.Label1.Caption = C:\\PICS\\A.BMP\n");
    EXPECT_EQ(runner.failed(), 1) << out.str();
    EXPECT_EQ(runner.passed(), passedBefore + 8);
    // A wrong value in the second window is reported as such.
    runner.RunText("expect FullImage.Image1.Width = 31\n");
    EXPECT_EQ(runner.failed(), 2);
    EXPECT_NE(out.str().find("expect FullImage.Image1.Width = \"31\", got \"450\""), std::string::npos) << out.str();

    // The dump lists both windows with their controls.
    out.str("");
    runner.RunText("dump\n");
    const std::string dump = out.str();
    const std::size_t main = dump.find("{\"window\": {\"name\": \"Form1\"");
    const std::size_t full = dump.find("{\"window\": {\"name\": \"FullImage\"");
    ASSERT_NE(main, std::string::npos) << dump;
    ASSERT_NE(full, std::string::npos) << dump;
    EXPECT_LT(main, full);
    EXPECT_NE(dump.find("\"name\": \"Timer1\", \"type\": \"Timer\"", full), std::string::npos) << dump;

    runner.Root()->Unload("FullImage");
    runner.RunText("expect FullImage.Image1.Width = 450\nexpect NoSuchWindow.Caption = x\n");
    EXPECT_EQ(runner.failed(), 4);
    EXPECT_NE(out.str().find("no control NoSuchWindow"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace viewer::script

namespace viewer::script {
namespace {

TEST(ScriptRunner, SetUpLinesTakeTheEnvironmentLinksAndRegistryValues) {
    ScratchFolder scratch;
    std::ostringstream out;
    ScriptRunner::Options options;
    options.scratch = scratch.path();
    ScriptRunner runner(options, out);
    setenv("SCRIPT_TEST_WORD", "folder", 1);
    unsetenv("SCRIPT_TEST_UNSET");
    runner.RunText("mkdir $SCRATCH/${SCRIPT_TEST_WORD}/inner\n"
                   "link $SCRATCH/gone.djvu $SCRATCH/nowhere.djvu\n"
                   "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\A B\\C = C:\\x y\\z.exe");
    EXPECT_EQ(runner.failed(), 0) << out.str();
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "folder" / "inner"));
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.path() / "gone.djvu"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "gone.djvu"));   // its target is not there

    // Faulty lines are reported and change nothing.
    runner.RunText("mkdir $SCRATCH/${SCRIPT_TEST_UNSET}/x\n"
                   "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\A\n"
                   "link $SCRATCH/gone.djvu $SCRATCH/other\n");
    EXPECT_EQ(runner.failed(), 3);
    EXPECT_NE(out.str().find("line 4: no environment variable SCRIPT_TEST_UNSET"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("line 5: registry needs KEY = VALUE"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("line 6: cannot link"), std::string::npos) << out.str();
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "x"));
    unsetenv("SCRIPT_TEST_WORD");
}

}  // namespace
}  // namespace viewer::script
