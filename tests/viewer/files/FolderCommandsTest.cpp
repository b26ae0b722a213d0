// The "Папка" menu over the folder list.
#include "tests/viewer/files/CommandsFixture.h"

namespace viewer::testing {
namespace {

using platform::FsError;
using platform::FsOperation;
using platform::ui::MsgBoxButtons;
using platform::ui::MsgBoxIcon;
using platform::ui::MsgBoxResult;

class FolderCommandsTest : public CommandsFixture {
protected:
    // Open() runs in the constructor, so every test starts with the main window listing C:\Temp.
    FolderCommandsTest() { Open(); }
};

TEST_F(FolderCommandsTest, OpenInTheShellAndCopyThePathUseTheFolderList) {
    form->direcOpen.RaiseClick();
    ASSERT_EQ(starter.calls.size(), 1u);
    // Both commands use the folder list's path, C:\Temp, and never a file.
    EXPECT_EQ(starter.calls[0].commandLine, "C:\\Windows\\explorer.exe C:\\Temp");
    form->direcCopy.RaiseClick();
    EXPECT_EQ(clipboard.GetText(), "C:\\Temp");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FolderCommandsTest, DeleteRemovesOnlyAnEmptyFolderAndOnlyAfterYes) {
    // Full holds x.txt and Empty holds nothing. The rows are: No on Empty keeps it, Yes on Full
    // leaves it, Yes on Empty removes it.
    fs.AddFile("C:\\Temp\\Sub\\Full\\x.txt", "x");
    fs.AddFolder("C:\\Temp\\Sub\\Empty");
    struct Row {
        const char* folder;
        MsgBoxResult reply;
        bool goes;
    };
    for (Row row : {Row{"C:\\Temp\\Sub\\Empty", MsgBoxResult::No, false},
                    Row{"C:\\Temp\\Sub\\Full", MsgBoxResult::Yes, false},
                    Row{"C:\\Temp\\Sub\\Empty", MsgBoxResult::Yes, true}}) {
        SCOPED_TRACE(row.folder);
        // The move to the row's folder is asserted, so a failed move cannot make the row test the
        // wrong folder.
        ASSERT_EQ(form->Dir1.SetPath(row.folder), FsError::None);
        auto before = Snapshot();
        dialogs.ClearLog();
        dialogs.QueueReply(row.reply);
        form->direcDel.RaiseClick();
        // Even the refused delete of the non-empty folder adds no box beyond the question.
        ASSERT_EQ(dialogs.Log().size(), 1u) << "the question only";
        const auto& box = dialogs.Log()[0];
        EXPECT_EQ(box.text, std::string("Вы уверены, что хотите удалит папку ") + row.folder +
                                " без перемещения ее в корзину (тоесть навсегда!)?");
        EXPECT_EQ(box.title, "Уверены?");
        EXPECT_EQ(box.buttons, MsgBoxButtons::YesNo);
        // Folders are keyed in the snapshot with a trailing backslash, hence the appended "\\".
        if (row.goes) before.erase(std::string(row.folder) + "\\");
        EXPECT_EQ(Snapshot(), before);
        // The list shows the parent of a folder that went, else the folder.
        EXPECT_EQ(form->Dir1.Path(), row.goes ? "C:\\Temp\\Sub" : row.folder);
        // In every row the file list ends on the same path as the folder list.
        EXPECT_EQ(form->File1.Path(), form->Dir1.Path());
    }
}

TEST_F(FolderCommandsTest, RenameTakesAFullPathOnTheSameDriveAndFollowsTheFolder) {
    struct Row {
        const char* answer;
        const char* lands;  // null: refused with the message
    };
    // Two full paths on drive C move the folder. A relative name, another drive, an existing file,
    // a bad character and an empty answer are all refused.
    const Row rows[] = {
        {"C:\\Temp\\Renamed", "C:\\Temp\\Renamed"},
        {"C:\\Moved", "C:\\Moved"},
        {"Relative", nullptr},
        {"D:\\Data\\Sub", nullptr},
        {"C:\\Temp\\b.txt", nullptr},
        {"C:\\Temp\\Ba?d", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        // Every row starts alike: Sub is refilled with inside.txt, and the destinations left by
        // earlier rows are emptied and removed.
        fs.AddFile("C:\\Temp\\Sub\\inside.txt", "in");
        for (const char* stale : {"C:\\Temp\\Renamed\\inside.txt", "C:\\Moved\\inside.txt"}) fs.DeleteFile(stale);
        for (const char* stale : {"C:\\Temp\\Renamed", "C:\\Moved"}) fs.RemoveFolder(stale);
        ASSERT_EQ(form->Dir1.SetPath("C:\\Temp\\Sub"), FsError::None);
        auto before = Snapshot();
        dialogs.ClearLog();
        dialogs.QueueAnswer(std::string(row.answer));
        form->direcRen.RaiseClick();
        // Only one box is required here, because a refusal adds a second one, which is checked per
        // branch below.
        ASSERT_GE(dialogs.Log().size(), 1u);
        EXPECT_EQ(dialogs.Log()[0].text, "Переименовать в ");
        EXPECT_EQ(dialogs.Log()[0].title, "Rename...");
        // The offered default is the full folder path, unlike a file rename's bare name.
        EXPECT_EQ(dialogs.Log()[0].defaultText, "C:\\Temp\\Sub");
        if (row.lands == nullptr) {
            ASSERT_EQ(dialogs.Log().size(), 2u);
            EXPECT_EQ(dialogs.Log()[1].text, "Неверное имя папки!");
            // The refusal box carries the critical icon.
            EXPECT_EQ(dialogs.Log()[1].icon, MsgBoxIcon::Critical);
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(form->Dir1.Path(), "C:\\Temp\\Sub");
        } else {
            EXPECT_EQ(dialogs.Log().size(), 1u);
            // The folder's contents move with it.
            EXPECT_EQ(fs.Content(std::string(row.lands) + "\\inside.txt"), "in");
            EXPECT_FALSE(fs.FolderExists("C:\\Temp\\Sub"));
            EXPECT_EQ(form->Dir1.Path(), row.lands);
            EXPECT_EQ(form->File1.Path(), row.lands);
        }
    }
}

TEST_F(FolderCommandsTest, NewFolderIsCreatedInTheListedFolder) {
    struct Row {
        const char* folder;
        std::optional<std::string> answer;
        const char* created;  // null: "Ошибка!!!"
    };
    // With no answer queued, the input box returns its default, so the first row creates the
    // default name in C:\Temp.
    const Row rows[] = {
        {"C:\\Temp", std::nullopt, "C:\\Temp\\Новая папка"},  // the default answer
        {"C:\\", std::string("AtRoot"), "C:\\AtRoot"},
        {"C:\\Temp", std::string("Sub"), nullptr},             // exists already
        {"C:\\Temp", std::string("a?b"), nullptr},
        {"C:\\Temp", std::string(""), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        ASSERT_EQ(form->Dir1.SetPath(row.folder), FsError::None);
        auto before = Snapshot();
        dialogs.ClearLog();
        if (row.answer) dialogs.QueueAnswer(*row.answer);
        form->direcNew.RaiseClick();
        EXPECT_EQ(dialogs.Log()[0].text, "Имя папки");
        EXPECT_EQ(dialogs.Log()[0].title, "Новая папка");
        EXPECT_EQ(dialogs.Log()[0].defaultText, "Новая папка");
        if (row.created != nullptr) {
            EXPECT_TRUE(fs.FolderExists(row.created));
            EXPECT_TRUE(Messages().empty());
            // A created folder is expected in the snapshot as its path plus a backslash, with
            // empty content.
            before[std::string(row.created) + "\\"] = "";
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{"Ошибка!!!"});
        }
        EXPECT_EQ(Snapshot(), before);
        // The folder list is read again either way.
        bool listed = row.created == nullptr;
        for (int i = 0; i < form->Dir1.ListCount(); ++i) listed = listed || form->Dir1.List(i) == row.created;
        EXPECT_TRUE(listed);
    }
}

TEST_F(FolderCommandsTest, ACancelledNewFolderStillRefreshesTheList) {
    // Later is added without refreshing the list. Seeing it after the cancel shows the list is
    // read again even when the command fails.
    fs.AddFolder("C:\\Temp\\Later");
    dialogs.QueueAnswer(std::nullopt);
    form->direcNew.RaiseClick();
    // A cancel is reported with the same message as a failed creation.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Ошибка!!!"});
    bool listed = false;
    for (int i = 0; i < form->Dir1.ListCount(); ++i) listed = listed || form->Dir1.List(i) == "C:\\Temp\\Later";
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace viewer::testing
