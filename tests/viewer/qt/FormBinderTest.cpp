// The binder on a small window of its own: widgets follow the model, and the
// user's actions on widgets become the model's events.

#include "viewer/qt/FormBinder.h"

#include "platform/forms/FileLists.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/SimpleControls.h"
#include "platform/fs/HostFileSystem.h"
#include "viewer/script/SampleFiles.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace viewer::qt {
namespace {

namespace forms = platform::forms;
using forms::MouseButton;

// A form holding one control of each kind the binder maps, plus a menu tree: "file" holds "open",
// a separator, the submenu "more" (which holds "deep") and "del"; "tools" holds "option"; and
// "hidden", kept out of sight, holds "hiddenItem". Every control is placed and given its caption
// here, before any binder exists, so the tests check that the binder starts from the model's
// state.
struct TestForm : forms::Form {
    explicit TestForm(platform::IFileSystem& fs)
        : forms::Form("TestForm"), Drive1("Drive1", fs), Dir1("Dir1", fs), File1("File1", fs) {
        Label1.Move(10, 20, 120, 25);
        Label1.SetCaption("Метка");
        // The first test reads this back as the label palette's WindowText colour, Qt::red.
        Label1.foreColor = forms::kColorRed;
        Command1.Move(10, 50, 80, 25);
        Command1.SetCaption("Кнопка");
        Text1.Move(100, 50, 80, 20);
        List1.Move(10, 80, 200, 100);
        Image1.Move(300, 10, 50, 50);
        // The widget must therefore be created hidden; a later step shows it again through the
        // model.
        Image1.SetVisible(false);
        Drive1.Move(400, 0, 100, 21);
        Dir1.Move(400, 30, 200, 200);
        File1.Move(400, 240, 200, 200);
        // An interval of 0 leaves the bound QTimer inactive, as the timer test expects before it
        // sets an interval of 5.
        Timer1.SetInterval(0);
        // The tests fetch widgets through the binder by the names given to these constructors, so
        // each control added here can be looked up.
        for (forms::Control* c : std::initializer_list<forms::Control*>{&Label1, &Command1, &Text1, &List1, &Image1,
                                                                         &Drive1, &Dir1, &File1, &Timer1})
            Add(*c);
        file.Add(open);
        file.Add(sep);
        file.Add(more);
        more.Add(deep);
        file.Add(del);
        tools.Add(option);
        hidden.Add(hiddenItem);
        // The menu bar still gets an action for it, but an invisible one; only PopupMenu shows its
        // contents.
        hidden.SetVisible(false);
        AddMenu(file);
        AddMenu(tools);
        AddMenu(hidden);
        SetCaption("Окно");
        // The background-picture test compares pixels against this black.
        backColor = forms::kColorBlack;
    }
    forms::Label Label1{"Label1"};
    forms::CommandButton Command1{"Command1"};
    forms::TextBox Text1{"Text1"};
    forms::ListBox List1{"List1"};
    forms::ImageBox Image1{"Image1"};
    forms::DriveListBox Drive1;
    forms::DirListBox Dir1;
    forms::FileListBox File1;
    forms::Timer Timer1{"Timer1"};
    forms::MenuItem file{"file", "Файл"};
    forms::MenuItem open{"open", "Открыть", "Ctrl+O"};
    forms::MenuItem sep{"sep", "-"};
    forms::MenuItem more{"more", "Ещё"};
    forms::MenuItem deep{"deep", "Глубоко", "Shift+Ctrl+F2"};
    forms::MenuItem del{"del", "Удалить", "Shift+Del"};
    forms::MenuItem tools{"tools", "Сервис"};
    forms::MenuItem option{"option", "Флажок", "F12"};
    forms::MenuItem hidden{"hidden", "Скрытое"};
    forms::MenuItem hiddenItem{"hiddenItem", "Пункт"};
};

// Builds, in a temporary folder, Data holding Sub, Other, a.txt and a 7 x 5 bitmap. Drive C maps
// to that folder and drive D to Data\Other.
class FormBinderTest : public testing::WithApp, public ::testing::Test {
protected:
    FormBinderTest() {
        testing::TestApp();
        c.MakeFolder("Data/Sub");
        c.MakeFolder("Data/Other");
        c.Write("Data/a.txt", "a");
        c.Write("Data/b.bmp", viewer::script::MakeBmp(7, 5));
        fs.drives['C'] = {c.path(), "SYS", platform::DriveType::Fixed};
        // With an empty label, D appears in the combo box as plain "d:", with no bracketed name.
        fs.drives['D'] = {c.path() / "Data" / "Other", "", platform::DriveType::Removable};
        form = std::make_unique<TestForm>(fs);
        // This is set before SetPath so that the move to C:\Data also fills File1 with the two
        // Data files.
        form->Dir1.OnChange = [this] { form->File1.SetPath(form->Dir1.Path()); };
        form->Dir1.SetPath("C:\\Data");
        // The binder is built last, so its widgets must take their contents from lists the model
        // has already filled.
        binder = std::make_unique<FormBinder>(*form, window, fs);
    }

    // This returns null when the named widget is not a W, which is why the tests check the result
    // before they use it.
    template <class W>
    W* Widget(std::string_view name) {
        return qobject_cast<W*>(binder->WidgetOf(name));
    }

    // Members are destroyed in reverse order: the binder goes first, then the form it watches,
    // then the window. The file system and the temporary folder outlive all three.
    testsupport::TempFolder c;
    testsupport::StandInFileSystem fs;
    QMainWindow window;
    std::unique_ptr<TestForm> form;
    std::unique_ptr<FormBinder> binder;
};

TEST_F(FormBinderTest, WidgetsStandWhereTheModelPutsThemAndFollowItsChanges) {
    auto* label = Widget<QLabel>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(10, 20, 120, 25));
    EXPECT_EQ(label->text(), QString::fromUtf8("Метка"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));

    form->Label1.SetCaption("Другая");
    form->Label1.Move(11, 21, 130, 26);
    form->Label1.SetVisible(false);
    form->Label1.SetEnabled(false);
    EXPECT_EQ(label->text(), QString::fromUtf8("Другая"));
    EXPECT_EQ(label->geometry(), QRect(11, 21, 130, 26));
    EXPECT_TRUE(label->isHidden());
    EXPECT_FALSE(label->isEnabled());

    EXPECT_TRUE(Widget<QLabel>("Image1")->isHidden());
    form->Image1.SetVisible(true);
    EXPECT_FALSE(Widget<QLabel>("Image1")->isHidden());

    form->Text1.SetText("текст");
    EXPECT_EQ(Widget<QLineEdit>("Text1")->text(), QString::fromUtf8("текст"));
    form->SetCaption("Новый заголовок");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Новый заголовок"));
    // The client area holds every control.
    EXPECT_GE(binder->ClientArea()->width(), 600);
    EXPECT_GE(binder->ClientArea()->height(), 440);
}

TEST_F(FormBinderTest, UserActionsBecomeTheModelsEvents) {
    int clicks = 0;
    form->Command1.OnClick = [&] { ++clicks; };
    QTest::mouseClick(Widget<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    int changes = 0;
    form->Text1.OnChange = [&] { ++changes; };
    // Typing two keys makes two change events, one for each character.
    QTest::keyClicks(Widget<QLineEdit>("Text1"), "ab");
    EXPECT_EQ(form->Text1.Text(), "ab");
    EXPECT_EQ(changes, 2);

    std::vector<int> selected;
    form->List1.OnClick = [&] { selected.push_back(form->List1.ListIndex()); };
    form->List1.AddItem("один");
    form->List1.AddItem("два");
    auto* list = Widget<QListWidget>("List1");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("два"));
    // Selecting a row in the widget counts as a click, recorded once with the new index.
    list->setCurrentRow(1);
    EXPECT_EQ(form->List1.ListIndex(), 1);
    EXPECT_EQ(selected, std::vector<int>{1});
    // A selection made in code moves the widget without a click.
    form->List1.SetListIndex(0);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(selected, std::vector<int>{1});
    // Removing the selected row leaves the widget with no current row (-1).
    form->List1.RemoveItem(0);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), -1);

    std::vector<std::string> moves;
    form->OnMouseMove = [&](MouseButton, int, int x, int y) { moves.push_back(std::to_string(x) + "," + std::to_string(y)); };
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 300), QPointF(250, 300), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The event is sent to the client area, and the form's handler receives 250,300 unchanged.
    QApplication::sendEvent(binder->ClientArea(), &move);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), "250,300");
}

TEST_F(FormBinderTest, FileListsBrowseWhatTheModelLists) {
    auto* drives = Widget<QComboBox>("Drive1");
    auto* dirs = Widget<QListWidget>("Dir1");
    auto* files = Widget<QListWidget>("File1");
    ASSERT_TRUE(drives && dirs && files);
    EXPECT_EQ(drives->currentText(), QString("c: [SYS]"));
    // C:\, Data (open), then its subfolders.
    ASSERT_EQ(dirs->count(), 4);
    EXPECT_EQ(dirs->item(0)->text().trimmed(), QString("C:\\"));
    EXPECT_EQ(dirs->item(1)->text().trimmed(), QString("Data"));
    EXPECT_EQ(dirs->item(2)->text().trimmed(), QString("Other"));
    EXPECT_EQ(dirs->currentRow(), 1);
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), QString("a.txt"));

    int fileClicks = 0;
    form->File1.OnClick = [&] { ++fileClicks; };
    files->setCurrentRow(1);
    EXPECT_EQ(form->File1.FileName(), "b.bmp");
    EXPECT_EQ(fileClicks, 1);
    // Clicking the line already selected clicks again.
    const QRect line = files->visualItemRect(files->item(1));
    // The row does not change here, yet the binder still reports a click on the model's file list.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(fileClicks, 2);

    // The right button leaves the selection alone and reaches the handler.
    std::vector<MouseButton> ups;
    form->File1.OnMouseUp = [&](MouseButton b, int, int, int) { ups.push_back(b); };
    // A right click on row 0 leaves FileName at b.bmp and adds no click; only OnMouseUp sees it.
    QTest::mouseClick(files->viewport(), Qt::RightButton, {}, files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(form->File1.FileName(), "b.bmp");
    EXPECT_EQ(fileClicks, 2);
    EXPECT_EQ(ups, std::vector<MouseButton>{MouseButton::Right});

    // A click on a folder selects it; a double click opens it.
    int dirClicks = 0;
    form->Dir1.OnClick = [&] { ++dirClicks; };
    // Row 3 is Sub. Selecting it raises a click, but Path stays at C:\Data until the folder is
    // opened.
    dirs->setCurrentRow(3);
    EXPECT_EQ(dirClicks, 1);
    EXPECT_EQ(form->Dir1.Path(), "C:\\Data");
    emit dirs->itemDoubleClicked(dirs->item(3));
    EXPECT_EQ(form->Dir1.Path(), "C:\\Data\\Sub");
    EXPECT_EQ(dirs->count(), 3);  // C:\, Data, Sub
    // Sub has no files, so File1, which follows Dir1, becomes empty.
    EXPECT_EQ(files->count(), 0);
    // Enter opens the selected folder too.
    dirs->setCurrentRow(0);
    QTest::keyClick(dirs, Qt::Key_Return);
    EXPECT_EQ(form->Dir1.Path(), "C:\\");
}

TEST_F(FormBinderTest, DrivePickedInTheListIsTheModelsDriveChange) {
    auto* drives = Widget<QComboBox>("Drive1");
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->itemText(1), QString("d:"));
    int changes = 0;
    form->Drive1.OnChange = [&] { ++changes; };
    // The model's OnChange must fire only on activation, so the test emits activated by hand after
    // setting the index.
    drives->setCurrentIndex(1);
    emit drives->activated(1);
    EXPECT_EQ(form->Drive1.Drive(), "d:");
    EXPECT_EQ(changes, 1);
    // The model going back to another drive moves the list with it.
    form->Drive1.SetDrive("C:\\Data");
    EXPECT_EQ(drives->currentIndex(), 0);
}

TEST_F(FormBinderTest, WindowBackgroundPictureIsDrawnAtTheTopLeft) {
    window.resize(700, 500);
    // This grabs the client area and reads one pixel each time it is called, so every check sees
    // the latest paint.
    auto at = [&](int x, int y) { return binder->ClientArea()->grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(at(3, 3), QColor(Qt::black));
    form->SetPicture("C:\\Data\\b.bmp");
    EXPECT_NE(at(3, 3), QColor(Qt::black));
    // The picture is 7 x 5, so (3,3) lies inside it and (3,8) lies below it.
    EXPECT_EQ(at(3, 8), QColor(Qt::black));  // the picture is 7 x 5, not stretched
    form->SetPicture("");
    EXPECT_EQ(at(3, 3), QColor(Qt::black));
}

TEST_F(FormBinderTest, PictureShowsAtItsNaturalSizeOrStretched) {
    auto* image = Widget<QLabel>("Image1");
    // Without stretching, both the pixmap and the widget take the picture's own 7 x 5 size.
    form->Image1.SetPicture({"C:\\Data\\b.bmp", "bmp", 7, 5});
    ASSERT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(image->pixmap().size(), QSize(7, 5));
    EXPECT_EQ(image->size(), QSize(7, 5));
    EXPECT_FALSE(image->hasScaledContents());
    form->Image1.SetStretch(true);
    // With stretching, the widget follows the model's 70 x 50 rectangle and scales the pixmap into
    // it.
    form->Image1.Move(300, 10, 70, 50);
    EXPECT_TRUE(image->hasScaledContents());
    EXPECT_EQ(image->size(), QSize(70, 50));
    form->Image1.ClearPicture();
    EXPECT_TRUE(image->pixmap().isNull());
}

TEST_F(FormBinderTest, TimersTickTheModelWhileEnabled) {
    QTimer* timer = binder->TimerOf("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());  // interval 0 never fires
    int ticks = 0;
    form->Timer1.OnTimer = [&] { ++ticks; };
    form->Timer1.SetInterval(5);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5);
    // At an interval of 5 ms, two ticks are awaited for up to 2000 ms before the test fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    form->Timer1.SetEnabled(false);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(FormBinderTest, MenusCarryCaptionsShortcutsChecksAndStates) {
    QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), QString::fromUtf8("Файл"));
    EXPECT_FALSE(bar[2]->isVisible());  // a menu kept out of the bar

    QAction* open = binder->ActionOf("open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
    // The model's shortcut texts must come out as these Qt key combinations.
    EXPECT_EQ(binder->ActionOf("del")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(binder->ActionOf("deep")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F2));
    EXPECT_TRUE(binder->ActionOf("sep")->isSeparator());
    // The submenu "more" holds only "deep".
    EXPECT_EQ(binder->MenuOf("more")->actions().size(), 1);

    QAction* option = binder->ActionOf("option");
    EXPECT_FALSE(option->isChecked());
    // Setting the check also makes the action checkable, which it was not before.
    form->option.SetChecked(true);
    EXPECT_TRUE(option->isCheckable());
    EXPECT_TRUE(option->isChecked());

    int opened = 0;
    form->open.OnClick = [&] { ++opened; };
    open->trigger();
    EXPECT_EQ(opened, 1);

    // An item of a disabled menu is disabled too, and comes back with it.
    form->file.SetEnabled(false);
    EXPECT_FALSE(bar[0]->isEnabled());
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(binder->ActionOf("deep")->isEnabled());
    form->file.SetEnabled(true);
    EXPECT_TRUE(binder->ActionOf("deep")->isEnabled());
    form->open.SetCaption("Открыть файл");
    EXPECT_EQ(open->text(), QString::fromUtf8("Открыть файл"));
}

TEST_F(FormBinderTest, ShortcutKeysReachTheModelOnlyWhileEnabled) {
    window.show();
    window.activateWindow();
    // Shortcuts fire only in the active window, so the test waits until the window is active
    // before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::vector<std::string> clicked;
    form->option.OnClick = [&] { clicked.push_back("option"); };
    form->deep.OnClick = [&] { clicked.push_back("deep"); };
    QTest::keyClick(&window, Qt::Key_F12);
    QTest::keyClick(&window, Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier);
    form->tools.SetEnabled(false);
    // With "tools" disabled, F12 no longer reaches "option"; the record keeps only the first two
    // clicks.
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(clicked, (std::vector<std::string>{"option", "deep"}));
}

TEST_F(FormBinderTest, PopupMenuShowsTheMenuTheWindowAsksFor) {
    window.show();
    // The hidden menu is shown as a popup; the binder reports the QMenu it shows, which is the one
    // it built for "hidden".
    form->PopupMenu(form->hidden);
    ASSERT_NE(binder->LastPopup(), nullptr);
    EXPECT_EQ(binder->LastPopup(), binder->MenuOf("hidden"));
    EXPECT_TRUE(binder->LastPopup()->isVisible());
    // This closes the popup so it does not stay open after the test.
    binder->LastPopup()->close();
}

}  // namespace
}  // namespace viewer::qt
