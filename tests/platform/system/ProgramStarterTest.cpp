/*
 * Checks how Windows command lines become host commands. SplitWindowsArguments follows the quoting
 * rules of Windows programs. HostProgramStarter::Translate finds the program on the mapped C:
 * drive, sends explorer to the desktop opener and sends Windows programs to wine. Start launches
 * the result as a detached process. The fixture builds a small C: tree in a temporary folder and
 * replaces PATH with a folder of its own, so each test decides which host helpers exist.
 */
#include "platform/system/ProgramStarter.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fs/HostFileSystem.h"
#include "tests/platform/fs/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

TEST(SplitWindowsArgumentsTest, RulesOfWindowsPrograms) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } const cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a\\\\b", {"a\\\\b"}},          // backslashes not before a quote stay
        {"C:\\Temp\\x.txt", {"C:\\Temp\\x.txt"}},
        {"a\\\"b", {"a\"b"}},            // \" is a literal quote
        {"a\\\\\"b c\"", {"a\\b c"}},    // \\" is a backslash, then a quote that groups
        {"\"a\"\"b\"", {"a\"b"}},        // a doubled quote inside quotes
        {"\"unclosed arg", {"unclosed arg"}},
    };
    // Backslashes are literal unless they come before a quote. An even run before a quote is
    // halved and the quote groups, while an odd run leaves a literal quote. An unclosed quote runs
    // to the end of the line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitWindowsArguments(c.line), c.args);
    }
}

class ProgramStarterTest : public ::testing::Test {
protected:
    // c_ is declared before files_ and starter_, so the folder exists when the drive map is built
    // from it.
    ProgramStarterTest() : files_({DriveEntry{'C', c_.path(), ""}}), starter_(files_) {
        Script("Tools/run.sh", "#!/bin/sh\n");
        Script("Program Files/My Tool/tool", "#!/bin/sh\n");
        c_.Write("Docs/readme.txt", "text");
        c_.Write("Docs/setup.exe", "MZ");
        c_.Write("Docs/job.bat", "@echo off\r\n");
        c_.Folder("Windows");
        // A PATH of our own, holding a stand-in for the desktop's opener.
        bin_ = c_.Folder("hostbin");
        // Saved so the destructor can put PATH back. Meanwhile only scripts placed in hostbin can
        // be found as host helpers.
        oldPath_ = ::getenv("PATH") ? ::getenv("PATH") : "";
        ::setenv("PATH", bin_.c_str(), 1);
    }
    ~ProgramStarterTest() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    fs::path Script(const std::string& relative, const std::string& text) {
        const auto file = c_.Write(relative, text);
        // owner_all sets the execute bits. Files written only through c_.Write lack them, and that
        // is what gets readme.txt refused as not a program.
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }
    std::string Host(const std::string& relative) { return (c_.path() / relative).string(); }

    TempFolder c_;
    HostFileSystem files_;
    HostProgramStarter starter_;
    fs::path bin_;
    std::string oldPath_;
};

// Program names match without regard to case. explorer.exe, in any case or even bare, becomes the
// opener followed by the rest of the line as one target. An existing Windows path turns into its
// host path, a URL passes unchanged, and no target at all opens the root of C:.
TEST_F(ProgramStarterTest, TranslatesCommandLines) {
    Script("hostbin/xdg-open", "#!/bin/sh\n");
    const std::string opener = (bin_ / "xdg-open").string();
    struct Case {
        std::string line;
        std::vector<std::string> argv;
        FsError error;
    } const cases[] = {
        {"C:\\Tools\\run.sh", {Host("Tools/run.sh")}, FsError::None},
        {"c:\\TOOLS\\RUN.SH a \"b c\"", {Host("Tools/run.sh"), "a", "b c"}, FsError::None},
        {"\"C:\\Program Files\\My Tool\\tool\" x", {Host("Program Files/My Tool/tool"), "x"}, FsError::None},
        // Unquoted with a blank in the path: found by trying longer runs of words.
        {"C:\\Program Files\\My Tool\\tool x y", {Host("Program Files/My Tool/tool"), "x", "y"}, FsError::None},
        // The shell: the rest of the line is one path, blanks and all.
        {"C:\\Windows\\explorer.exe C:\\DOCS\\README.TXT", {opener, Host("Docs/readme.txt")}, FsError::None},
        {"C:\\Windows\\explorer.exe C:\\Program Files\\My Tool", {opener, Host("Program Files/My Tool")},
         FsError::None},
        {"C:\\WINDOWS\\EXPLORER.EXE \"C:\\Docs\"", {opener, Host("Docs")}, FsError::None},
        {"explorer http://example.com/a b", {opener, "http://example.com/a b"}, FsError::None},
        {"C:\\Windows\\explorer.exe", {opener, c_.path().string()}, FsError::None},
        {"C:\\Windows\\explorer.exe C:\\Docs\\gone.txt", {}, FsError::FileNotFound},
        {"C:\\Tools\\missing.exe", {}, FsError::FileNotFound},
        {"C:\\Nowhere\\x.exe arg", {}, FsError::FileNotFound},
        {"C:\\Docs\\readme.txt", {}, FsError::AccessDenied},  // not a program
        {"C:\\Docs", {}, FsError::AccessDenied},
        {"", {}, FsError::PathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto command = starter_.Translate(c.line);
        EXPECT_EQ(command.error, c.error);
        // On failure only the error is compared, not argv.
        if (c.error == FsError::None) {
            EXPECT_EQ(command.argv, c.argv);
        }
    }
}

TEST_F(ProgramStarterTest, WindowsProgramsNeedWine) {
    // Without wine on PATH, a Windows program cannot be run and is refused.
    EXPECT_EQ(starter_.Translate("C:\\Docs\\setup.exe").error, FsError::AccessDenied);
    Script("hostbin/wine", "#!/bin/sh\n");
    const std::string wine = (bin_ / "wine").string();
    // A name without an extension is found as setup.exe. A batch file runs as wine cmd /c followed
    // by the file and its arguments.
    EXPECT_EQ(starter_.Translate("C:\\Docs\\setup").argv, (std::vector<std::string>{wine, Host("Docs/setup.exe")}));
    EXPECT_EQ(starter_.Translate("C:\\Docs\\JOB.BAT x").argv,
              (std::vector<std::string>{wine, "cmd", "/c", Host("Docs/job.bat"), "x"}));
}

TEST_F(ProgramStarterTest, ShellNeedsAnOpener) {
    // No opener exists on the test's PATH, so even an existing target reports FileNotFound.
    EXPECT_EQ(starter_.Translate("C:\\Windows\\explorer.exe C:\\Docs").error, FsError::FileNotFound);
}

// Without xdg-open the desktop's opener is GLib's "gio open"; xdg-open wins
// where both are installed.
TEST_F(ProgramStarterTest, ShellFallsBackToGioOpen) {
    Script("hostbin/gio", "#!/bin/sh\n");
    const std::string gio = (bin_ / "gio").string();
    EXPECT_EQ(starter_.Translate("C:\\Windows\\explorer.exe C:\\Docs").argv,
              (std::vector<std::string>{gio, "open", Host("Docs")}));
    Script("hostbin/xdg-open", "#!/bin/sh\n");
    EXPECT_EQ(starter_.Translate("C:\\Windows\\explorer.exe C:\\Docs").argv,
              (std::vector<std::string>{(bin_ / "xdg-open").string(), Host("Docs")}));
}

TEST_F(ProgramStarterTest, StartsADetachedProcess) {
    const auto fifo = c_.path() / "report";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The script writes its argument count and first two arguments to the fifo, so "2 one
    // two|three" shows the quoted pair arrived as one argument.
    Script("Tools/report.sh", "#!/bin/sh\necho \"$# $1|$2\" > '" + fifo.string() + "'\n");
    // Open the reading end first so the script's write does not wait for us.
    const int keep = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    const auto result = starter_.Start("C:\\Tools\\report.sh \"one two\" three", WindowStyle::NormalFocus);
    EXPECT_TRUE(result);
    EXPECT_GT(result.processId, 0);
    std::string text;
    pollfd p{keep, POLLIN, 0};
    // Reads until a whole line has arrived, giving up if ten seconds pass without data or the
    // writer closes.
    while (text.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t got = ::read(keep, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(keep);
    EXPECT_EQ(text, "2 one two|three\n");
}

TEST_F(ProgramStarterTest, ReportsFailures) {
    EXPECT_EQ(starter_.Start("C:\\Tools\\missing.exe").error, FsError::FileNotFound);
    // Marked executable but not a program the host can run: exec fails and
    // the failure is reported, not taken for a start.
    Script("Tools/garbage", std::string("\x7F" "ELF\x01\x02", 6));
    // Start must learn that exec failed before it returns, since the result has to report the
    // failure rather than a process id.
    const auto result = starter_.Start("C:\\Tools\\garbage");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error, FsError::None);
}

// Scripted results are used in order, and once they run out a call succeeds with a positive
// process id. Each call is recorded, and a call without a style is recorded as NormalFocus.
TEST(FakeProgramStarterTest, RecordsAndAnswersAsScripted) {
    FakeProgramStarter starter;
    starter.results.push_back(StartResult{FsError::FileNotFound, 0});
    EXPECT_EQ(starter.Start("C:\\x.exe", WindowStyle::NormalNoFocus).error, FsError::FileNotFound);
    const auto second = starter.Start("C:\\Windows\\explorer.exe C:\\a b");
    EXPECT_TRUE(second);
    EXPECT_GT(second.processId, 0);
    ASSERT_EQ(starter.calls.size(), 2u);
    EXPECT_EQ(starter.calls[0].commandLine, "C:\\x.exe");
    EXPECT_EQ(starter.calls[0].style, WindowStyle::NormalNoFocus);
    EXPECT_EQ(starter.calls[1].commandLine, "C:\\Windows\\explorer.exe C:\\a b");
    EXPECT_EQ(starter.calls[1].style, WindowStyle::NormalFocus);
}

}  // namespace
}  // namespace platform
