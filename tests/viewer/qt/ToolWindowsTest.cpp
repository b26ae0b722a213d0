// The bookmarks window, the about box and the screenshot in the real front
// end, offscreen: the windows Qt shows for them and the files and clipboard
// picture the real screen grab gives.

#include "viewer/qt/ViewerApp.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"
#include "viewer/bookmarks/zakladkiFrm.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace viewer::qt {
namespace {

// WithApp comes first among the bases, so TestApp() has made the QApplication before any member or
// the ViewerApp is built. Base classes are constructed in declaration order, ahead of all members.
class ToolWindowsTest : public testing::WithApp, public ::testing::Test {
protected:
    // The fixture builds a temporary C: drive holding a system folder, a Cyrillic-named folder
    // under Temp and every component in the program folder. It maps that drive as C through
    // HostFileSystem and starts a ViewerApp with fake dialogs and fake power.
    ToolWindowsTest() {
        c.MakeFolder("Windows/system32");
        c.MakeFolder("Temp/Фото");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        fs = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        // Ending the program does nothing here, so a test that ends it keeps its fixture alive.
        options.endProgram = [] {};
        options.power = &power;
        app = std::make_unique<ViewerApp>(options);
        app->Start();
        // The log is cleared after Start, so each test's message checks see only what its own
        // steps showed.
        dialogs.ClearLog();
    }

    // ASSERT_NE in a void helper returns from Trigger alone, not from the test. A missing action
    // is reported, and the caller goes on to its next check.
    void Trigger(std::string_view item) {
        QAction* action = app->Binder().ActionOf(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // The folder is declared first so it outlives everything that points into it.
    testsupport::TempFolder c;
    std::unique_ptr<platform::IFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    platform::FakePower power;
    // The app is declared last and so destroyed first, while fs, dialogs and power, which its
    // options point to, still exist.
    std::unique_ptr<ViewerApp> app;
};

TEST_F(ToolWindowsTest, BookmarksWindowShowsAtItsTwipSizeAndTheDeleteKeyRemovesALine) {
    // Adding a bookmark takes the folder list's current path. That path is set here to the
    // Cyrillic folder so the list line can be checked.
    ASSERT_EQ(app->Form().Dir1.SetPath("C:\\Temp\\Фото"), platform::FsError::None);
    Trigger("zakladkiAdd");
    QMainWindow* window = app->WindowOf("zakladkiFrm");
    ASSERT_NE(window, nullptr);
    // Adding makes the bookmarks window but does not show it.
    EXPECT_FALSE(window->isVisible());
    Trigger("zakladkiShow");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Закладки");

    // The list is found by the model control's name, which the Qt widget carries as its object
    // name.
    auto* list = qobject_cast<QListWidget*>(window->findChild<QWidget*>("List1"));
    ASSERT_NE(list, nullptr);
    // 3495 x 3375 twips at 15 twips a pixel.
    EXPECT_EQ(list->geometry(), QRect(0, 0, 233, 225));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "C:\\Temp\\Фото");

    list->setCurrentRow(0);
    list->setFocus();
    // Delete on the current row removes the line from the model's List1 and from the Qt list
    // alike.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(app->Root().Find<zakladkiFrm>()->List1.ListCount(), 0);
    EXPECT_EQ(list->count(), 0);

    // Closing the window hides it; the same window comes back.
    window->close();
    Trigger("zakladkiShow");
    // Showing again returns the same QMainWindow pointer, so closing only hid it.
    EXPECT_EQ(app->WindowOf("zakladkiFrm"), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ToolWindowsTest, AboutIsAFixedDialogCentredOnTheScreenThatEscapeCloses) {
    Trigger("infoAbout");
    QMainWindow* window = app->WindowOf("About");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "About");
    EXPECT_TRUE(window->windowFlags() & Qt::Dialog);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Up to 4 pixels of Manhattan distance are allowed between the frame's centre and the
    // available screen area's centre.
    EXPECT_LE((window->frameGeometry().center() - screenCentre).manhattanLength(), 4);
    EXPECT_TRUE(app->Window().isVisible());

    // The About window is made active so that Escape reaches it.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(app->WindowOf("About"), nullptr);
    // Escape unloads the form, not just the window. The Qt window and the model's About form are
    // both gone.
    EXPECT_EQ(app->Root().Find("About"), nullptr);
}

TEST_F(ToolWindowsTest, ScreenshotWritesARealBmpOfTheScreenAndPutsThePictureOnTheClipboard) {
    // The queued answer is what the save dialog returns. C:\Temp\screen.bmp maps onto the
    // temporary folder's Temp/screen.bmp.
    dialogs.QueueAnswer("C:\\Temp\\screen.bmp");
    // Clearing first means any picture on the clipboard afterwards came from this screenshot.
    QGuiApplication::clipboard()->clear();
    Trigger("AnotherScreenShotWith");
    EXPECT_TRUE(dialogs.MessageTexts().empty());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QImage saved(QString::fromStdString((c.path() / "Temp" / "screen.bmp").string()), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), screen);
    const QImage clipped = QGuiApplication::clipboard()->image();
    EXPECT_EQ(clipped.size(), screen);
    EXPECT_TRUE(app->Window().isVisible());
}

TEST_F(ToolWindowsTest, ShutDownAndRestartGoToThePowerServiceHandedIn) {
    Trigger("AnotherShutDown");
    // Shutting down succeeds. With refuse set, the restart is refused, yet the power service still
    // records both actions in order.
    power.refuse = true;
    Trigger("AnotherReBoot");
    EXPECT_EQ(power.calls, (std::vector<platform::PowerAction>{platform::PowerAction::PowerOff,
                                                              platform::PowerAction::Reboot}));
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"Компьютер перезагрузить не удается"});
}

}  // namespace
}  // namespace viewer::qt
