// The reduced program's full-screen picture window in the real program,
// offscreen: opened by the full-screen button, the picture alone, centred
// or stretched, checked from a grab; the pointer stays and only a key
// closes it. And a key on its window holding the real player.

#include "viewer/qt/ViewerApp.h"
#include "viewer/qt/PictureView.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/support/SampleMedia.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace viewer::qt {
namespace {

class ReducedWindowsEndToEndTest : public testing::WithApp, public ::testing::Test {
protected:
    // Builds a reduced-edition program on drive C, which maps to a temp folder. Only the reduced
    // edition's components are written, and two pictures sized from the primary screen plus a WAV
    // file go into Photos. The directory pane is pointed at Photos after Start so the file list
    // holds them.
    ReducedWindowsEndToEndTest() {
        c.MakeFolder("Windows/system32");
        c.MakeFolder("Photos");
        for (std::string_view component : TraitsOf(Edition::Reduced).components)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // Half the screen rounded down to an even count, minus 2, so it fits both ways: 1920 x
        // 1080 gives 960 - 2 by 540 - 2, that is 958 x 538. The large picture exceeds the screen
        // both ways.
        small = QSize(screen.width() / 4 * 2 - 2, screen.height() / 4 * 2 - 2);
        large = screen + QSize(200, 100);
        SavePicture("small.bmp", small, Qt::red);
        SavePicture("large.bmp", large, Qt::green);
        c.Write("Photos/long.wav", testsupport::MakeWav(20000));
        fs = std::make_unique<platform::HostFileSystem>(std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        ViewerOptions options;
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [] {};
        options.edition = Edition::Reduced;
        options.silent = true;
        app = std::make_unique<ViewerApp>(options);
        app->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app->Window()));
        app->Form().Dir1.SetPath("C:\\Photos");
    }

    void SavePicture(const std::string& name, QSize size, Qt::GlobalColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(QString::fromStdString((c.path() / "Photos" / name).string()), "BMP"));
    }

    template <class W>
    W* Widget(std::string_view name) {
        return qobject_cast<W*>(app->Binder().WidgetOf(name));
    }

    // Selects the picture and presses the full-screen button.
    QImage OpenFullScreen(const QString& name) {
        // Returns an empty image on any failure after recording it with EXPECT, so the caller's
        // size ASSERT then stops the test.
        auto* files = Widget<QListWidget>("File1");
        const auto found = files->findItems(name, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        // EXPECT with an early return, because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns a QImage.
        if (found.size() != 1) return {};
        files->setCurrentItem(found.front());
        // The FULL button must be visible in this edition; clicking it is how this test opens the
        // window.
        auto* full = Widget<QPushButton>("FULL");
        EXPECT_TRUE(full != nullptr && full->isVisible());
        if (full == nullptr) return {};
        full->click();
        QMainWindow* window = app->WindowOf("FullImage");
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return {};
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(window->isFullScreen());
        // A large picture comes from a worker thread.
        if (auto* picture = window->findChild<PictureView*>("Image1"))
            EXPECT_TRUE(QTest::qWaitFor([&] { return !picture->Decoding(); }, 5000));
        return window->grab().toImage();
    }

    testsupport::TempFolder c;
    QSize small, large;
    std::unique_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    std::unique_ptr<ViewerApp> app;
};

TEST_F(ReducedWindowsEndToEndTest, ThePictureAloneCentredOrStretchedUntilAKey) {
    const QSize screen = app->Window().screen()->geometry().size();
    QImage grab = OpenFullScreen("small.bmp");
    ASSERT_EQ(grab.size(), screen);
    // The picture's expected rectangle, centred using integer halves of the spare width and
    // height.
    const QRect at(QPoint((screen.width() - small.width()) / 2, (screen.height() - small.height()) / 2), small);
    for (QPoint inside : {at.topLeft(), at.bottomRight(), at.center()})
        EXPECT_EQ(grab.pixelColor(inside), QColor(Qt::red)) << inside.x() << "," << inside.y();
    // The surround is only checked to be not red, not any fixed colour.
    for (QPoint outside : {QPoint(0, 0), QPoint(screen.width() - 1, screen.height() - 1), at.topLeft() - QPoint(1, 1)})
        EXPECT_NE(grab.pixelColor(outside), QColor(Qt::red)) << outside.x() << "," << outside.y();
    // In this edition the pointer stays visible while the window is open.
    EXPECT_TRUE(app->CursorVisible());
    // No slide-show list in the window.
    QMainWindow* window = app->WindowOf("FullImage");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QListWidget*>(), nullptr);
    // A click on the picture leaves it; a key closes it.
    auto* picture = window->findChild<QWidget*>("Image1");
    ASSERT_NE(picture, nullptr);
    // A click near the picture's corner must not close the window, so the window is still there
    // after deferred deletes run.
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Runs pending deleteLater calls, so a window the click had closed would already be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(app->WindowOf("FullImage"), nullptr);
    // The key goes to the focused widget if there is one, otherwise to the window.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window, Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->WindowOf("FullImage"), nullptr);

    grab = OpenFullScreen("large.bmp");
    ASSERT_EQ(grab.size(), screen);
    // All four corners are green: the picture larger than the screen is stretched over all of it.
    for (QPoint corner : {QPoint(0, 0), QPoint(screen.width() - 1, 0), QPoint(0, screen.height() - 1),
                          QPoint(screen.width() - 1, screen.height() - 1)})
        EXPECT_EQ(grab.pixelColor(corner), QColor(Qt::green)) << corner.x() << "," << corner.y();
}

TEST_F(ReducedWindowsEndToEndTest, AKeyOnTheWindowHoldsTheMusic) {
    auto* files = Widget<QListWidget>("File1");
    const auto found = files->findItems("long.wav", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    files->setCurrentItem(found.front());
    // The real player behind the MM1 pane; selecting the WAV must start it playing.
    platform::panes::IMediaPlayer* player = app->Form().MM1.Object();
    ASSERT_NE(player, nullptr);
    const auto statusIs = [&](std::string_view wanted) {
        // Waits up to 20 seconds for the player's status to equal the wanted one.
        return QTest::qWaitFor([&] { return player->Status() == std::string(wanted); }, 20000);
    };
    ASSERT_TRUE(statusIs(platform::panes::kPlayerPlaying)) << player->Status().value_or("(none)");

    // A key in the file list is the list's own.
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Space);
    // A fixed wait, since nothing signals that the key did nothing; the player must still be
    // playing afterwards.
    QTest::qWait(200);
    EXPECT_EQ(player->Status(), std::string(platform::panes::kPlayerPlaying));

    // A key on the window itself holds the music.
    auto* client = app->Window().findChild<QWidget*>("Form1");
    ASSERT_NE(client, nullptr);
    // Focus goes to the form's own client widget rather than a child, so the key reaches the
    // window's handler and pauses the player.
    client->setFocus();
    QTest::keyClick(client, Qt::Key_Space);
    EXPECT_TRUE(statusIs(platform::panes::kPlayerPaused)) << player->Status().value_or("(none)");
}

}  // namespace
}  // namespace viewer::qt
