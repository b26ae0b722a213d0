// The whole program in-process, offscreen, over a real file system on a
// temporary C: drive: start-up, then a picture and a text file chosen
// through the real widgets, and what the widgets show after each.

#include "viewer/qt/ViewerApp.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/support/StandInFileSystem.h"
#include "viewer/script/SampleFiles.h"
#include "tests/viewer/qt/TestApp.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMovie>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>

namespace viewer::qt {
namespace {

class ViewerEndToEndTest : public testing::WithApp, public ::testing::Test {
protected:
    ViewerEndToEndTest() {
        testing::TestApp();
        c.MakeFolder("Windows/system32");
        c.MakeFolder("Data/Inner");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        // The picture, written by Qt's own writer.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        EXPECT_TRUE(picture.save(QString::fromStdString((c.path() / "Data" / "pic.jpg").string()), "JPEG"));
        c.Write("Data/notes.txt", "Первая строка\r\nsecond line\r\n");
        c.Write("Data/paper.pdf", "%PDF-1.4\n");
        c.Write("Data/anim.gif", viewer::script::MakeGif(12, 9));
        fs = std::make_unique<platform::HostFileSystem>(
            std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [this] { ++ended; };
        app = std::make_unique<ViewerApp>(options);
    }

    template <class W>
    W* Widget(std::string_view name) {
        return qobject_cast<W*>(app->Binder().WidgetOf(name));
    }
    QString LabelText(std::string_view name) { return Widget<QLabel>(name)->text(); }

    // A row of a list widget by its text (indentation ignored).
    static int RowOf(QListWidget* list, const QString& text) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().trimmed() == text) return i;
        }
        return -1;
    }

    void OpenFolder(const QString& name) {
        auto* dirs = Widget<QListWidget>("Dir1");
        const int row = RowOf(dirs, name);
        ASSERT_GE(row, 0) << name.toStdString();
        dirs->setCurrentRow(row);
        QTest::keyClick(dirs, Qt::Key_Return);
    }

    void ChooseFile(const QString& name) {
        auto* files = Widget<QListWidget>("File1");
        const int row = RowOf(files, name);
        ASSERT_GE(row, 0) << name.toStdString();
        files->setCurrentRow(row);
    }

    std::string ReadHost(const std::string& relative) const {
        std::ifstream in(c.path() / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempFolder c;
    std::unique_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    int ended = 0;
    std::unique_ptr<ViewerApp> app;
};

TEST_F(ViewerEndToEndTest, StartThenPictureThenTextThroughTheWidgets) {
    app->Start();
    QMainWindow& window = app->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The title is the model's (the restore's file selection has set it).
    EXPECT_EQ(window.windowTitle(), QString::fromStdString(app->Form().Caption()));
    EXPECT_NE(app->Form().Caption(), kInitialTitle);
    // First start: no settings file, so only its error shows, once a step.
    ASSERT_FALSE(dialogs.MessageTexts().empty());
    for (const std::string& text : dialogs.MessageTexts()) EXPECT_EQ(text, kSettingsError);
    // The components were copied into the system folder.
    EXPECT_EQ(ReadHost("Windows/system32/RICHTX32.ocx"), "component");
    EXPECT_FALSE(LabelText("Label3").isEmpty());  // the clock
    EXPECT_FALSE(LabelText("Label8").isEmpty());  // the drive type
    EXPECT_FALSE(app->Binder().ActionOf("pic")->isEnabled());

    // To C:\Data by the folder list, from the program's folder.
    OpenFolder("C:\\");
    OpenFolder("Data");
    EXPECT_EQ(app->Form().Dir1.Path(), "C:\\Data");
    auto* files = Widget<QListWidget>("File1");
    ASSERT_EQ(files->count(), 4);

    // The picture.
    ChooseFile("pic.jpg");
    auto* image = Widget<QLabel>("Image1");
    EXPECT_FALSE(image->isHidden());
    ASSERT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(image->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(image->geometry(), QRect(272, 48, 40, 30));
    EXPECT_EQ(LabelText("Label1"), QString("C:\\DATA\\PIC.JPG"));
    EXPECT_EQ(LabelText("Label7"), QString::fromUtf8("Разрешение картинки: 40 x 30"));
    EXPECT_TRUE(LabelText("Label6").startsWith(QString::fromUtf8("Размер файла: ")));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("-pic.jpg-    "));
    EXPECT_FALSE(Widget<QPushButton>("FULL")->isHidden());
    EXPECT_TRUE(app->Binder().ActionOf("pic")->isEnabled());
    EXPECT_TRUE(Widget<QTextEdit>("RTF1")->isHidden());

    // Over the picture the full-screen button shows; over the window it goes.
    QMouseEvent overPicture(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                            Qt::NoModifier);
    QApplication::sendEvent(image, &overPicture);
    EXPECT_FALSE(Widget<QPushButton>("Command5")->isHidden());
    QMouseEvent overWindow(QEvent::MouseMove, QPointF(600, 5), QPointF(600, 5), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
    QApplication::sendEvent(app->Binder().ClientArea(), &overWindow);
    EXPECT_TRUE(Widget<QPushButton>("Command5")->isHidden());

    // The text file.
    ChooseFile("notes.txt");
    auto* text = Widget<QTextEdit>("RTF1");
    EXPECT_FALSE(text->isHidden());
    EXPECT_EQ(text->geometry(), QRect(272, 48, 1000, 897));
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Первая строка\nsecond line\n"));
    EXPECT_TRUE(image->isHidden());
    EXPECT_EQ(LabelText("Label1"), QString("C:\\Data\\notes.txt"));
    EXPECT_EQ(LabelText("Label7"), QString());
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("-notes.txt-    "));
    EXPECT_FALSE(Widget<QPushButton>("Command2")->isHidden());
    EXPECT_FALSE(app->Binder().ActionOf("pic")->isEnabled());
    EXPECT_EQ(ReadHost("Program Files/Viewer/setting.ini"), "C:\\Data\\notes.txt\r\nC:\\Data\r\nc: [SYSTEM]\r\n");
    app->Form().Command5.SetVisible(true);
    QMouseEvent overText(QEvent::MouseMove, QPointF(50, 50), QPointF(50, 50), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
    QApplication::sendEvent(text->viewport(), &overText);
    EXPECT_TRUE(Widget<QPushButton>("Command5")->isHidden());

    // A PDF cut off after its first line: the pane shows in its place, empty.
    ChooseFile("paper.pdf");
    QWidget* pdf = app->Binder().WidgetOf("PDF1");
    EXPECT_FALSE(pdf->isHidden());
    EXPECT_EQ(pdf->geometry().topLeft(), QPoint(272, 48));
    EXPECT_TRUE(text->isHidden());

    // An animation plays at its own size.
    ChooseFile("anim.gif");
    auto* gif = Widget<QLabel>("Gif");
    EXPECT_FALSE(gif->isHidden());
    EXPECT_TRUE(pdf->isHidden());
    ASSERT_NE(gif->movie(), nullptr);
    EXPECT_EQ(gif->movie()->currentPixmap().size(), QSize(12, 9));
    EXPECT_EQ(gif->geometry(), QRect(272, 48, 12, 9));
    EXPECT_EQ(LabelText("Label7"), QString::fromUtf8("Разрешение картинки: 12 x 9"));

    // The status timer ticks: the title scrolls by one character.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.windowTitle() == QString::fromUtf8("anim.gif-    -"); }, 3000));
    EXPECT_EQ(ended, 0);
}

TEST_F(ViewerEndToEndTest, SecondStartBringsBackTheLastFileAndMenusWork) {
    c.Write("Program Files/Viewer/setting.ini", "C:\\DATA\\PIC.JPG\r\nC:\\Data\r\nc: [SYSTEM]\r\n");
    app->Start();
    EXPECT_TRUE(dialogs.MessageTexts().empty());
    EXPECT_EQ(Widget<QLabel>("Image1")->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(LabelText("Label1"), QString("C:\\DATA\\PIC.JPG"));
    // The file list shows the whole folder again.
    EXPECT_EQ(Widget<QListWidget>("File1")->count(), 4);

    // The right button over a chosen file pops the file menu up.
    auto* files = Widget<QListWidget>("File1");
    files->setCurrentRow(RowOf(files, "notes.txt"));
    QTest::mouseClick(files->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_NE(app->Binder().LastPopup(), nullptr);
    EXPECT_EQ(app->Binder().LastPopup()->objectName(), QString("failik"));
    app->Binder().LastPopup()->close();

    // A music option's check mark follows the model.
    QAction* musicAll = app->Binder().ActionOf("musicAll");
    EXPECT_TRUE(musicAll->isChecked());
    musicAll->trigger();
    EXPECT_FALSE(app->Form().musicAll.Checked());
    EXPECT_FALSE(musicAll->isChecked());

    // The exit item ends the program.
    app->Binder().ActionOf("exit")->trigger();
    EXPECT_EQ(ended, 1);
}

TEST_F(ViewerEndToEndTest, PointerFollowsTheProgramsCountAndClosingEnds) {
    app->Start();
    platform::ICursor& cursor = app->Root().Services().cursor;
    cursor.ShowCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
    cursor.ShowCursor(false);
    cursor.ShowCursor(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);  // still one hide too many
    EXPECT_FALSE(app->CursorVisible());
    cursor.ShowCursor(true);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(app->CursorVisible());

    EXPECT_EQ(ended, 0);
    app->Window().close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(app->Form().Loaded());
}

TEST_F(ViewerEndToEndTest, EveryWindowTheProgramOpensGetsAQtWindowOfItsOwn) {
    app->Start();
    OpenFolder("C:\\");
    OpenFolder("Data");
    ChooseFile("pic.jpg");
    EXPECT_EQ(app->WindowOf("FullImage"), nullptr);
    platform::forms::Form* full = app->Root().Load("FullImage");
    ASSERT_NE(full, nullptr);
    QMainWindow* window = app->WindowOf("FullImage");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QString("FullImageWindow"));
    EXPECT_NE(window, &app->Window());
    // Its picture is the main window's current one, drawn by its own binder.
    auto* image = window->findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().size(), QSize(40, 30));
    full->SetVisible(true);
    EXPECT_TRUE(window->isVisible());
    app->Root().Unload("FullImage");
    EXPECT_EQ(app->WindowOf("FullImage"), nullptr);
    EXPECT_EQ(app->Root().Find("FullImage"), nullptr);
    EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace viewer::qt
