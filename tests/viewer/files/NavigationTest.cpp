// The "Навигация" menu: go to a folder, go to a file, open a web address.
#include "tests/viewer/files/CommandsFixture.h"

namespace viewer::testing {
namespace {

using platform::FsError;

// The single message for any target that cannot be reached as asked.
constexpr const char* kBadPath = "Неверный путь или доступ запрещен!";

class NavigationTest : public CommandsFixture {
protected:
    // Open() runs in the constructor, so each test starts with the lists on the fixture's folders.
    NavigationTest() { Open(); }
};

TEST_F(NavigationTest, GoToAFolderOffersTheClipboardAndMovesAllThreeLists) {
    struct Row {
        std::optional<std::string> clipboard;
        std::optional<std::string> answer;  // null: the offered text
        const char* offered;
        const char* folder;        // where the lists end
        // The number of kBadPath boxes the row expects, 0 or 1.
        int messages;
    };
    // Clipboard text becomes the offered default when present, otherwise the current folder
    // C:\Temp. A lower-case answer ends on the stored case, C:\Temp\Sub.
    const Row rows[] = {
        {std::string("D:\\Data"), std::nullopt, "D:\\Data", "D:\\Data", 0},
        {std::nullopt, std::nullopt, "C:\\Temp", "C:\\Temp", 0},
        {std::nullopt, std::string("c:\\temp\\sub"), "C:\\Temp", "C:\\Temp\\Sub", 0},
        // A file's path is no folder; the lists stay.
        {std::string("C:\\Temp\\a.txt"), std::nullopt, "C:\\Temp\\a.txt", "C:\\Temp", 1},
        {std::nullopt, std::string("Q:\\Nowhere"), "C:\\Temp", "C:\\Temp", 1},
        {std::nullopt, std::string(""), "C:\\Temp", "C:\\Temp", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offered);
        // Each row starts from C:\Temp, so a refused row's folder field can simply be C:\Temp.
        ASSERT_EQ(form->Dir1.SetPath("C:\\Temp"), FsError::None);
        dialogs.ClearLog();
        // Clearing the clipboard for rows without one keeps the previous row's text from being
        // offered.
        if (row.clipboard) clipboard.SetText(*row.clipboard);
        else clipboard.Clear();
        if (row.answer) dialogs.QueueAnswer(*row.answer);
        form->Navigation1.RaiseClick();
        ASSERT_GE(dialogs.Log().size(), 1u);
        EXPECT_EQ(dialogs.Log()[0].text, "Укажите папку:");
        EXPECT_EQ(dialogs.Log()[0].title, "Перейти:");
        EXPECT_EQ(dialogs.Log()[0].defaultText, row.offered);
        // This builds row.messages copies of kBadPath, so a count of 0 expects no box at all.
        EXPECT_EQ(Messages(), std::vector<std::string>(row.messages, kBadPath));
        EXPECT_EQ(form->Dir1.Path(), row.folder);
        EXPECT_EQ(form->File1.Path(), row.folder);
        // The drive list follows as well: its letter must equal the first character of the final
        // folder, for example 'D' for D:\Data.
        EXPECT_EQ(forms::DriveLetterOf(form->Drive1.Drive()), row.folder[0]);
    }
}

TEST_F(NavigationTest, GoToAFileWithTheClipboardShowsTheFileAlone) {
    clipboard.SetText("C:\\Temp\\pic.bmp");
    // Starting on D:\Data shows that going to the file moves the folder list to the file's folder.
    ASSERT_EQ(form->Dir1.SetPath("D:\\Data"), FsError::None);
    form->NavigationOpenFile.RaiseClick();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].text, "Введите адрес файла:");
    EXPECT_EQ(dialogs.Log()[0].title, "Открыть:");
    EXPECT_EQ(dialogs.Log()[0].defaultText, "C:\\Temp\\pic.bmp");
    // The file list narrows to pic.bmp alone while the picture and its resolution are shown.
    EXPECT_EQ(Files(), std::vector<std::string>{"pic.bmp"});
    EXPECT_TRUE(form->Image1.Visible());
    EXPECT_EQ(form->Label7.Caption(), "Разрешение картинки: 64 x 48");
    EXPECT_EQ(form->Dir1.Path(), "C:\\Temp");
    // A click on the folder list brings every file back.
    form->Dir1.RaiseClick();
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "pic.bmp"}));
}

TEST_F(NavigationTest, GoToAFileWithAnEmptyClipboardOnlyMovesTheFileList) {
    clipboard.Clear();
    ASSERT_EQ(form->Dir1.SetPath("D:\\Data"), FsError::None);
    const std::string label = form->Label1.Caption();
    dialogs.QueueAnswer("C:\\Temp\\b.txt");
    form->NavigationOpenFile.RaiseClick();
    // With an empty clipboard, the offered default is the current folder, D:\Data.
    EXPECT_EQ(dialogs.Log()[0].defaultText, "D:\\Data");
    EXPECT_EQ(form->File1.Path(), "C:\\Temp");
    EXPECT_EQ(Files(), std::vector<std::string>{"b.txt"});
    // Only the file list moves. The folder list and the path label stay as they were.
    EXPECT_EQ(form->Dir1.Path(), "D:\\Data");
    EXPECT_EQ(form->Label1.Caption(), label) << "nothing is shown";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NavigationTest, GoToAMissingFileSaysSoAndShowsNothing) {
    // Three answers: a missing file on an existing drive, a missing drive, and a cancel. Each
    // shows kBadPath first.
    for (std::optional<std::string> answer : {std::optional<std::string>("C:\\Temp\\gone.txt"),
                                              std::optional<std::string>("Q:\\x.txt"), std::optional<std::string>()}) {
        dialogs.ClearLog();
        clipboard.SetText("C:\\Temp\\gone.txt");
        dialogs.QueueAnswer(answer);
        const std::string label = form->Label1.Caption();
        form->NavigationOpenFile.RaiseClick();
        // The ASSERT guards the index-0 read below.
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages()[0], kBadPath);
        EXPECT_EQ(form->Label1.Caption(), label);
    }
}

TEST_F(NavigationTest, OpenAWebAddressNavigatesTheWebPane) {
    form->navigation2.RaiseClick();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].text, "Введите адрес в интернете:");
    EXPECT_EQ(dialogs.Log()[0].title, "Перейти:");
    const std::string home = dialogs.Log()[0].defaultText;
    EXPECT_EQ(home.rfind("http://", 0), 0u);
    EXPECT_TRUE(form->Web1.Visible());
    EXPECT_EQ(form->Label1.Caption(), home);
    EXPECT_EQ(panes.Web1.calls.back(), "Navigate(" + home + ")");

    dialogs.ClearLog();
    // A cancel asks for an address and leaves the web pane hidden.
    dialogs.QueueAnswer(std::nullopt);
    form->Web1.SetVisible(false);
    form->navigation2.RaiseClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Введите адрес!"});
    EXPECT_FALSE(form->Web1.Visible());

    dialogs.ClearLog();
    // refuse makes navigation fail. The pane is still shown and the label still takes the address.
    panes.Web1.refuse = true;
    dialogs.QueueAnswer("http://example.org/");
    form->navigation2.RaiseClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Неверная ссылка или нет интернета или еще какие-то причины))"});
    EXPECT_TRUE(form->Web1.Visible());
    EXPECT_EQ(form->Label1.Caption(), "http://example.org/");
}

}  // namespace
}  // namespace viewer::testing
