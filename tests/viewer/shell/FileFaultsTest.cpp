// What the main window does when the disk fails at the worst moment: a full
// disk, a file that vanished between the list and the read, a file that may
// not be read. The files live in memory, where each failure strikes exactly
// the call it is told to.
#include "platform/fs/MemoryFileSystem.h"
#include "platform/panes/FakePanes.h"
#include "platform/ui/QtPictureLoader.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

#include <gtest/gtest.h>

namespace viewer::testing {
namespace {

using platform::FsError;
using platform::FsOperation;
using Fault = platform::MemoryFileSystem::Fault;
using FaultKind = platform::MemoryFileSystem::FaultKind;

constexpr const char* kSettings = "C:\\Program Files\\Viewer\\setting.ini";

class FileFaultsTest : public ::testing::Test {
protected:
    FileFaultsTest() {
        fs.AddDrive('C', "SYSTEM");
        for (std::string_view name : kComponents) fs.AddFile("C:\\Windows\\system32\\" + std::string(name), "c");
        fs.AddFile(kSettings, "C:\\Temp\\old.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
        fs.AddFile("C:\\Temp\\old.txt", "old");
        fs.AddFile("C:\\Temp\\a.txt", "abc");
        std::string doc(2560, '\0');
        for (char ch : std::string("Hi")) doc += std::string{ch, '\0'};
        fs.AddFile("C:\\Temp\\letter.doc", doc + "Z");
        panes.UseFiles(fs, loader);
        app = std::make_unique<Application>(ShellServices{fs, dialogs, clipboard, regional, loader, env, cursor,
                                                          starter, [] {}, {}, panes.Set(), nullptr, nullptr});
        form = &app->Main();
        form->Load();
        startReads = fs.CallsOf(FsOperation::ReadHead);
        dialogs.ClearLog();
        fs.ClearCalls();
    }

    void Select(const std::string& name) {
        form->File1.Refresh();
        for (int i = 0; i < form->File1.ListCount(); ++i) {
            if (*form->File1.List(i) == name) {
                form->File1.SetListIndex(i);
                form->File1.RaiseClick();
                return;
            }
        }
        FAIL() << name << " is not in the file list";
    }

    platform::MemoryFileSystem fs;
    platform::ui::FakeDialogs dialogs;
    platform::ui::FakeClipboard clipboard;
    platform::ui::FakeRegional regional;
    platform::ui::QtPictureLoader loader{fs};
    platform::FakeEnvironment env{"C:\\Program Files\\Viewer"};
    platform::FakeCursor cursor;
    platform::FakeProgramStarter starter;
    platform::panes::FakePanes panes;
    std::unique_ptr<Application> app;
    Form1* form = nullptr;
    std::vector<std::string> startReads;
};

TEST_F(FileFaultsTest, TheStartRestoresTheLastFileFromTheFileSystem) {
    EXPECT_EQ(form->Label1.Caption(), "C:\\Temp\\old.txt");
    EXPECT_EQ(panes.RTF1.text, "old");
    EXPECT_EQ(startReads.front(), kSettings);
}

TEST_F(FileFaultsTest, AFullDiskLosesOnlyTheSettingsFile) {
    fs.Inject({FsOperation::WriteAll, kSettings, FaultKind::Fail, FsError::DiskFull});
    Select("a.txt");
    EXPECT_EQ(fs.CallsOf(FsOperation::WriteAll), std::vector<std::string>{kSettings});
    // The old settings stay as they were, whole, and nobody is told.
    EXPECT_EQ(fs.Content(kSettings), "C:\\Temp\\old.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_EQ(form->Label1.Caption(), "C:\\Temp\\a.txt");
    EXPECT_EQ(form->Label6.Caption(), "Размер файла: 3 Байт");
    EXPECT_TRUE(form->RTF1.Visible());
}

TEST_F(FileFaultsTest, AFileThatVanishedKeepsThePreviousSizeText) {
    Select("a.txt");
    fs.AddFile("C:\\Temp\\b.txt", std::string(2048, 'b'));
    fs.Inject({FsOperation::FileLength, "C:\\Temp\\b.txt", FaultKind::Vanish});
    Select("b.txt");
    EXPECT_EQ(form->Label1.Caption(), "C:\\Temp\\b.txt");
    EXPECT_EQ(form->Label6.Caption(), "Размер файла: 3 Байт");
    EXPECT_FALSE(fs.FileExists("C:\\Temp\\b.txt"));
    // The selection went on to its last step.
    EXPECT_EQ(fs.Content(kSettings), "C:\\Temp\\b.txt\r\nC:\\Temp\r\nc: [SYSTEM]\r\n");
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(FileFaultsTest, ADocumentThatMayNotBeReadLeavesTheTextPaneEmpty) {
    Select("letter.doc");
    EXPECT_EQ(panes.RTF1.text, "Hi");
    fs.Inject({FsOperation::ReadHead, "C:\\Temp\\letter.doc", FaultKind::Fail, FsError::AccessDenied});
    Select("letter.doc");
    EXPECT_EQ(panes.RTF1.text, "");
    EXPECT_TRUE(form->RTF1.Visible());
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(FileFaultsTest, AnUnreadableSettingsFileIsReportedAtEachStep) {
    fs.Inject({FsOperation::ReadHead, kSettings, FaultKind::Fail, FsError::AccessDenied});
    form->last_file.RaiseClick();
    // Reading, the three lines, drive, folder, file and its place: each step
    // that fails tells the user once.
    EXPECT_EQ(dialogs.Log().size(), 5u);
    for (const auto& box : dialogs.Log()) EXPECT_EQ(box.text, std::string(kSettingsError));
    EXPECT_EQ(fs.CallsOf(FsOperation::WriteAll).size(), 1u);  // the selection still records itself
}

}  // namespace
}  // namespace viewer::testing
