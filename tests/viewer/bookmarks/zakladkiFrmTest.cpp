// The bookmarks window and the "Закладки" menu.
#include "viewer/bookmarks/zakladkiFrm.h"

#include "tests/viewer/shell/ShellFixture.h"

namespace viewer::testing {
namespace {

class BookmarksTest : public ShellFixture {
protected:
    // Temp/a gets one file so that the double-click test can check the file list; Temp/b stays
    // empty.
    BookmarksTest() {
        c.MakeFolder("Temp/a");
        c.MakeFolder("Temp/b");
        c.Write("Temp/a/inside.txt", "x");
        ShipComponents();
    }

    // Moves the main window's folder list and bookmarks that folder.
    void Bookmark(const std::string& folder) {
        // A failed ASSERT returns only from Bookmark; the calling test carries on.
        ASSERT_EQ(form->Dir1.SetPath(folder), platform::FsError::None);
        form->zakladkiAdd.RaiseClick();
    }

    // Null until the bookmarks window exists; the first Bookmark creates it, hidden.
    zakladkiFrm* Window() const { return app->Find<zakladkiFrm>(); }
};

TEST_F(BookmarksTest, WindowHoldsItsControlsAtTheirPlacesInTwips) {
    Open();
    form->zakladkiShow.RaiseClick();
    zakladkiFrm& w = *Window();
    EXPECT_EQ(w.Caption(), "Закладки");
    // Scale mode 1 means the places below are in twips.
    EXPECT_EQ(w.scaleMode, 1);
    struct Place {
        const char* name;
        int left, top, width, height;
    };
    for (const Place& p : {Place{"List1", 0, 0, 3495, 3375}, Place{"Command2", 0, 3480, 3495, 375},
                           Place{"Command1", 0, 3840, 3495, 375}}) {
        forms::Control* control = w.Find(p.name);
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->Left(), p.left) << p.name;
        EXPECT_EQ(control->Top(), p.top) << p.name;
        EXPECT_EQ(control->Width(), p.width) << p.name;
        EXPECT_EQ(control->Height(), p.height) << p.name;
    }
    EXPECT_EQ(w.Command2.Caption(), "Удалить закладку");
    EXPECT_EQ(w.Command1.Caption(), "Закрыть закладки");
    // An interval of 1 ms lets the delete button follow the selection almost at once, as the timer
    // test checks.
    EXPECT_EQ(w.Timer1.Interval(), 1);
    EXPECT_TRUE(w.Timer1.Enabled());
    const std::vector<forms::MenuItem*> items = form->zakladki.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Caption(), "Добавить папку в закладку");
    EXPECT_EQ(items[1]->Caption(), "Список закладок");
}

TEST_F(BookmarksTest, AddingKeepsEveryFolderInOrderWithoutShowingTheWindow) {
    Open();
    EXPECT_EQ(Window(), nullptr);
    Bookmark("C:\\Temp\\a");
    Bookmark("C:\\Temp\\b");
    // Bookmarking the same folder again adds a second line; duplicates are kept, and nothing is
    // selected.
    Bookmark("C:\\Temp\\a");
    zakladkiFrm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->List1.Items(), (std::vector<std::string>{"C:\\Temp\\a", "C:\\Temp\\b", "C:\\Temp\\a"}));
    EXPECT_EQ(w->List1.ListIndex(), -1);
}

TEST_F(BookmarksTest, ClosingOnlyHidesSoTheListSurvives) {
    Open();
    Bookmark("C:\\Temp\\a");
    form->zakladkiShow.RaiseClick();
    zakladkiFrm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());

    // Both the close button and the window's own close box only hide, so the same object and its
    // list come back.
    w->Command1.RaiseClick();  // "Закрыть закладки"
    EXPECT_FALSE(w->Visible());
    form->zakladkiShow.RaiseClick();
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->Visible());

    w->Unload();  // the window's own close box
    EXPECT_FALSE(w->Visible());
    Bookmark("C:\\Temp\\b");
    form->zakladkiShow.RaiseClick();
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->List1.Items(), (std::vector<std::string>{"C:\\Temp\\a", "C:\\Temp\\b"}));

    // A new run of the program starts with no bookmarks.
    Open();
    // The second Open builds a new application, so this is a new window with an empty list.
    form->zakladkiShow.RaiseClick();
    EXPECT_EQ(Window()->List1.ListCount(), 0);
}

TEST_F(BookmarksTest, RemovingTakesOnlyTheSelectedLine) {
    struct Case {
        const char* what;
        int selected;
        std::function<void(zakladkiFrm&)> act;
        std::vector<std::string> left;
        int selectedAfter;
    };
    const std::vector<std::string> all{"C:\\Temp\\a", "C:\\Temp\\b", "C:\\Temp"};
    // Only the release of Delete, or the button, removes a line, and removal leaves nothing
    // selected. Key code 8 stands for any other key.
    const Case cases[] = {
        {"button", 1, [](zakladkiFrm& w) { w.Command2.RaiseClick(); }, {"C:\\Temp\\a", "C:\\Temp"}, -1},
        {"Delete released", 0, [](zakladkiFrm& w) { w.RaiseKeyUp(kKeyDelete); }, {"C:\\Temp\\b", "C:\\Temp"}, -1},
        {"Delete pressed, not yet released", 0, [](zakladkiFrm& w) { w.RaiseKeyDown(kKeyDelete); }, all, 0},
        {"another key released", 2, [](zakladkiFrm& w) { w.RaiseKeyUp(8); }, all, 2},
        {"Delete with nothing selected", -1, [](zakladkiFrm& w) { w.RaiseKeyUp(kKeyDelete); }, all, -1},
    };
    for (const Case& k : cases) {
        // Each case reopens, so it starts from the same three bookmarks.
        Open();
        for (const std::string& folder : all) Bookmark(folder);
        zakladkiFrm& w = *Window();
        // SetListIndex(-1) must also succeed, for the case with nothing selected.
        ASSERT_TRUE(w.List1.SetListIndex(k.selected)) << k.what;
        k.act(w);
        EXPECT_EQ(w.List1.Items(), k.left) << k.what;
        EXPECT_EQ(w.List1.ListIndex(), k.selectedAfter) << k.what;
    }
}

TEST_F(BookmarksTest, TimerEnablesRemovalOnlyWhileALineIsSelected) {
    Open();
    Bookmark("C:\\Temp\\a");
    zakladkiFrm& w = *Window();
    // The first Tick must report that the timer fired; with nothing selected it leaves the button
    // disabled.
    ASSERT_TRUE(w.Timer1.Tick());
    EXPECT_FALSE(w.Command2.Enabled());
    w.List1.SetListIndex(0);
    w.Timer1.Tick();
    EXPECT_TRUE(w.Command2.Enabled());
    w.Command2.RaiseClick();
    // After the removal nothing is selected, so the next tick disables the button again.
    w.Timer1.Tick();
    EXPECT_FALSE(w.Command2.Enabled());
}

TEST_F(BookmarksTest, DoubleClickTakesTheMainWindowBackToTheFolder) {
    Open();
    // Clearing the log now means the empty-log check at the end sees only messages raised by the
    // double-clicks.
    dialogs.ClearLog();  // the first start's settings messages
    Bookmark("C:\\Temp\\a");
    Bookmark("C:\\Temp\\b");
    ASSERT_EQ(form->Dir1.SetPath("C:\\Temp"), platform::FsError::None);
    zakladkiFrm& w = *Window();

    // On an empty part of the list nothing is selected and nothing moves.
    w.List1.RaiseDblClick();
    EXPECT_EQ(form->Dir1.Path(), "C:\\Temp");

    w.List1.SetListIndex(0);
    w.List1.RaiseDblClick();
    EXPECT_EQ(form->Dir1.Path(), "C:\\Temp\\a");
    // The main window follows the folder list as for any change of folder.
    EXPECT_EQ(form->File1.Path(), "C:\\Temp\\a");
    ASSERT_EQ(form->File1.ListCount(), 1);
    EXPECT_EQ(*form->File1.List(0), "inside.txt");

    // A bookmarked folder that is gone leaves the lists where they were, silently.
    std::filesystem::remove_all(c.path() / "Temp/b");
    w.List1.SetListIndex(1);
    w.List1.RaiseDblClick();
    // Dir1 stays at Temp\a from the previous double-click.
    EXPECT_EQ(form->Dir1.Path(), "C:\\Temp\\a");
    EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace viewer::testing
