// The commands of the "Файл" menu and the buttons Command3 and Command7.
#include "tests/viewer/files/CommandsFixture.h"
#include "viewer/shell/SizeText.h"


namespace viewer::testing {
namespace {

using platform::FsError;
using platform::FsOperation;
using platform::ui::MsgBoxButtons;
using platform::ui::MsgBoxResult;
using Fault = platform::MemoryFileSystem::Fault;
using FaultKind = platform::MemoryFileSystem::FaultKind;

constexpr const char* kNoFile = "Вы не выбрали файл!";

class FileCommandsTest : public CommandsFixture {
protected:
    // Open() runs in the constructor, so every test body starts with the main window already
    // opened by CommandsFixture.
    FileCommandsTest() { Open(); }
};

// Every command that needs a selected file says so and touches nothing.
TEST_F(FileCommandsTest, CommandsThatNeedASelectedFileRefuseWithoutOne) {
    // Only the item name varies from row to row. The struct keeps the loop in the same table shape
    // as the other tests.
    struct Row {
        const char* item;
    };
    // The six items are looked up by name through form->Find and clicked in turn.
    for (Row row : {Row{"failik1"}, Row{"Command7"}, Row{"failik4"}, Row{"failikDel"}, Row{"Command3"},
                    Row{"failikExplorer"}}) {
        SCOPED_TRACE(row.item);
        // Index -1 clears the file list's selection before each click, so no row inherits a
        // selection from an earlier one.
        form->File1.SetListIndex(-1);
        // The snapshot is taken after the selection is cleared and compared after the click. Any
        // file the command creates, moves or deletes therefore shows up as a difference.
        const auto before = Snapshot();
        // The log is cleared per row, so the size check below counts only this row's boxes. There
        // must be exactly one, the refusal, with no follow-up question.
        dialogs.ClearLog();
        form->Find(row.item)->RaiseClick();
        EXPECT_EQ(Messages(), std::vector<std::string>{kNoFile});
        EXPECT_EQ(dialogs.Log().size(), 1u) << "no question after the refusal";
        EXPECT_EQ(Snapshot(), before);
    }
    // Checked once after all six rows: none of them started an outside program or called the CD1
    // dialog pane.
    EXPECT_TRUE(starter.calls.empty());
    EXPECT_TRUE(panes.CD1.calls.empty());
}

// No cancel path changes any file: the folders are listed before and after.
TEST_F(FileCommandsTest, NoCancelChangesAnyFile) {
    // Each row cancels its question: the Save As dialog (which still holds
    // a name from an earlier use), an input box, or a message box.
    struct Row {
        const char* item;
        // Set, this queues std::nullopt on the CD1 pane, which is how the test makes the Save As
        // dialog cancel.
        bool dialogCancelled = false;
        // Set, this queues a std::nullopt input-box answer. The answer field instead queues a real
        // string, here an empty one for Command7.
        bool inputCancelled = false;
        // When present, this is the button the message box returns: Cancel for the file deletes,
        // No for direcDel.
        std::optional<MsgBoxResult> reply;
        const char* answer = nullptr;
    };
    // Ten rows, one per command that asks before changing anything.
    const Row rows[] = {
        {"failik2", true, false, std::nullopt, nullptr},
        {"failik4", true, false, std::nullopt, nullptr},
        {"failik1", false, true, std::nullopt, nullptr},
        {"Command7", false, false, std::nullopt, ""},
        {"failikDel", false, false, MsgBoxResult::Cancel, nullptr},
        {"Command3", false, false, MsgBoxResult::Cancel, nullptr},
        {"direcDel", false, false, MsgBoxResult::No, nullptr},
        {"direcRen", false, true, std::nullopt, nullptr},
        {"direcNew", false, true, std::nullopt, nullptr},
        {"Command8", false, true, std::nullopt, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // b.txt is selected afresh in each row, so the commands get past the no-file refusal and
        // reach their question.
        Select("b.txt");
        const auto before = Snapshot();
        // The dialog is left holding a real path, so a cancel that fell back on that leftover name
        // would show up as a write.
        panes.CD1.fileName = "C:\\Temp\\b.txt";
        if (row.dialogCancelled) panes.CD1.answers.push_back(std::nullopt);
        if (row.inputCancelled) dialogs.QueueAnswer(std::nullopt);
        if (row.answer != nullptr) dialogs.QueueAnswer(std::string(row.answer));
        if (row.reply) dialogs.QueueReply(*row.reply);
        form->Find(row.item)->RaiseClick();
        EXPECT_EQ(Snapshot(), before);
        // The snapshot alone would miss a write that restored identical bytes. So the call log of
        // these six writing operations must also be empty.
        for (FsOperation op : {FsOperation::WriteAll, FsOperation::CopyFile, FsOperation::Move,
                               FsOperation::DeleteFile, FsOperation::CreateFolder, FsOperation::RemoveFolder}) {
            std::vector<std::string> calls = fs.CallsOf(op);
            // The file selection rewrites setting.ini; nothing else is written.
            std::erase(calls, "C:\\Program Files\\Viewer\\setting.ini");
            // The streamed message is only built when the check fails, so calls.front() is read
            // only when calls holds at least one entry.
            EXPECT_TRUE(calls.empty()) << OperationName(op) << " " << calls.front();
        }
        // The call log is cleared per row, so one row's writes are not blamed on the next.
        fs.ClearCalls();
    }
}

// The second row names an existing file with content. New File must overwrite it to empty rather
// than refuse.
TEST_F(FileCommandsTest, NewFileCreatesAnEmptyFileWhereTheDialogSays) {
    // The "old bytes" content is what the second row must see truncated.
    fs.AddFile("C:\\Temp\\Sub\\full.txt", "old bytes");
    struct Row {
        const char* answer;
        const char* path;
    };
    for (Row row : {Row{"C:\\Temp\\B2.txt", "C:\\Temp\\B2.txt"}, Row{"C:\\Temp\\Sub\\full.txt", "C:\\Temp\\Sub\\full.txt"}}) {
        SCOPED_TRACE(row.answer);
        // One answer is queued on the CD1 pane per click, before the click.
        panes.CD1.answers.push_back(row.answer);
        form->failik2.RaiseClick();
        // The file must exist with empty content, since Content of the path is compared with an
        // empty string.
        EXPECT_EQ(fs.Content(row.path), "");
    }
    // The dialog opens in the file list's folder, C:\Temp.
    EXPECT_EQ(panes.CD1.initDir, "C:\\Temp");
    // The list is read again, in the file system's order, without regard to case.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.txt", "b.txt", "B2.txt", "c.txt", "pic.bmp"}));
}

TEST_F(FileCommandsTest, NewFileOnAFullDiskSaysNothingAndChangesNothingElse) {
    // WriteAll is made to fail with DiskFull. The command must then leave the snapshot unchanged.
    fs.Inject({FsOperation::WriteAll, "", FaultKind::Fail, FsError::DiskFull});
    const auto before = Snapshot();
    panes.CD1.answers.push_back("C:\\Temp\\new.txt");
    form->failik2.RaiseClick();
    EXPECT_EQ(Snapshot(), before);
    // The failure is swallowed: no message box follows it.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileCommandsTest, RenameMovesTheLabelledFileUnderTheTypedName) {
    struct Row {
        const char* answer;
        const char* lands;  // where b.txt ends up; null: it stays
    };
    // Eight rows: the first four move b.txt within drive C, the last four leave it where it is.
    const Row rows[] = {
        {"bee.txt", "C:\\Temp\\bee.txt"},
        // A backslash names a folder of the same drive.
        {"Sub\\bee.txt", "C:\\Temp\\Sub\\bee.txt"},
        {"..\\bee.txt", "C:\\bee.txt"},
        {"..\\..\\..\\..\\bee.txt", "C:\\bee.txt"},
        // Names the file system refuses, an existing file, another drive.
        {"be?e.txt", nullptr},
        {"c.txt", nullptr},
        {"D:\\Data\\bee.txt", nullptr},
        {"Missing\\bee.txt", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        // Each row restores b.txt and deletes any bee.txt an earlier row moved, so every row
        // starts from the same files.
        fs.AddFile("C:\\Temp\\b.txt", "bravo");
        for (const char* stale : {"C:\\Temp\\bee.txt", "C:\\Temp\\Sub\\bee.txt", "C:\\bee.txt"}) fs.DeleteFile(stale);
        Select("b.txt");
        // The path label is captured before the click and compared afterwards, because the rename
        // must not update it.
        const std::string label = form->Label1.Caption();
        auto before = Snapshot();
        dialogs.ClearLog();
        dialogs.QueueAnswer(row.answer);
        form->failik1.RaiseClick();
        // ASSERT ends the row unless the input box opened exactly once, which keeps the index-0
        // reads below in range.
        ASSERT_EQ(dialogs.Log().size(), 1u);
        EXPECT_EQ(dialogs.Log()[0].text, "Переименовать в ");
        EXPECT_EQ(dialogs.Log()[0].title, "Rename...");
        // The offered default is the bare file name, not the full path.
        EXPECT_EQ(dialogs.Log()[0].defaultText, "b.txt");
        auto after = Snapshot();
        // For a moved file, the old path is dropped from before and the new path from after, so
        // the remaining files must match exactly. A refused rename must match with no adjustment.
        if (row.lands != nullptr) {
            EXPECT_FALSE(fs.FileExists("C:\\Temp\\b.txt"));
            EXPECT_EQ(fs.Content(row.lands), "bravo");
            before.erase("C:\\Temp\\b.txt");
            after.erase(row.lands);
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(form->Label1.Caption(), label) << "the path label keeps the old name";
        // Even refused names show no message.
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(FileCommandsTest, AfterARenameDeleteUsesTheOldPathAndFailsQuietly) {
    // Command7 answered with "bee.txt" renames b.txt, as failik1 does, while the path label keeps
    // C:\Temp\b.txt.
    Select("b.txt");
    dialogs.QueueAnswer("bee.txt");
    form->Command7.RaiseClick();
    // Moving the index without a click leaves the label on the old b.txt path.
    form->File1.SetListIndex(0);  // a.txt selected, not clicked
    const auto before = Snapshot();
    // Ok confirms, and Command3 deletes the label's path. That path no longer exists, so nothing
    // changes and the only box is the question, which names b.txt.
    dialogs.QueueReply(MsgBoxResult::Ok);
    form->Command3.RaiseClick();
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Вы действительно хотите БЕЗ перемещения в корзину удалить файл  b.txt?");
}

TEST_F(FileCommandsTest, SaveACopyCopiesOverTheDialogsFileButNeverOntoItself) {
    fs.AddFile("C:\\Temp\\Sub\\copy.txt", "older");
    Select("c.txt");
    // copy.txt already holds "older", so the first click shows the copy overwrites an existing
    // target.
    panes.CD1.answers.push_back("C:\\Temp\\Sub\\copy.txt");
    form->failik4.RaiseClick();
    // The dialog's file name is seeded with the path label, as its first recorded call.
    EXPECT_EQ(panes.CD1.calls.front(), "FileName=" + form->Label1.Caption());
    EXPECT_EQ(fs.Content("C:\\Temp\\Sub\\copy.txt"), "charlie");
    EXPECT_EQ(fs.Content("C:\\Temp\\c.txt"), "charlie");

    fs.ClearCalls();
    // The same path in another letter case is treated as the source itself. No CopyFile call is
    // made and c.txt keeps its bytes.
    panes.CD1.answers.push_back("C:\\TEMP\\C.TXT");
    form->failik4.RaiseClick();
    EXPECT_TRUE(fs.CallsOf(FsOperation::CopyFile).empty());
    EXPECT_EQ(fs.Content("C:\\Temp\\c.txt"), "charlie");
}

// The question names the file that goes: the one at the path label, also
// when the file list's selection has moved on without a click.
TEST_F(FileCommandsTest, DeleteAsksAboutTheFileItDeletes) {
    Select("a.txt");
    // Changing the index without a click leaves a.txt, set by Select, in the path label. The
    // delete follows the label.
    form->File1.SetListIndex(1);  // b.txt highlighted, a.txt still shown
    // The player holds a.txt, so the test can see it released before the file goes.
    panes.MM1.url = "C:\\Temp\\a.txt";
    // The call log is cleared, so the one expected player call is the release.
    panes.MM1.calls.clear();
    dialogs.QueueReply(MsgBoxResult::Ok);
    form->failikDel.RaiseClick();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    const auto& box = dialogs.Log()[0];
    EXPECT_EQ(box.text, "Вы действительно хотите БЕЗ перемещения в корзину удалить файл  a.txt?");
    EXPECT_EQ(box.title, "Вы уверены?");
    // With OkCancel buttons, MsgBoxResult::Ok is the confirming reply.
    EXPECT_EQ(box.buttons, MsgBoxButtons::OkCancel);
    EXPECT_FALSE(fs.FileExists("C:\\Temp\\a.txt"));
    EXPECT_TRUE(fs.FileExists("C:\\Temp\\b.txt"));
    // The player let go of the file before it went.
    EXPECT_EQ(panes.MM1.calls, std::vector<std::string>{"URL="});
    // The file list is read again after the delete and no longer shows a.txt.
    EXPECT_EQ(Files(), (std::vector<std::string>{"b.txt", "c.txt", "pic.bmp"}));
}

TEST_F(FileCommandsTest, DeleteOfAReadOnlyOrVanishedFileSaysNothingAndKeepsTheOthers) {
    // With Fail the file stays. With Vanish it is gone after the failed call, so a.txt is dropped
    // from the expected snapshot.
    for (FaultKind kind : {FaultKind::Fail, FaultKind::Vanish}) {
        // The fault kind is traced by its numeric value.
        SCOPED_TRACE(static_cast<int>(kind));
        // a.txt is re-added each round because the Vanish round removes it.
        fs.AddFile("C:\\Temp\\a.txt", "alpha");
        Select("a.txt");
        fs.Inject({FsOperation::DeleteFile, "C:\\Temp\\a.txt", kind, FsError::AccessDenied, 1});
        auto before = Snapshot();
        dialogs.ClearLog();
        dialogs.QueueReply(MsgBoxResult::Ok);
        form->Command3.RaiseClick();
        auto after = Snapshot();
        if (kind == FaultKind::Vanish) before.erase("C:\\Temp\\a.txt");
        EXPECT_EQ(after, before);
        // The single message is the question itself; the failed delete adds none.
        EXPECT_EQ(Messages().size(), 1u) << "only the question";
        // Faults are cleared, so the next round's injection is the only one active.
        fs.ClearFaults();
    }
}

TEST_F(FileCommandsTest, FileInformationShowsPathSizeAndResolution) {
    Select("pic.bmp");
    form->failikInfo.RaiseClick();
    ASSERT_EQ(Messages().size(), 1u);
    // The expected size comes from SizeText with "," as separator on the file's actual length,
    // rather than being written out here.
    const std::string size = *SizeText(*fs.FileLength("C:\\Temp\\pic.bmp"), ",");
    EXPECT_EQ(Messages()[0], "Файл: " + form->Label1.Caption() + "\r\nРазмер файла: " + size +
                                 "\r\nРазрешение картинки: 64 x 48");
    // The picture menu's item gives the same box.
    form->picInfo.RaiseClick();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1], Messages()[0]);

    // Playing: the bit rate takes the resolution's place.
    form->MM1.SetVisible(true);
    form->MM1.SetHeight(500);
    panes.MM1.bitRate = 128500;
    form->failikInfo.RaiseClick();
    EXPECT_EQ(Messages()[2], "Файл: " + form->Label1.Caption() + "\r\nРазмер файла: " + size + "\r\n128 кбит/с");

    // With no selection, the box shows only the folder path.
    form->File1.SetListIndex(-1);
    form->failikInfo.RaiseClick();
    EXPECT_EQ(Messages()[3], "Путь: C:\\Temp");
}

TEST_F(FileCommandsTest, OpenWithTheShellStartsExplorerWithoutWaiting) {
    Select("c.txt");
    // windir is set to D:\WINNT, so the command line shows explorer.exe is found through that
    // variable, followed by a space and the path label.
    env.Set("windir", "D:\\WINNT");
    form->failikExplorer.RaiseClick();
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_EQ(starter.calls[0].commandLine, "D:\\WINNT\\explorer.exe " + form->Label1.Caption());
    EXPECT_EQ(starter.calls[0].style, platform::WindowStyle::NormalFocus);
    // A shell that cannot start is not reported.
    starter.results.push_back({FsError::FileNotFound, 0});
    form->failikExplorer.RaiseClick();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileCommandsTest, CopyThePathPutsThePathLabelOnTheClipboard) {
    Select("c.txt");
    form->failikCopyPath.RaiseClick();
    EXPECT_EQ(clipboard.GetText(), form->Label1.Caption());
    // With no selection and an empty label, the clipboard is still set, to empty text, instead of
    // keeping the old path.
    form->File1.SetListIndex(-1);
    form->Label1.SetCaption("");
    form->failikCopyPath.RaiseClick();
    EXPECT_TRUE(clipboard.HasText());
    EXPECT_EQ(clipboard.GetText(), "");
}

TEST_F(FileCommandsTest, TheFileMenuPopsUpOverTheFileListWithAFileSelected) {
    form->File1.SetListIndex(-1);
    // Right button with no selection: no popup.
    form->File1.RaiseMouseUp(forms::MouseButton::Right);
    EXPECT_TRUE(form->PopupLog().empty());
    Select("a.txt");
    // Left button with a selection: no popup either. Only the right button with a selection pops
    // up failik.
    form->File1.RaiseMouseUp(forms::MouseButton::Left);
    EXPECT_TRUE(form->PopupLog().empty());
    form->File1.RaiseMouseUp(forms::MouseButton::Right);
    EXPECT_EQ(form->PopupLog(), std::vector<std::string>{"failik"});
    // The folder list pops up its own menu, direc.
    form->Dir1.RaiseMouseUp(forms::MouseButton::Right);
    EXPECT_EQ(form->PopupLog().back(), "direc");
}

}  // namespace
}  // namespace viewer::testing
